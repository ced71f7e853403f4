// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief luxtune::onvif::Service: the camera's ONVIF services (Device, Media, Imaging) without
/// a transport.
///
/// A host mounts the service in its own web server: it hands over each SOAP 1.2 request body
/// with what its HTTP layer established (the user an HTTP Digest check verified, the address
/// clients reach it at) and sends back the status, type and body it gets.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#define LUXTUNE_ONVIF_API __attribute__((visibility("default")))

class ISensorController;

namespace luxtune::onvif {

/// @brief One video source: one channel of the camera.
struct VideoSource {
    std::string token;                        ///< the token clients name it by ("VideoSource_1")
    ISensorController* controller = nullptr;  ///< the channel's running controller (not owned)
    bool thermal = false;                     ///< the thermal channel of a dual device
};

/// @brief What the host's users file says of a user.
struct Account {
    bool known = false;    ///< the user exists
    std::string password;  ///< for WS-Security PasswordDigest; empty: HTTP Digest only
};

/// @brief How the service is set up.
struct Options {
    /// @brief Looks a user up. Empty: open mode, every operation answers without credentials
    /// (a host serving only its own machine, for instance).
    std::function<Account(const std::string& user)> users;
    /// @brief The device clock, seconds since the epoch (UTC); the system clock when empty.
    std::function<std::time_t()> clock;
    /// @brief How far a UsernameToken's Created may be from the device clock, in seconds.
    long createdWindow = 300;
    /// @brief The most nonces remembered to refuse a replayed UsernameToken.
    size_t replayCacheSize = 4096;
    /// @brief The largest request body taken, in bytes; a larger one is refused unread.
    size_t maxBodyBytes = 64 * 1024;
    /// @brief The deepest element nesting taken.
    int maxDepth = 32;
    std::string manufacturer = "luxtune";  ///< GetDeviceInformation
    std::string model = "luxtune camera";  ///< GetDeviceInformation, and the hardware scope
    std::string firmwareVersion;           ///< GetDeviceInformation
    std::string serialNumber;              ///< GetDeviceInformation
    std::string hardwareId;                ///< GetDeviceInformation
    std::string name = "luxtune";          ///< the name scope
};

/// @brief What the host's HTTP layer knows of a request.
struct RequestFacts {
    /// @brief The user an HTTP Digest check of the host verified; empty when the request
    /// carried no HTTP credentials.
    std::string digestUser;
    /// @brief Where clients reach the host, "http://192.0.2.1:8080" (no slash at the end): the
    /// services' addresses (XAddr) are this and their paths.
    std::string baseUrl;
};

/// @brief The HTTP answer: send it as it is.
struct Response {
    int status = 200;  ///< 200; 400, 401 or 500 with a SOAP fault
    std::string body;  ///< a SOAP 1.2 envelope
    std::string contentType = "application/soap+xml; charset=utf-8";  ///< the Content-Type
    /// @brief The request's credentials were wrong (not merely absent): a host that limits
    /// failed logins counts it as one.
    bool failedLogin = false;
};

/// @brief The paths the services answer at, below the host's base URL. Every path takes every
/// operation: a request is dispatched by its operation's namespace.
inline constexpr const char* kDevicePath = "/onvif/device_service";
inline constexpr const char* kMediaPath = "/onvif/media_service";      ///< @copydoc kDevicePath
inline constexpr const char* kImagingPath = "/onvif/imaging_service";  ///< @copydoc kDevicePath

/// @brief The camera's ONVIF services over a set of running controllers.
///
/// handle may be called from several threads at once. Operations reach the controllers through
/// their public interface only; a request answered with a fault has changed nothing.
class LUXTUNE_ONVIF_API Service {
  public:
    /// @brief The services over @p sources (their controllers must stay running while the
    /// service is in use, or until setSources replaces them).
    Service(std::vector<VideoSource> sources, Options options);
    ~Service();
    Service(const Service&) = delete;             ///< Not copyable.
    Service& operator=(const Service&) = delete;  ///< Not copyable.

    /// @brief Replaces the sources (after the host restarted its channels). Never while a
    /// handle runs: the host keeps them apart.
    void setSources(std::vector<VideoSource> sources);

    /// @brief Answers one request: @p body is the HTTP request's body, as received.
    Response handle(std::string_view body, const RequestFacts& facts);

    class Impl;  ///< The service's state (not part of the interface).

  private:
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace luxtune::onvif
