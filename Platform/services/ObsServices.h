#pragma once

// The first kind of object storage's client: a bucket reached at
// "<scheme>://<bucket>.<endpoint host>", whose objects are put by signed
// PUT requests. A request is signed with the account's key pair:
//
//     Authorization: OBS <access key id>:<base64 of HMAC-SHA1(secret, S)>
//     S = "PUT\n" <Content-MD5> "\n" <Content-Type> "\n" <Date> "\n"
//         <each "x-obs-" header as "name:value\n", names lower-case, sorted>
//         "/" <bucket> "/" <key>
//
// and counts while its "Date" lies within kAllowedClockSkewSeconds of the
// store's time. Uploads carry their access control in "x-obs-acl".

#include "HttpHandlers.h"
#include "HttpRequest.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct ObsCredential {
    std::string accessKeyId;
    std::string secretAccessKey;
};

struct ObsPutObject {
    std::string bucket;
    std::string key;
    std::string body;
    std::string contentType = "application/octet-stream";
    // Canned access control; empty: none sent (the bucket's own).
    std::string acl = "public-read";
};

class ObsClient {
public:
    // How far a request's "Date" may lie from the store's time.
    static constexpr double kAllowedClockSkewSeconds = 15 * 60;

    // A client of the service at `endpointUrl` ("https://host[:port]").
    // `putBaseUrl`, when not empty, is where objects are put and read
    // instead ("<putBaseUrl>/<key>": a local stand-in of the service).
    // Nullopt when the endpoint is no http(s) address with a host or the
    // credential is incomplete.
    static std::optional<ObsClient> make(const std::string& endpointUrl, ObsCredential credential,
                                         std::string putBaseUrl = {});

    // Where the object lives.
    std::string objectUrl(const std::string& bucket, const std::string& key) const;
    // The signed PUT of the object, dated `now` (seconds since 1970).
    HttpRequest putRequest(const ObsPutObject& object, double now) const;
    // Starts putRequest on the shared HTTP client.
    HttpRequestId put(const ObsPutObject& object, double now, HttpHandlers handlers) const;

    // The text a request's signature covers; `obsHeaders` are the request's
    // "x-obs-" headers in any order and case.
    static std::string stringToSign(const std::string& method, const std::string& contentMd5,
                                    const std::string& contentType, const std::string& date,
                                    std::vector<std::pair<std::string, std::string>> obsHeaders,
                                    const std::string& bucket, const std::string& key);
    // "OBS <id>:<signature>" of that text.
    static std::string authorization(const ObsCredential& credential, const std::string& stringToSign);
    // RFC 1123 ("Sun, 06 Nov 1994 08:49:37 GMT"), and back (nullopt when malformed).
    static std::string httpDate(double secondsSince1970);
    static std::optional<double> parseHttpDate(const std::string& text);

private:
    ObsClient(std::string scheme, std::string host, ObsCredential credential, std::string putBaseUrl)
        : scheme_(std::move(scheme)), host_(std::move(host)), credential_(std::move(credential)),
          putBaseUrl_(std::move(putBaseUrl)) {}

    std::string scheme_;
    std::string host_;
    ObsCredential credential_;
    std::string putBaseUrl_;
};

} // namespace platform
