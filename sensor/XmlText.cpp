// SPDX-License-Identifier: Apache-2.0
// TinyXML helpers: see internal/XmlText.h.
#include "internal/XmlText.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "internal/DeviceFiles.h"

namespace luxtune {
namespace {

bool isSpace(char p_c) {
    return isspace(static_cast<unsigned char>(p_c)) != 0;
}

// TinyXML's printer writes a byte below this one as a character reference.
constexpr unsigned char kFirstPrintedAsIs = 0x20;

// TinyXML takes every byte from 127 up as a letter.
constexpr unsigned char kFirstLetterByte = 127;

bool isNameStart(char p_c) {
    unsigned char c = static_cast<unsigned char>(p_c);
    return c >= kFirstLetterByte || isalpha(c) || c == '_';
}

bool isNameChar(char p_c) {
    unsigned char c = static_cast<unsigned char>(p_c);
    return c >= kFirstLetterByte || isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

// UTF-8 lead bytes as TinyXML's table sees them: from kLead2 two bytes, from kLead3 three, from
// kLead4 four, up to kLeadLast; every other byte stands alone.
constexpr unsigned char kLead2 = 0xC2;
constexpr unsigned char kLead3 = 0xE0;
constexpr unsigned char kLead4 = 0xF0;
constexpr unsigned char kLeadLast = 0xF4;

bool startsWith(const char* p_sz, const char* p_szPrefix, bool p_bIgnoreCase = false) {
    size_t n = strlen(p_szPrefix);
    return p_bIgnoreCase ? strncasecmp(p_sz, p_szPrefix, n) == 0
                         : strncmp(p_sz, p_szPrefix, n) == 0;
}

// The three marks TinyXML steps over as white space in UTF-8.
constexpr char kByteOrderMarks[][4] = {"\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xEF\xBF\xBF"};

// Byte by byte, each read only after the one before it matched, so a text's terminator stops
// the look; the first byte decides for almost every character.
bool isByteOrderMark(const char* p) {
    if (p[0] != kByteOrderMarks[0][0]) return false;
    for (const char* szMark : kByteOrderMarks) {
        if (p[1] == szMark[1] && p[2] == szMark[2]) return true;
    }
    return false;
}

// "&#" followed by digits (hexadecimal ones after an "x") and a ";".
bool plainCharRef(const char* p_sz) {
    const char* q = p_sz + 2;
    bool bHex = *q == 'x';
    if (bHex) ++q;
    const char* szDigits = q;
    while (bHex ? isxdigit(static_cast<unsigned char>(*q))
                : isdigit(static_cast<unsigned char>(*q)))
        ++q;
    return q != szDigits && *q == ';';
}

// Follows the markup as TinyXML's parser reads it, counting the nesting, the elements and each
// element's attributes without building anything. Where TinyXML stops reading (an error, or
// anything but markup between the top-level nodes) the scan stops too and leaves the verdict to
// TinyXML; inside an element every stop is an error, and the scan may read on past a wrong end
// tag or a repeated attribute.
class MarkupScan {
  public:
    MarkupScan(const char* p_szText, size_t p_nLen, TiXmlEncoding p_eEncoding)
        : m_sz(p_szText), m_nLen(p_nLen), m_eEncoding(p_eEncoding) {
        // With the encoding left open, TinyXML takes a leading byte-order mark as UTF-8.
        if (m_eEncoding == TIXML_ENCODING_UNKNOWN && startsWith(m_sz, "\xEF\xBB\xBF"))
            m_eEncoding = TIXML_ENCODING_UTF8;
    }

    // Whether a character as TinyXML reads it took in a byte the printer escapes (never in UTF-8
    // as it should be), or a declaration holds what its printer writes unescaped: only then may
    // the printed document read differently.
    bool swallowsMarkup() const { return m_bSwallows; }

    bool withinLimits() {
        for (size_t i = skipSpace(0); i < m_nLen; i = skipSpace(i)) {
            i = nodeEnd(i);
            if (i == kRefuse) return false;
            if (i == kStop) return true;
        }
        return true;
    }

  private:
    // In place of a position: TinyXML stops reading here; the document is refused.
    static constexpr size_t kStop = std::string::npos;
    static constexpr size_t kRefuse = kStop - 1;
    static bool ended(size_t i) { return i >= kRefuse; }

    bool utf8() const { return m_eEncoding == TIXML_ENCODING_UTF8; }

    // TinyXML's white space, which in UTF-8 takes in the byte-order marks.
    size_t skipSpace(size_t i) const {
        while (i < m_nLen) {
            const char* p = m_sz + i;
            if (utf8() && isByteOrderMark(p)) {
                i += 3;
            } else if (isSpace(*p)) {
                ++i;
            } else {
                break;
            }
        }
        return i;
    }
    // The bytes TinyXML copies as one character of text from i: in UTF-8 as many as the first
    // one announces, whatever they are, a "<", a quote or the terminator.
    size_t charLength(size_t i) const {
        unsigned char c = static_cast<unsigned char>(m_sz[i]);
        if (!utf8() || c < kLead2 || c > kLeadLast) return 1;
        return c < kLead3 ? 2 : c < kLead4 ? 3 : 4;
    }
    // Notes a character of p_nLength bytes at i that takes in a byte the printer escapes:
    // printed, the escape moves the bytes after it, and the same character reads differently.
    void noteSwallowed(size_t i, size_t p_nLength) const {
        for (size_t k = 1; k < p_nLength && !m_bSwallows; ++k) {
            unsigned char c = static_cast<unsigned char>(m_sz[i + k]);
            m_bSwallows = c < kFirstPrintedAsIs || strchr("&<>\"'", c) != nullptr;
        }
    }
    // A declaration's values are printed as they are, between double quotes: one holding a
    // double quote, a reference or a byte that is not plain ASCII may not read back.
    void notePrintedRaw(size_t i, size_t p_nEnd) const {
        bool bSingle = false;
        bool bDouble = false;
        for (; i < p_nEnd && !m_bSwallows; ++i) {
            unsigned char c = static_cast<unsigned char>(m_sz[i]);
            bSingle = bSingle || c == '\'';
            bDouble = bDouble || c == '"';
            m_bSwallows = c < kFirstPrintedAsIs || c >= kFirstLetterByte ||
                          strchr("&<>", c) != nullptr || (bSingle && bDouble);
        }
    }
    // Text from i up to p_cEnd, read character by character as TinyXML does (condensed white
    // space byte by byte in an element's text): the position of p_cEnd. A character running
    // past the end of the text would have TinyXML read on beyond it.
    size_t text(size_t i, char p_cEnd, bool p_bElementText) const {
        bool bSpaceByByte = p_bElementText && TiXmlBase::IsWhiteSpaceCondensed();
        while (i < m_nLen && m_sz[i] != p_cEnd) {
            // TinyXML reads a reference up to the next ";" wherever that is and checks only what
            // it walks back over from there, so a loose one swallows any markup before that ";"
            // and can hide nesting. Only plain ones are let through.
            if (m_sz[i] == '&' && m_sz[i + 1] == '#' && m_sz[i + 2] && !plainCharRef(m_sz + i))
                return kRefuse;
            size_t n = bSpaceByByte && isSpace(m_sz[i]) ? 1 : charLength(i);
            if (n > m_nLen - i) return kRefuse;
            noteSwallowed(i, n);
            i += n;
        }
        return i < m_nLen ? i : kStop;
    }
    // Past p_szEnd searched from i.
    size_t past(size_t i, const char* p_szEnd) const {
        if (i > m_nLen) return kStop;
        const char* p =
            static_cast<const char*>(memmem(m_sz + i, m_nLen - i, p_szEnd, strlen(p_szEnd)));
        return p ? static_cast<size_t>(p - m_sz) + strlen(p_szEnd) : kStop;
    }
    size_t name(size_t i) const {
        if (i >= m_nLen || !isNameStart(m_sz[i])) return kStop;
        while (i < m_nLen && isNameChar(m_sz[i]))
            ++i;
        return i;
    }
    // An attribute as TinyXML reads one: name, "=", then a quoted value or a bare one that may
    // hold no quote.
    size_t attribute(size_t i) const {
        i = name(i);
        if (ended(i)) return i;
        i = skipSpace(i);
        if (i >= m_nLen || m_sz[i] != '=') return kStop;
        i = skipSpace(i + 1);
        if (i >= m_nLen) return kStop;
        char cQuote = m_sz[i];
        if (cQuote == '"' || cQuote == '\'') {
            i = text(i + 1, cQuote, false);
            return ended(i) ? i : i + 1;
        }
        size_t nValue = i;
        while (i < m_nLen && !isSpace(m_sz[i]) && m_sz[i] != '/' && m_sz[i] != '>' &&
               m_sz[i] != '"' && m_sz[i] != '\'')
            ++i;
        // A quote ends TinyXML's reading there; a declaration keeps the value read up to it.
        if (!quotableValue(nValue, i)) return kRefuse;
        return i < m_nLen && (m_sz[i] == '"' || m_sz[i] == '\'') ? kStop : i;
    }
    // TinyXML takes a bare value byte by byte but prints it quoted, and a quoted value is read by
    // characters and references: a lead byte cut short or a loose "&#" would make the printed
    // document unreadable (a merged style is printed and read again), so neither is let in.
    bool quotableValue(size_t i, size_t p_nEnd) const {
        while (i < p_nEnd) {
            if (m_sz[i] == '&' && m_sz[i + 1] == '#' && !plainCharRef(m_sz + i)) return false;
            size_t n = charLength(i);
            if (n > p_nEnd - i) return false;
            noteSwallowed(i, n);
            i += n;
        }
        return true;
    }
    // "<?xml": TinyXML reads version, encoding and standalone as attributes and steps over
    // anything else up to a space or ">".
    size_t declarationEnd(size_t i) const {
        for (i += 5; i < m_nLen;) {
            if (m_sz[i] == '>') return i + 1;
            i = skipSpace(i);
            const char* p = m_sz + i;
            if (startsWith(p, "version", true) || startsWith(p, "encoding", true) ||
                startsWith(p, "standalone", true)) {
                size_t nStart = i;
                i = attribute(i);
                notePrintedRaw(nStart, ended(i) ? m_nLen : i);
                if (ended(i)) return i;
            } else {
                while (i < m_nLen && m_sz[i] != '>' && !isSpace(m_sz[i]))
                    ++i;
            }
        }
        return kStop;
    }
    // A top-level declaration settles an encoding left open, as TinyXML's document parse does.
    size_t declaration(size_t i) {
        size_t nEnd = declarationEnd(i);
        if (ended(nEnd) || m_nDepth > 0 || m_eEncoding != TIXML_ENCODING_UNKNOWN) return nEnd;
        TiXmlDeclaration objDeclaration;
        objDeclaration.Parse(m_sz + i, nullptr, TIXML_ENCODING_UNKNOWN);
        const char* szEncoding = objDeclaration.Encoding();
        m_eEncoding = !*szEncoding || startsWith(szEncoding, "UTF-8", true) ||
                              startsWith(szEncoding, "UTF8", true)
                          ? TIXML_ENCODING_UTF8
                          : TIXML_ENCODING_LEGACY;
        return nEnd;
    }
    // A start tag: white space (byte-order marks too) may come before its name, then
    // attributes up to ">" or "/>".
    size_t startTagEnd(size_t i, bool& p_bEmpty) const {
        i = name(skipSpace(i + 1));
        for (size_t nAttributes = 0; !ended(i); ++nAttributes) {
            if (nAttributes > kXmlMaxAttributes) return kRefuse;
            i = skipSpace(i);
            if (i >= m_nLen) return kStop;
            if (m_sz[i] == '>') return i + 1;
            if (m_sz[i] == '/') {
                p_bEmpty = true;
                return i + 1 < m_nLen && m_sz[i + 1] == '>' ? i + 2 : kStop;
            }
            i = attribute(i);
        }
        return i;
    }
    size_t element(size_t i) {
        if (++m_nElements > kXmlMaxElements) return kRefuse;
        bool bEmpty = false;
        i = startTagEnd(i, bEmpty);
        if (!ended(i) && !bEmpty && ++m_nDepth > kXmlMaxDepth) return kRefuse;
        return i;
    }
    // Past the construct that starts at the "<" at i.
    size_t markupEnd(size_t i) {
        const char* p = m_sz + i;
        if (startsWith(p, "<?xml", true)) return declaration(i);
        if (startsWith(p, "<!--")) return past(i + strlen("<!--"), "-->");
        if (startsWith(p, "<![CDATA[")) return past(i + strlen("<![CDATA["), "]]>");
        if (isNameStart(p[1])) return element(i);
        // Every other construct, a top-level end tag among them, ends at its first ">".
        return past(i + 1, ">");
    }
    // Past the node at i, which the document (depth 0) or an element's content holds.
    size_t nodeEnd(size_t i) {
        // Outside the elements TinyXML stops at anything but markup.
        if (m_sz[i] != '<') return m_nDepth == 0 ? kStop : text(i, '<', true);
        if (m_nDepth == 0 || m_sz[i + 1] != '/') return markupEnd(i);
        // TinyXML ends the element there, or reports an error.
        --m_nDepth;
        return past(i, ">");
    }

    const char* m_sz;
    size_t m_nLen;
    TiXmlEncoding m_eEncoding;
    int m_nDepth = 0;
    size_t m_nElements = 0;
    mutable bool m_bSwallows = false;
};

// How many printed forms of a document that may print differently are read in turn, until one
// prints as itself; one that has not settled by then is refused.
constexpr int kPrintedForms = 3;

// A document is stored and read again in its printed form (the merged style is), and that form
// read again the same way: one whose printed forms do not load or do not settle is refused now
// rather than lost then.
bool loadGuarded(TiXmlDocument& p_objDoc, const char* p_szText, TiXmlEncoding p_eEncoding,
                 int p_nFormsLeft) {
    p_objDoc.Clear();
    if (!p_szText) return false;
    size_t nLen = strnlen(p_szText, kXmlMaxBytes + 1);
    if (nLen > kXmlMaxBytes) return false;
    MarkupScan objScan(p_szText, nLen, p_eEncoding);
    if (!objScan.withinLimits()) return false;
    p_objDoc.Parse(p_szText, nullptr, p_eEncoding);
    bool bLoaded = !p_objDoc.Error();
    if (bLoaded && objScan.swallowsMarkup()) {
        std::string strPrinted = getXmlString(p_objDoc);
        if (strPrinted != p_szText) {
            TiXmlDocument objAgain;
            bLoaded = p_nFormsLeft > 0 &&
                      loadGuarded(objAgain, strPrinted.c_str(), p_eEncoding, p_nFormsLeft - 1);
        }
    }
    if (!bLoaded) p_objDoc.Clear();
    return bLoaded;
}

}  // namespace

bool xmlLoadMem(TiXmlDocument& p_objDoc, const char* p_szText, TiXmlEncoding p_eEncoding) {
    return loadGuarded(p_objDoc, p_szText, p_eEncoding, kPrintedForms);
}

bool xmlLoadFile(TiXmlDocument& p_objDoc, const char* p_szDevicePath, TiXmlEncoding p_eEncoding) {
    p_objDoc.Clear();
    std::string strText;
    bool bLonger = false;
    int nError = 0;
    if (!files::readCapped(p_szDevicePath, kXmlMaxBytes, strText, bLonger, nError) || bLonger ||
        strText.empty())
        return false;
    return xmlLoadMem(p_objDoc, strText.c_str(), p_eEncoding);
}

std::string getXmlString(const TiXmlDocument& p_objDoc) {
    TiXmlPrinter objPrinter;
    p_objDoc.Accept(&objPrinter);
    return objPrinter.Str();
}

}  // namespace luxtune
