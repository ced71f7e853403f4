// SPDX-License-Identifier: Apache-2.0
// One request from body to answer: read the envelope, establish who is asking, dispatch the
// operation by its namespace, wrap the answer or the fault.
#include <chrono>
#include <cstring>
#include <mutex>

#include "OnvifService.h"
#include "internal/Envelope.h"
#include "internal/Intake.h"
#include "internal/Security.h"
#include "internal/Services.h"
#include "internal/XmlRead.h"

namespace luxtune::onvif {

namespace {

// Moves each token out of the VideoSource, so the input vector's tokens are left moved-from.
std::vector<Source> toSources(std::vector<VideoSource> sources) {
    std::vector<Source> out;
    out.reserve(sources.size());
    for (VideoSource& s : sources)
        out.push_back(Source{std::move(s.token), s.controller, s.thermal});
    return out;
}

// The fault is wrapped in a full envelope. The Response keeps its default SOAP content type.
Response faultResponse(const Fault& fault, int status) {
    Response response;
    response.status = status;
    response.body = envelope(faultXml(fault));
    return response;
}

// The status follows the fault code: 400 for env:Sender, 500 otherwise.
Response faultResponse(const Fault& fault) {
    return faultResponse(fault, faultStatus(fault));
}

// Reads env:mustUnderstand in the SOAP 1.2 namespace. Only "1" or "true" switches it on; a missing
// attribute, "0" or "false" leaves it off.
bool mustUnderstand(const xmlNode& block) {
    xmlChar* value = xmlGetNsProp(&block, reinterpret_cast<const xmlChar*>("mustUnderstand"),
                                  reinterpret_cast<const xmlChar*>(ns::env));
    if (!value) return false;
    const bool on = std::strcmp(reinterpret_cast<const char*>(value), "1") == 0 ||
                    std::strcmp(reinterpret_cast<const char*>(value), "true") == 0;
    xmlFree(value);
    return on;
}

// A header block the sender says must be understood, other than the WS-Security one.
const xmlNode* notUnderstood(const xmlNode* header) {
    // Returns the first element block that demands understanding. A block named Security is
    // skipped only when its namespace contains the WS-Security identifier.
    if (!header) return nullptr;
    for (const xmlNode* c = header->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || !mustUnderstand(*c)) continue;
        if (std::strcmp(reinterpret_cast<const char*>(c->name), "Security") == 0 && c->ns &&
            std::strstr(reinterpret_cast<const char*>(c->ns->href), "oasis-200401-wss-wssecurity"))
            continue;
        return c;
    }
    return nullptr;
}

// 401 is used only when no credentials came at all; a failed token gets 400.
constexpr int kSenderFault = 400;
constexpr int kNoCredentials = 401;

// kAbsent, and any value without a case, falls to the default text, which asks for credentials.
const char* refusalReason(TokenCheck check) {
    switch (check) {
        case TokenCheck::kMalformed:
            return "the UsernameToken cannot be read (PasswordDigest, Nonce and Created are "
                   "needed)";
        case TokenCheck::kWrong:
            return "the user name or password is wrong";
        case TokenCheck::kStale:
            return "the UsernameToken's Created is too far from the device clock "
                   "(see GetSystemDateAndTime)";
        case TokenCheck::kReplayed:
            return "the UsernameToken's nonce was used already";
        default:
            return "credentials needed: a WS-Security UsernameToken or HTTP Digest";
    }
}

// An element with no namespace never matches.
bool inNamespace(const xmlNode& node, const char* uri) {
    return node.ns && std::strcmp(reinterpret_cast<const char*>(node.ns->href), uri) == 0;
}

}  // namespace

class Service::Impl {
  public:
    // m_replays is built from m_options, so m_options must stay declared before it.
    Impl(std::vector<VideoSource> sources, Options options)
        : m_sources(toSources(std::move(sources))),
          m_options(std::move(options)),
          m_replays(m_options.replayCacheSize) {}

    Response handle(std::string_view body, const RequestFacts& facts);
    // Takes no lock, which is why the header forbids calling it while a handle runs.
    void setSources(std::vector<VideoSource> sources) { m_sources = toSources(std::move(sources)); }

