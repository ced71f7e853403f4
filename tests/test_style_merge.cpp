// SPDX-License-Identifier: Apache-2.0
// The style merge: condition blocks selected by the module's detail text, the tab operations,
// the merged file, the detail-field readers and the document limits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>

#include "Captured.h"
#include "SensorFile.h"
#include "SensorStyle.h"
#include "StyleHelpers.h"
#include "TestRoot.h"
#include "sensor.h"

namespace {

using testing::HasSubstr;
using testing::Not;

const char* const kStyle =
    "<S><Tab key=\"a\"><I id=\"1\" value=\"1\"/></Tab><Tab key=\"b\"><I id=\"2\" "
    "value=\"2\"/></Tab>"
    "<Tab key=\"c\"/><Tab key=\"b\"><I id=\"3\" value=\"3\"/></Tab></S>";

class StyleMergeTest : public LuxtuneTest {
  protected:
    // Merges kStyle (or p_szStyle) with a diversity text for a detail text; the merged text.
    std::string merge(const std::string& p_strDiversity, const char* p_szDetail,
                      const char* p_szStyle = kStyle) {
        ModuleConfig stModule;
        memset(&stModule, 0, sizeof stModule);
        strncpy(stModule.szDetail, p_szDetail, sizeof stModule.szDetail - 1);
        char* szStyle = strdup(p_szStyle);
        std::string strDiv = p_strDiversity;
        m_strOut = captured([&] { EXPECT_EQ(0, mergeStyle(1, &stModule, &szStyle, &strDiv[0])); });
        std::string strMerged = szStyle;
        free(szStyle);
        return strMerged;
    }
    static std::string tab(const char* p_szKey) {
        return std::string("<Tab key=\"") + p_szKey + "\"/>";
    }
    static std::string tab(const std::string& p_strKey, int p_nId) {
        return "<Tab key=\"" + p_strKey + "\" id=\"" + std::to_string(p_nId) + "\"/>";
    }
    static std::string op(const char* p_szName, const std::string& p_strKey,
                          const std::string& p_strNewTab = "") {
        return std::string("<") + p_szName + " tab_key=\"" + p_strKey + "\">" + p_strNewTab + "</" +
               p_szName + ">";
    }

    static size_t reports(const std::string& p_strOut) {
        size_t n = 0;
        for (size_t i = p_strOut.find("~~~Assertion failed."); i != std::string::npos;
             i = p_strOut.find("~~~Assertion failed.", i + 1))
            ++n;
        return n;
    }

