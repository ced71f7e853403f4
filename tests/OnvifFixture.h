// SPDX-License-Identifier: Apache-2.0
// A service over two sources (a visible channel and a thermal one, both on the fixture's
// controller), a fixed device clock and two users: alice with a WS-Security password, dora with
// HTTP Digest only.
#pragma once

#include <libxml/parser.h>

#include <memory>
#include <string>

#include "ControllerFixture.h"
#include "OnvifRequests.h"
#include "OnvifService.h"

class OnvifFixture : public ControllerFixture {
  protected:
    static constexpr std::time_t kNow = 1797163200;  // 2026-12-13T12:00:00Z

    void SetUp() override {
        ControllerFixture::SetUp();
        m_pService = std::make_unique<luxtune::onvif::Service>(sources(), options());
    }

    std::vector<luxtune::onvif::VideoSource> sources() {
        return {{"VideoSource_1", &m_objCtl, false}, {"VideoSource_2", &m_objCtl, true}};
    }

    luxtune::onvif::Options options() {
        luxtune::onvif::Options o;
        o.users = [](const std::string& user) {
            if (user == "alice") return luxtune::onvif::Account{true, "secret"};
            if (user == "dora") return luxtune::onvif::Account{true, ""};
            return luxtune::onvif::Account{};
        };
        o.clock = [this] { return m_now; };
        o.model = "Cam 1/2";
        return o;
    }

    // A fresh nonce each call, so tokens never repeat unless a test repeats one.
    onviftest::Token alice(std::time_t created = 0) {
        return {"alice", "secret", "nonce-" + std::to_string(++m_nonces),
                onviftest::isoTime(created ? created : m_now)};
    }

    luxtune::onvif::Response send(const std::string& body, const std::string& digestUser = "") {
        return m_pService->handle(body, {digestUser, "http://cam:80"});
    }
    // The operation with alice's token.
    luxtune::onvif::Response signedIn(const std::string& operation) {
        return send(onviftest::envelope(operation, onviftest::security(alice())));
    }

    // Whether the answer is a well-formed SOAP 1.2 envelope whose Body holds one element named
    // `local` (namespaces as libxml2 resolves them).
    static bool bodyElementIs(const std::string& answer, const char* nsUri, const char* local) {
        xmlDoc* doc = xmlReadMemory(answer.data(), static_cast<int>(answer.size()), nullptr,
                                    nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
        if (!doc) return false;
        bool found = false;
        const xmlNode* root = xmlDocGetRootElement(doc);
        for (const xmlNode* b = root ? root->children : nullptr; b; b = b->next) {
            if (b->type != XML_ELEMENT_NODE) continue;
            for (const xmlNode* c = b->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE && c->ns &&
                    std::string(reinterpret_cast<const char*>(c->ns->href)) == nsUri &&
                    std::string(reinterpret_cast<const char*>(c->name)) == local)
                    found = true;
        }
        xmlFreeDoc(doc);
        return found;
    }

    std::time_t m_now = kNow;
    int m_nonces = 0;
    std::unique_ptr<luxtune::onvif::Service> m_pService;
};