  private:
    // The host's clock wins when one is given.
    std::time_t now() const {
        if (m_options.clock) return m_options.clock();
        return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    }
    // Nothing when the request may go on; otherwise the refusal.
    bool admit(const Envelope& request, const RequestFacts& facts, std::time_t time,
               Response& refusal);
    // The operation's namespace picks the service, whatever path the request came in at.
    Outcome dispatch(const xmlNode& operation, const RequestFacts& facts, std::time_t time);

    std::vector<Source> m_sources;
    Options m_options;
    ReplayCache m_replays;
    // Passed to the Imaging service, so its changes are applied one set at a time.
    std::mutex m_changes;  // one set at a time, check to apply
};

// Open mode (no users function) and operations for which preAuthentication holds skip every check.
// An HTTP Digest user is accepted only when no WS-Security block came, so it never rescues a token
// that failed. Only kWrong counts as a failed login.
bool Service::Impl::admit(const Envelope& request, const RequestFacts& facts, std::time_t time,
                          Response& refusal) {
    if (!m_options.users || preAuthentication(*request.operation)) return true;
    std::string user;
    const TokenCheck check = checkToken(request.header, m_options, time, m_replays, user);
    if (check == TokenCheck::kAccepted) return true;
    // The Digest user is still looked up and must be known to the users function.
    if (check == TokenCheck::kAbsent && !facts.digestUser.empty() &&
        m_options.users(facts.digestUser).known)
        return true;
    const Fault fault = senderFault("ter:NotAuthorized", nullptr, refusalReason(check));
    // Without any credentials HTTP asks for them; a token that failed is the sender's fault.
    refusal = faultResponse(fault, check == TokenCheck::kAbsent ? kNoCredentials : kSenderFault);
    refusal.failedLogin = check == TokenCheck::kWrong;
    return false;
}

// Device operations get the options, base URL, sources and the request's time; Media gets only the
// sources.
Outcome Service::Impl::dispatch(const xmlNode& operation, const RequestFacts& facts,
                                std::time_t time) {
    if (inNamespace(operation, ns::tds))
        return deviceOperation(DeviceContext{m_options, facts.baseUrl, m_sources, time}, operation);
    if (inNamespace(operation, ns::trt)) return mediaOperation(m_sources, operation);
    if (inNamespace(operation, ns::timg))
        return imagingOperation(Context{m_sources, m_changes}, operation);
    return Outcome::refuse(notSupported(std::string("no service here does ") +
                                        reinterpret_cast<const char*>(operation.name)));
}

// Steps run in this order: read and limit the envelope, refuse unknown mustUnderstand headers
// before any authentication, take the time once, admit, dispatch. A refusal at any step returns
// before later steps run.
Response Service::Impl::handle(std::string_view body, const RequestFacts& facts) {
    Envelope request;
    Fault fault;
    if (!readEnvelope(body, IntakeLimits{m_options.maxBodyBytes, m_options.maxDepth}, request,
                      fault))
        return faultResponse(fault);
    if (const xmlNode* block = notUnderstood(request.header))
        return faultResponse(Fault{"env:MustUnderstand", "", "",
                                   std::string("the header block ") +
                                       reinterpret_cast<const char*>(block->name) +
                                       " is not understood"});
    // A single reading serves both the token check and the Device operations.
    const std::time_t time = now();
    Response refusal;
    if (!admit(request, facts, time, refusal)) return refusal;
    const Outcome outcome = dispatch(*request.operation, facts, time);
    // A refused operation's fault picks its own status.
    if (!outcome.ok) return faultResponse(outcome.fault);
    Response response;
    response.body = envelope(outcome.xml);
    return response;
}

Service::Service(std::vector<VideoSource> sources, Options options)
    : m_pImpl(std::make_unique<Impl>(std::move(sources), std::move(options))) {}

Service::~Service() = default;

void Service::setSources(std::vector<VideoSource> sources) {
    m_pImpl->setSources(std::move(sources));
}

// Any std::exception becomes an env:Receiver fault with HTTP 500, and its message becomes the
// fault reason.
Response Service::handle(std::string_view body, const RequestFacts& facts) {
    try {
        return m_pImpl->handle(body, facts);
    } catch (const std::exception& e) {  // no memory, most likely: nothing was changed
        return faultResponse(receiverFault(nullptr, nullptr, e.what()));
    }
}

}  // namespace luxtune::onvif