    std::string m_strOut;
};

TEST_F(StyleMergeTest, BlocksAreSelectedByTheFirstFiveCharactersOfADetailField) {
    const std::string strDelete = "<Delete tab_key=\"a\"/>";
    const struct {
        const char* szDetail;
        const char* szBlockAttrs;
        bool bSelected;
    } cases[] = {{"(lensId=3)", "lensId=\"1,3\"", true},
                 {"(sensor=imx678)", "sensor=\"imx675\"", true},
                 {"(sensor=imx6)", "sensor=\"imx678\"", false},
                 {"(lensId=3)", "board=\"x\" lens=\"9\"", false},
                 {"(lensId=3)(board=ir)", "board=\"dual\" lensId=\"3\"", true},
                 {"(lensId=3)", "lensId=\"2,4\"", false},
                 {"(lensId=3)", "", false}};
    for (const auto& c : cases) {
        std::string strDiv = std::string("<D ") + c.szBlockAttrs + ">" + strDelete + "</D>";
        std::vector<std::string> keys = tabKeys(merge(strDiv, c.szDetail));
        std::vector<std::string> expected = {"b", "c", "b"};
        if (!c.bSelected) expected.insert(expected.begin(), "a");
        EXPECT_EQ(expected, keys) << c.szDetail << " " << c.szBlockAttrs;
    }
}

TEST_F(StyleMergeTest, OperationsOfEverySelectedBlockApplyInTurn) {
    std::string strDiv =
        "<D lensId=\"3\"><Modify tab_key=\"b\"><Tab key=\"b\"><I id=\"7\" "
        "value=\"7\"/></Tab></Modify></D>"
        "<D board=\"x\"><Delete tab_key=\"c\"/></D>"
        "<D lensId=\"3\"><Modify tab_key=\"b\"><Tab key=\"b\"><I id=\"8\" "
        "value=\"8\"/></Tab></Modify>"
        "<AddAfter tab_key=\"a\">" +
        tab("n1") + tab("n2") +
        "</AddAfter><Delete tab_key=\"b\"/><Rename tab_key=\"c\"/>"
        "<Delete tab_key=\"zz\"/></D>";
    std::string strMerged = merge(strDiv, "(lensId=3)");
    EXPECT_EQ((std::vector<std::string>{"a", "n1", "c", "b"}), tabKeys(strMerged));
    EXPECT_EQ(" 1=1 3=3", flatten(strMerged))
        << "the second Modify replaced the first; Delete took the first b";
}

TEST_F(StyleMergeTest, EachOperationFindsTheFirstTabWithItsKeyAsTheTabsChange) {
    // kStyle: a (id 1), b (id 2), c, b (id 3).
    const struct {
        std::string strOps;
        std::vector<std::string> keys;
        const char* szIds;
    } cases[] = {
        {op("Delete", "b") + op("Delete", "b"), {"a", "c"}, " 1=1"},
        {op("Modify", "b", tab("b", 7)) + op("Modify", "b", tab("b", 8)),
         {"a", "b", "c", "b"},
         " 1=1 8 3=3"},
        // The first b became an x: the next Modify of b takes the other b.
        {op("Modify", "b", tab("x", 7)) + op("Modify", "b", tab("b", 8)),
         {"a", "x", "c", "b"},
         " 1=1 7 8"},
        // A b added in front of the first b is the first b from then on.
        {op("AddAfter", "a", tab("b", 7)) + op("Modify", "b", tab("y", 8)) + op("Delete", "b"),
         {"a", "y", "c", "b"},
         " 1=1 8 3=3"},
        // An a added behind the first a comes second, until the first goes.
        {op("AddAfter", "c", tab("a", 7)) + op("Modify", "a", tab("a", 8)) + op("Delete", "a") +
             op("Modify", "a", tab("z", 9)),
         {"b", "c", "z", "b"},
         " 2=2 9 3=3"},
        {op("AddAfter", "a", tab("n1", 7)) + op("AddAfter", "a", tab("n2", 8)) +
             op("AddAfter", "n1", tab("n3", 9)),
         {"a", "n2", "n1", "n3", "b", "c", "b"},
         " 1=1 8 7 9 2=2 3=3"},
        // New tabs that later operations name.
        {op("AddAfter", "c", tab("z", 7)) + op("AddAfter", "z", tab("z", 8)) + op("Delete", "z") +
             op("Modify", "z", tab("c", 9)) + op("Delete", "c"),
         {"a", "b", "c", "b"},
         " 1=1 2=2 9 3=3"},
    };
    for (const auto& c : cases) {
        std::string strMerged = merge("<D lensId=\"3\">" + c.strOps + "</D>", "(lensId=3)");
        EXPECT_EQ(c.keys, tabKeys(strMerged)) << c.strOps;
        EXPECT_EQ(c.szIds, flatten(strMerged)) << c.strOps;
    }
}

TEST_F(StyleMergeTest, LongRunOfInsertionsAtOnePlaceKeepsTheOrder) {
    // Each copy goes between a and the copy before it, so the room between the two keeps
    // halving; later operations must still find the first k, and the first a.
    const int kRun = 1000;
    const char* szStyle = "<S><Tab key=\"a\"/><Tab key=\"k\" id=\"0\"/><Tab key=\"z\"/></S>";
    std::string strDiv = "<D lensId=\"3\">";
    for (int i = 1; i <= kRun; ++i)
        strDiv += op("AddAfter", "a", tab("k", i));
    strDiv += op("Delete", "k") + op("AddAfter", "k", tab("k", 2 * kRun)) + op("Delete", "k") +
              op("AddAfter", "z", tab("a", 3 * kRun)) + op("Delete", "a") +
              op("Modify", "a", tab("a", 3 * kRun + 1)) + "</D>";
    std::string strMerged = merge(strDiv, "(lensId=3)", szStyle);

    std::vector<std::string> keys(kRun, "k");
    keys.push_back("z");
    keys.push_back("a");
    EXPECT_EQ(keys, tabKeys(strMerged));
    std::string strIds = " " + std::to_string(2 * kRun);
    for (int i = kRun - 2; i >= 0; --i)
        strIds += " " + std::to_string(i);
    EXPECT_EQ(strIds + " " + std::to_string(3 * kRun + 1), flatten(strMerged));
}

TEST_F(StyleMergeTest, MergeAgreesWithUpdateStyleTabOperationByOperation) {
    // Random operations on a few keys, some on tabs without a key or with unknown names; the
    // merge must leave what updateStyleTab leaves when called for each operation in turn.
    std::mt19937 rng(20261212);
    const char* const kKeys[] = {"a", "b", "c", "d", "e"};
    const char* const kOps[] = {"Modify", "AddAfter", "AddAfter", "Delete", "Rename"};
    auto pick = [&](auto& p_arr) { return p_arr[rng() % std::size(p_arr)]; };
    for (int nRound = 0; nRound < 20; ++nRound) {
        std::string strStyle = "<S>";
        for (int i = 1; i <= 12; ++i)
            strStyle +=
                i % 5 == 0 ? "<Tab id=\"" + std::to_string(i) + "\"/>" : tab(pick(kKeys), i);
        strStyle += "</S>";
        std::string strOps;
        for (int i = 0; i < 60; ++i)
            strOps += op(pick(kOps), pick(kKeys), tab(pick(kKeys), 100 + i));
        std::string strMerged =
            merge("<D lensId=\"3\">" + strOps + "</D>", "(lensId=3)", strStyle.c_str());

        TiXmlDocument objStyle, objOps;
        ASSERT_TRUE(luxtune::xmlLoadMem(objStyle, strStyle.c_str(), TIXML_ENCODING_UTF8));
        ASSERT_TRUE(
            luxtune::xmlLoadMem(objOps, ("<D>" + strOps + "</D>").c_str(), TIXML_ENCODING_UTF8));
        std::string strOut = captured([&] {
            for (const TiXmlElement* pOp = objOps.RootElement()->FirstChildElement(); pOp;
                 pOp = pOp->NextSiblingElement())
                updateStyleTab(&objStyle, pOp->Value(), pOp->Attribute("tab_key"),
                               pOp->FirstChildElement());
        });
        std::string strExpected = luxtune::getXmlString(objStyle);
        EXPECT_EQ(tabKeys(strExpected), tabKeys(strMerged)) << strStyle << strOps;
        EXPECT_EQ(flatten(strExpected), flatten(strMerged)) << strStyle << strOps;
        EXPECT_EQ(reports(strOut), reports(m_strOut)) << "each operation on an emptied style";
    }
}

TEST_F(StyleMergeTest, OperationsOnAnEmptiedStyleAreReported) {
    const char* const kAssert =
        "NULL != (tab_node = doc_style->RootElement()->FirstChildElement())";
    const char* szStyle = "<S><!-- tabs -->text<Tab key=\"a\"/></S>";
    merge("<D lensId=\"3\">" + op("Delete", "a") + "</D>", "(lensId=3)", szStyle);
    EXPECT_THAT(m_strOut, Not(HasSubstr(kAssert)));
    std::string strMerged = merge("<D lensId=\"3\">" + op("Delete", "a") + op("Delete", "a") +
                                      op("AddAfter", "a", tab("b", 1)) + "</D>",
                                  "(lensId=3)", szStyle);
    EXPECT_EQ((std::vector<std::string>{}), tabKeys(strMerged));
    size_t nFirst = m_strOut.find(kAssert);
    ASSERT_NE(std::string::npos, nFirst);
    EXPECT_NE(std::string::npos, m_strOut.find(kAssert, nFirst + 1)) << "one report per operation";
}

TEST_F(StyleMergeTest, IncompleteOperationsAndTabsWithoutKeyArePassedOver) {
    const char* szStyle = "<S><Tab/><Tab key=\"a\"/><Tab key=\"b\"/></S>";
    std::string strDiv =
        "<D lensId=\"3\"><Modify tab_key=\"a\"/><AddAfter tab_key=\"a\"/><Delete/>"
        "<AddAfter tab_key=\"b\">" +
        tab("z") + "</AddAfter></D>";
    EXPECT_EQ((std::vector<std::string>{"-", "a", "b", "z"}),
              tabKeys(merge(strDiv, "(lensId=3)", szStyle)));
}

TEST_F(StyleMergeTest, MergedStyleIsWrittenAndReadBack) {
    std::string strMerged = merge("<D lensId=\"3\"><Delete tab_key=\"c\"/></D>", "(lensId=3)");
    EXPECT_EQ(root().read("/tmp/merge_style_ch1.xml"), strMerged);
    EXPECT_EQ("", m_strOut) << "nothing is reported for a clean merge";
}

TEST_F(StyleMergeTest, EmptyDiversityLeavesTheStyleAsPrintedWithTwoReports) {
    std::string strMerged = merge("", "(lensId=3)");
    EXPECT_THAT(m_strOut,
                HasSubstr("doc_style_div.LoadMem(ui_styleDiversity, TIXML_ENCODING_UTF8)"));
    EXPECT_THAT(m_strOut, HasSubstr("NULL != (node_first = doc_style_div.RootElement())"));
    TiXmlDocument doc;
    doc.Parse(kStyle);
    EXPECT_EQ(luxtune::getXmlString(doc), strMerged);
}

TEST_F(StyleMergeTest, SelectedBlockWithoutOperationsAndStyleWithoutTabsAreReported) {
    merge("<D lensId=\"3\"/>", "(lensId=3)");
    EXPECT_THAT(m_strOut, HasSubstr("NULL != (node_second = node_first->FirstChildElement())"));
    std::string strMerged =
        merge("<D lensId=\"3\"><Delete tab_key=\"a\"/></D>", "(lensId=3)", "<S/>");
    EXPECT_THAT(m_strOut,
                HasSubstr("NULL != (tab_node = doc_style->RootElement()->FirstChildElement())"));
    EXPECT_EQ((std::vector<std::string>{}), tabKeys(strMerged));
}

TEST_F(StyleMergeTest, HostileDocumentsAreRefusedAsMalformed) {
    std::string strDeep;
    for (int i = 0; i < 100000; ++i)
        strDeep += "<a>";
    std::string strHuge = "<S>" + std::string(2 * 1024 * 1024, ' ') + "</S>";
    for (const std::string& strStyle : {strDeep, strHuge}) {
        std::string strMerged =
            merge("<D lensId=\"3\"><Delete tab_key=\"a\"/></D>", "(lensId=3)", strStyle.c_str());
        EXPECT_THAT(m_strOut, HasSubstr("doc_style.LoadMem(*ui_style, TIXML_ENCODING_UTF8)"));
        EXPECT_EQ(0u, tabKeys(strMerged).size());
    }
    TiXmlDocument doc;
    std::string strNested64 = std::string(64 * 3, ' ');
    strNested64.clear();
    for (int i = 0; i < 64; ++i)
        strNested64 += "<a>";
    for (int i = 0; i < 64; ++i)
        strNested64 += "</a>";
    EXPECT_TRUE(luxtune::xmlLoadMem(doc, strNested64.c_str(), TIXML_ENCODING_UTF8));
    EXPECT_FALSE(
        luxtune::xmlLoadMem(doc, ("<b>" + strNested64 + "</b>").c_str(), TIXML_ENCODING_UTF8));
}

TEST_F(StyleMergeTest, DocumentEndsAtItsFirstZeroByte) {
    // Flash images carry padding after a document; nothing after the zero byte is read.
    root().write("/tmp/padded.xml", std::string(kStyle) + std::string(1, '\0') + "<x/>");
    TiXmlDocument doc;
    ASSERT_TRUE(luxtune::xmlLoadFile(doc, "/tmp/padded.xml", TIXML_ENCODING_UTF8));
    EXPECT_EQ(" 1=1 2=2 3=3", flatten(doc.RootElement()));
    EXPECT_EQ(nullptr, doc.RootElement()->NextSiblingElement());
}

TEST_F(StyleMergeTest, ElementsWithTooManyAttributesAreRefused) {
    auto attributes = [](size_t p_nCount) {
        std::string str;
        for (size_t i = 0; i < p_nCount; ++i)
            str += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
        return str;
    };
    const size_t nCap = luxtune::kXmlMaxAttributes;
    const struct {
        std::string strDoc;
        bool bAccepted;
    } cases[] = {
        {"<S" + attributes(nCap) + "/>", true},
        // The cap holds for each element, not for the document.
        {"<S" + attributes(nCap) + "><T" + attributes(nCap) + "/><T" + attributes(nCap) +
             "></T></S>",
         true},
        {"<S" + attributes(nCap + 1) + "/>", false},
        {"<S><T/><T" + attributes(nCap + 1) + "></T></S>", false},
        {"<S><T" + attributes(nCap) + " b=x/></S>", false},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        EXPECT_EQ(c.bAccepted, luxtune::xmlLoadMem(doc, c.strDoc.c_str(), TIXML_ENCODING_UTF8))
            << c.strDoc.substr(0, 40);
        EXPECT_EQ(c.bAccepted, doc.RootElement() != nullptr);
    }
    TiXmlDocument doc;
    ASSERT_TRUE(luxtune::xmlLoadMem(doc, cases[0].strDoc.c_str(), TIXML_ENCODING_UTF8));
    EXPECT_STREQ("255", doc.RootElement()->Attribute("a255"));
}

std::string repeat(const std::string& p_str, int p_nTimes) {
    std::string str;
    for (int i = 0; i < p_nTimes; ++i)
        str += p_str;
    return str;
}

TEST_F(StyleMergeTest, NestingHiddenFromTheLimitsIsRefused) {
    // Each document nests 65 deep the way TinyXML reads it, with the nesting hidden from a plain
    // scan: an unknown node or a stray declaration ends at its first ">" whatever its quotes, a
    // top-level end tag closes nothing, a comment's end is looked for after its start, a lead
    // byte swallows the "</" after it in text, or the quote and "/" after it in a value, or a
    // declaration's end, byte-order marks are white space, a loose "&#" reference runs on to the
    // next ";".
    const std::string strNest = repeat("<a>", 65) + repeat("</a>", 65);
    const std::string cases[] = {"<!x '>" + strNest + "'>",
                                 "<?xml x='>" + strNest + "'?>",
                                 "<1 '>" + strNest + "'>",
                                 "</x></x>" + strNest,
                                 "<!--><b x='-->" + strNest + "'>",
                                 repeat("<a>\xE0</a>", 65) + repeat("</a>", 65),
                                 repeat("<a x='\xE0'/>'>", 65) + repeat("</a>", 65),
                                 "<?xml version='\xE0'?>'?>" + strNest,
                                 "\xEF\xBB\xBF" + strNest,
                                 "<x/>\xEF\xBF\xBE" + strNest,
                                 repeat("<a>&#x</a>x;", 65) + repeat("</a>", 65)};
    for (const std::string& strDoc : cases) {
        TiXmlDocument doc;
        EXPECT_FALSE(luxtune::xmlLoadMem(doc, strDoc.c_str(), TIXML_ENCODING_UTF8))
            << strDoc.substr(0, 24);
    }
    const char* szPlain =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><S a=\"x>y\" b='\xC3\xA9'>"
        "<![CDATA[<b>]]>&#65;&#x41;&amp;</S>";
    TiXmlDocument doc;
    ASSERT_TRUE(luxtune::xmlLoadMem(doc, szPlain, TIXML_ENCODING_UTF8));
    EXPECT_STREQ("x>y", doc.RootElement()->Attribute("a"));
    EXPECT_STREQ("\xC3\xA9", doc.RootElement()->Attribute("b"));
    // One level less is within the limit.
    ASSERT_TRUE(
        luxtune::xmlLoadMem(doc, ("<!x '>" + repeat("<a>", 64) + repeat("</a>", 64) + "'>").c_str(),
                            TIXML_ENCODING_UTF8));
    EXPECT_STREQ("a", doc.FirstChildElement()->Value());
}

TEST_F(StyleMergeTest, AcceptedDocumentsLoadAgainOncePrinted) {
    // A merged style is printed and read again at start, and a bare attribute value comes back
    // quoted: one TinyXML reads byte by byte but not as a quoted value must be refused up front,
    // or the style would load once and then not at all. So must a document whose printed forms
    // keep changing.
    const struct {
        const char* szDoc;
        bool bAccepted;
    } cases[] = {
        {"<a x=\xDD/>", false},      // a lead byte whose character the quote would end
        {"<a x=\xE0\x80/>", false},  // one byte short
        {"<a x=&#xq/>", false},      // a loose reference reads on to the next ";"
        {"<a x=&#/>", false},
        {"<?xml version=\xC5&&#'?><S/>", false},  // a declaration keeps what precedes the quote
        // A lead byte that takes in a byte the printer escapes: the escape moves what follows,
        // and here the printed value runs on past its quote.
        {"<a x=\"&\xCA#05z;\xF4\xF4\xF4\xF4\xF4\xF4\xF4\xF4\xF4\xF4\"\xF4\">t</a>", false},
        {"<a x=\"\xF4\xF4\"\xF4\"/>", false},
        {"<a x=\xE0\x18\xE0\xE0\xE0\xE0]>></a>", false},  // a control byte, printed "&#x18;"
        // Here the letter takes in part of the escape each time it is printed: every printed
        // form differs from the one before, and none settles.
        {"<a x='\xE0\"ab'/>", false},
        {"<a>\xE0&amp;</a>", false},
        // A declaration's values are printed unescaped; this one still reads again, as itself.
        {"<?xml version='1\"0'?><S/>", true},
        {"<a x='\xE0"
         "ab'>\xE2\x82\xAC</a>",
         true},
        {"<a x=\xC3\xA9 y=z/>", true},  // whole characters
        {"<a x=&#x41;/>", true},
        {"<a x=&amp/>", true},
        {"<a x='\xC3\xA9'/>", true},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        ASSERT_EQ(c.bAccepted, luxtune::xmlLoadMem(doc, c.szDoc, TIXML_ENCODING_UTF8)) << c.szDoc;
        if (!c.bAccepted) continue;
        TiXmlDocument again;
        EXPECT_TRUE(
            luxtune::xmlLoadMem(again, luxtune::getXmlString(doc).c_str(), TIXML_ENCODING_UTF8))
            << c.szDoc << " printed as " << luxtune::getXmlString(doc);
    }
}

TEST_F(StyleMergeTest, LeadBytesCountWhereTinyXmlReadsUtf8) {
    // 65 elements each closed at once when read byte by byte; read as UTF-8 the lead byte takes
    // every "</" into the text and they nest 65 deep.
    const std::string strDoc = repeat("<a>\xE0</a>", 65) + repeat("</a>", 65);
    const struct {
        const char* szBefore;
        TiXmlEncoding eEncoding;
        bool bAccepted;
    } cases[] = {
        {"", TIXML_ENCODING_UTF8, false},
        {"", TIXML_ENCODING_LEGACY, true},
        {"", TIXML_ENCODING_UNKNOWN, true},
        // An open encoding is settled by a leading byte-order mark or a top-level declaration.
        {"\xEF\xBB\xBF", TIXML_ENCODING_UNKNOWN, false},
        {"<?xml version='1.0'?>", TIXML_ENCODING_UNKNOWN, false},
        {"<?xml version='1.0' encoding='utf8'?>", TIXML_ENCODING_UNKNOWN, false},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>", TIXML_ENCODING_UNKNOWN, true},
        {"<?xml version='1.0' encoding='ISO-8859-1'?>", TIXML_ENCODING_UTF8, false},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        EXPECT_EQ(c.bAccepted, luxtune::xmlLoadMem(doc, (c.szBefore + strDoc).c_str(), c.eEncoding))
            << c.szBefore << " " << c.eEncoding;
    }
}

TEST_F(StyleMergeTest, CharactersCutOffByTheEndOfTheTextAreRefused) {
    // TinyXML copies a character of text or of a quoted value by the length its first byte
    // announces and steps on by that length, zero byte or not. Each text here ends inside such
    // a character; what follows its zero byte completes the document for a parser that reads on.
    using namespace std::string_literals;
    const std::string cases[] = {
        "<S>x\xD3\0</S>"s,                    // text
        "<S>\xE0<\0</S>"s,                    // text, the "<" taken in
        "<S>\xEF\xBB\0x</S>"s,                // a byte-order mark cut short
        "<S a='\xC3\0'/>"s,                   // a quoted value
        "<?xml version='\xF0\0\0\0'?><S/>"s,  // a declaration's value
    };
    for (const std::string& strDoc : cases) {
        TiXmlDocument doc;
        EXPECT_FALSE(luxtune::xmlLoadMem(doc, strDoc.c_str(), TIXML_ENCODING_UTF8)) << strDoc;
    }
}

TEST_F(StyleMergeTest, BytesThatAreNotUtf8AreReadAsTinyXmlReadsThem) {
    // A lead byte takes the bytes its length announces with it, a quote or "<" among them; in
    // the middle of a value or a text that is only a stray letter.
    const struct {
        std::string strDoc;
        const char* szValue;
        const char* szText;
    } cases[] = {
        {"<S a='caf\xE9 noir'>\xE9t\xE9</S>", "caf\xE9 noir", "\xE9t\xE9"},
        {"<S a='\x80'>\xC0\x80</S>", "\x80", "\xC0\x80"},
        // TinyXML stops at text after the top-level nodes, and reads a comment byte by byte.
        {"<S a='x'/>y\xD3", "x", nullptr},
        {"<S a='x'/><!--\xF0", "x", nullptr},
    };
    for (const auto& c : cases) {
        TiXmlDocument doc;
        ASSERT_TRUE(luxtune::xmlLoadMem(doc, c.strDoc.c_str(), TIXML_ENCODING_UTF8)) << c.strDoc;
        EXPECT_STREQ(c.szValue, doc.RootElement()->Attribute("a"));
        EXPECT_STREQ(c.szText, doc.RootElement()->GetText());
    }
    // When the letter takes in a "<" or a quote, the printer escapes that byte and the letter
    // takes in part of the escape the next time: each printed form differs from the one before
    // and the document would change at every start. TinyXML reads these; they are refused.
    for (const char* szDoc : {"<S a='x'>\xE0</S></S>", "<S a='\xE0'/>'>x</S>"}) {
        TiXmlDocument doc;
        EXPECT_FALSE(luxtune::xmlLoadMem(doc, szDoc, TIXML_ENCODING_UTF8)) << szDoc;
    }
}

TEST_F(StyleMergeTest, DetailFieldsAreReadUpToTheirClosingBracket) {
    const struct {
        const char* szDetail;
        const char* szName;
        int nRet;
        const char* szValue;
    } cases[] = {{"(max_scheme=6)(lensId=3)", "lensId", 0, "3"},
                 {"(lensId=3", "lensId", -1, "?"},
                 {"(lensId)", "lensId", -1, "?"},
                 {"(xlensId=7)", "lensId", 0, "7"},
                 {"(sensor=pmd2041_z5)", "sensor", 0, "pmd2041_z"},
                 {"(sensor=)", "sensor", 0, ""},
                 {"(sensor=\xe9t\xe9)", "sensor", 0, "\xe9t\xe9"},
                 {"(a=1)", "b", -1, "?"}};
    for (const auto& c : cases) {
        char szValue[10] = {'?', 0};
        EXPECT_EQ(c.nRet, getDetailFieldToStr(c.szDetail, c.szName, szValue)) << c.szDetail;
        EXPECT_STREQ(c.szValue, szValue) << c.szDetail;
    }
    u32 nValue = 99;
    EXPECT_EQ(0, getDetailFieldTou32("(max_scheme=abc)", "max_scheme", &nValue));
    EXPECT_EQ(0u, nValue);
    EXPECT_EQ(0, getDetailFieldTou32("(max_scheme=12345678901234)", "max_scheme", &nValue));
    EXPECT_EQ(123456789u, nValue);
    EXPECT_EQ(-1, getDetailFieldTou32("(lensId=3)", "max_scheme", &nValue));
    EXPECT_EQ(123456789u, nValue);
}

}  // namespace
