// SPDX-License-Identifier: Apache-2.0
// Reading a parsed request by namespace and local name, and writing text into an answer.
#pragma once

#include <libxml/tree.h>

#include <cstring>
#include <string>
#include <string_view>

namespace luxtune::onvif::xml {

/// Whether `node` is the element {nsUri}name.
inline bool is(const xmlNode& node, const char* nsUri, const char* name) {
    return node.type == XML_ELEMENT_NODE && node.ns != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node.ns->href), nsUri) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node.name), name) == 0;
}

/// The first child element {nsUri}name of `parent`, or nullptr.
inline const xmlNode* child(const xmlNode& parent, const char* nsUri, const char* name) {
    for (const xmlNode* c = parent.children; c != nullptr; c = c->next) {
        if (is(*c, nsUri, name)) return c;
    }
    return nullptr;
}

/// The text content of `node`, surrounding white space removed.
inline std::string text(const xmlNode& node) {
    std::string out;
    for (const xmlNode* c = node.children; c != nullptr; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            out += reinterpret_cast<const char*>(c->content);
    }
    const auto first = out.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = out.find_last_not_of(" \t\r\n");
    return out.substr(first, last - first + 1);
}

/// `raw` made safe as element text or an attribute value.
inline std::string escape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (const char c : raw) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace luxtune::onvif::xml
