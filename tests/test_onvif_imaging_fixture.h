// SPDX-License-Identifier: Apache-2.0
// Controllers of a device variant behind the Imaging service: requests written as XML, parsed
// with libxml2 as the SOAP layer would hand them over, and answers read back with XPath.
#pragma once

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "SensorKeys.h"
#include "onvif/imaging/ImagingMap.h"
#include "onvif/internal/Operation.h"

namespace ox = luxtune::onvif;

// An answer's XML, parsed with the envelope's prefixes declared.
class Answer {
  public:
    explicit Answer(const ox::Outcome& outcome) : m_outcome(outcome) {
        const std::string text = std::string("<r xmlns:tt=\"") + ox::ns::tt + "\" xmlns:timg=\"" +
                                 ox::ns::timg + "\">" + outcome.xml + "</r>";
        m_doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "answer.xml", nullptr,
                              XML_PARSE_NONET);
    }
    ~Answer() { xmlFreeDoc(m_doc); }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    bool parsed() const { return m_doc != nullptr; }
    // The texts of the nodes `path` selects, in document order.
    std::vector<std::string> all(const std::string& path) const {
        std::vector<std::string> vec;
        if (m_doc == nullptr) return vec;
        xmlXPathContext* ctx = xmlXPathNewContext(m_doc);
        xmlXPathRegisterNs(ctx, x("tt"), x(ox::ns::tt));
        xmlXPathRegisterNs(ctx, x("timg"), x(ox::ns::timg));
        xmlXPathObject* result = xmlXPathEvalExpression(x(path.c_str()), ctx);
        if (result != nullptr && result->nodesetval != nullptr) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlChar* content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                vec.emplace_back(content ? reinterpret_cast<const char*>(content) : "");
                xmlFree(content);
            }
        }
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(ctx);
        return vec;
    }
    // The one text `path` selects; "(none)" or "(several)" otherwise.
    std::string one(const std::string& path) const {
        const auto vec = all(path);
        return vec.size() == 1 ? vec[0] : vec.empty() ? "(none)" : "(several)";
    }
    bool has(const std::string& path) const { return !all(path).empty(); }

  private:
    static const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

    const ox::Outcome& m_outcome;
    xmlDoc* m_doc = nullptr;
};

class ImagingFixture : public DeviceFixture {
  protected:
    static constexpr const char* kToken = "VideoSource_1";

    // Starts channel `channel` of `variant` (and channel 1 before it, as a host would) and
    // offers it as the one source kToken.
    ISensorController& startSource(const std::string& variant, int channel = 1) {
        useVariant(variant);
        ISensorController* ctl = nullptr;
        for (int c = 1; c <= channel; ++c)
            ctl = &start(c);
        m_sources.clear();
        m_sources.push_back(ox::Source{kToken, ctl, channel == 2});
        return *ctl;
    }

    // The operation `op` with `inner` as its content, run by the service.
    ox::Outcome call(const std::string& op, const std::string& inner) {
        const std::string text = "<timg:" + op + " xmlns:timg=\"" + ox::ns::timg +
                                 "\" xmlns:tt=\"" + ox::ns::tt + "\">" + inner + "</timg:" + op +
                                 ">";
        xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "request.xml",
                                    nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
        EXPECT_NE(doc, nullptr) << text.substr(0, 200);
        if (doc == nullptr) return {};
        ox::Context context{m_sources, m_changes};
        ox::Outcome outcome = ox::imagingOperation(context, *xmlDocGetRootElement(doc));
        xmlFreeDoc(doc);
        return outcome;
    }
    static std::string token(const std::string& name = kToken) {
        return "<timg:VideoSourceToken>" + name + "</timg:VideoSourceToken>";
    }
    ox::Outcome set(const std::string& settings) {
        return call("SetImagingSettings",
                    token() + "<timg:ImagingSettings>" + settings + "</timg:ImagingSettings>");
    }
    ox::Outcome get(const std::string& op) { return call(op, token()); }

    int value(u32 key) {
        int v = -12345;
        EXPECT_TRUE(m_sources.at(0).controller->getParameter(static_cast<int>(key), v)) << key;
        return v;
    }
    // Every key of the table as it stands, to show that nothing changed.
    std::map<u32, int> snapshot() {
        std::map<u32, int> values;
        for (const auto& field : luxtune::onvif::imaging::fields()) {
            int v = 0;
            if (m_sources.at(0).controller->getParameter(static_cast<int>(field.key), v))
                values[field.key] = v;
        }
        return values;
    }
    // The ISP sets since the last mark, as (command, value).
    std::vector<std::pair<int, u32>> ispSets() {
        std::vector<std::pair<int, u32>> vec;
        for (const iasim::Call& c : iasim::calls()) {
            if (c.option == IA_CMD_OPT_SET) vec.emplace_back(c.cmd, c.value);
        }
        return vec;
    }
    void mark() { iasim::clearCalls(); }

    std::vector<ox::Source> m_sources;
    std::mutex m_changes;
};

inline std::string faultCodes(const ox::Outcome& outcome) {
    if (outcome.ok) return "(answered)";
    return outcome.fault.code + " " + outcome.fault.subcode + " " + outcome.fault.subsubcode;
}
