// SPDX-License-Identifier: Apache-2.0
#include "internal/Intake.h"

#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "internal/Envelope.h"
#include "internal/XmlRead.h"

namespace luxtune::onvif {

namespace {

constexpr const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

// libxml2's global state is set up once, before any thread parses.
void initParser() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

Fault malformed(std::string reason) {
    return senderFault("ter:WellFormed", nullptr, std::move(reason));
}

struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// A DTD is where entities (billion laughs, external files) come from: the parse stops at one.
void refuseSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxt*>(ctx);
    ctxt->_private = ctxt;  // marks the refusal
    xmlStopParser(ctxt);
}

// The DTD is refused before libxml2 reads it, whatever the encoding hides; NUL bytes and a
// declaration of another encoding are no UTF-8 request.
bool plainText(std::string_view body) {
    return body.find('\0') == std::string_view::npos &&
           body.find("<!DOCTYPE") == std::string_view::npos &&
           body.find("<!ENTITY") == std::string_view::npos;
}

DocPtr parse(std::string_view body, bool& sawDtd) {
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) return nullptr;
    ctxt->sax->internalSubset = refuseSubset;
    ctxt->sax->externalSubset = refuseSubset;
    // No XML_PARSE_NOENT (entities stay references), no DTD loading or defaults, no network,
    // no error printing, no HUGE (libxml2 keeps its own limits), the declared encoding ignored.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                        XML_PARSE_NOCDATA | XML_PARSE_IGNORE_ENC;
    xmlDoc* doc = xmlCtxtReadMemory(ctxt.get(), body.data(), static_cast<int>(body.size()), nullptr,
                                    "UTF-8", options);
    sawDtd = ctxt->_private != nullptr;
    const bool wellFormed = ctxt->wellFormed != 0 && !sawDtd;
    DocPtr owned(doc);
    if (!wellFormed || (doc && (doc->intSubset || doc->extSubset))) return nullptr;
    return owned;
}

// The deepest nesting of elements, counted without recursion; stops past the cap.
int depthOf(const xmlNode* root, int cap) {
    int depth = 1, deepest = 1;
    const xmlNode* node = root;
    while (node) {
        if (node->type == XML_ENTITY_REF_NODE) return INT_MAX;  // no entity is ever taken
        if (node->children && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            if (++depth > deepest) deepest = depth;
            if (deepest > cap) return deepest;
            continue;
        }
        while (node && !node->next && node != root) {
            node = node->parent;
            --depth;
        }
        if (!node || node == root) break;
        node = node->next;
    }
    return deepest;
}

bool blank(const xmlNode& node) {
    if (node.type == XML_COMMENT_NODE) return true;
    if (node.type != XML_TEXT_NODE) return false;
    const char* text = reinterpret_cast<const char*>(node.content);
    return text == nullptr || text[std::strspn(text, " \t\r\n")] == '\0';
}

// The envelope's parts: an optional Header, then the Body with exactly one element.
bool split(const xmlNode& root, Envelope& out, Fault& fault) {
    const xmlNode* body = nullptr;
    for (const xmlNode* c = root.children; c; c = c->next) {
        if (blank(*c)) continue;
        if (!body && !out.header && xml::is(*c, ns::env, "Header")) {
            out.header = c;
        } else if (!body && xml::is(*c, ns::env, "Body")) {
            body = c;
        } else {
            fault = malformed("the envelope holds something besides one Header and one Body");
            return false;
        }
    }
    if (!body) {
        fault = malformed("the envelope has no Body");
        return false;
    }
    for (const xmlNode* c = body->children; c; c = c->next) {
        if (blank(*c)) continue;
        if (c->type != XML_ELEMENT_NODE || out.operation) {
            fault = malformed("the Body must hold exactly one element");
            return false;
        }
        out.operation = c;
    }
    if (!out.operation) fault = malformed("the Body is empty");
    return out.operation != nullptr;
}

bool checkRoot(const xmlNode* root, Fault& fault) {
    if (root && xml::is(*root, ns::env, "Envelope")) return true;
    if (root && root->ns &&
        std::strcmp(reinterpret_cast<const char*>(root->ns->href), kSoap11) == 0)
        fault = Fault{"env:VersionMismatch", "", "", "only SOAP 1.2 envelopes are served"};
    else
        fault = malformed("the document is not a SOAP 1.2 envelope");
    return false;
}

}  // namespace

bool readEnvelope(std::string_view body, const IntakeLimits& limits, Envelope& out, Fault& fault) {
    if (body.size() > limits.maxBytes || body.size() > static_cast<size_t>(INT_MAX)) {
        fault =
            senderFault(nullptr, nullptr,
                        "the request is larger than " + std::to_string(limits.maxBytes) + " bytes");
        return false;
    }
    if (!plainText(body)) {
        fault = malformed("a document type declaration, an entity or a NUL byte is not taken");
        return false;
    }
    initParser();
    bool sawDtd = false;
    out.doc = parse(body, sawDtd);
    if (!out.doc) {
        fault = malformed(sawDtd ? "a document type declaration is not taken"
                                 : "the request is not well-formed XML");
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(out.doc.get());
    if (!checkRoot(root, fault)) return false;
    if (depthOf(root, limits.maxDepth) > limits.maxDepth) {
        fault = malformed("the request nests deeper than " + std::to_string(limits.maxDepth) +
                          " elements or holds an entity");
        return false;
    }
    return split(*root, out, fault);
}

}  // namespace luxtune::onvif
