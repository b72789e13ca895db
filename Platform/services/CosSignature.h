#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The key pair an object-storage request is signed with. Either half may be
// missing (a credential that could not be read); signing then fails.
struct CosCredential {
    std::optional<std::string> secretId;
    std::optional<std::string> secretKey;
};

// The HTTP request to sign, as it will be sent.
struct CosUrlRequest {
    // "PUT", "GET", ... (any case).
    std::string method;
    // The request path, decoded, starting with "/" ("/avatar/12.jpg").
    std::string path;
    // Header fields and query items, decoded. Every one given is signed.
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> queryItems;
};

// A computed request signature: `authorization` is the value of the
// request's "Authorization" header; the other fields are what it is made of.
struct CosSignature {
    std::string authorization;
    std::string secretId;
    std::string keyTime;
    std::string headerList;
    std::string urlParamList;
    std::string signature;
};

// Why a signature could not be made.
struct CosError {
    enum Code {
        kNoKeyId = 1,         // the storage key id is blank
        kBadCredential = 2,   // the credential is incomplete
        kNoSignatureProvider = 3,
        kNotRegistered = 4,
    };
    int code = 0;
    std::string message;
};

// The object store's version-5 request signature (HMAC-SHA1):
//
//   KeyTime       = "<start>;<end>"                    (whole seconds since 1970)
//   SignKey       = hex(HMAC-SHA1(secretKey, KeyTime))
//   for the headers and for the query items, each:
//     key         = lower-case(encode(name)), value = encode(value), where
//                   encode() percent-encodes all but A-Z a-z 0-9 - . _ ~
//                   with upper-case hex
//     List        = the keys sorted, joined with ";"
//     Parameters  = "key=value" sorted by key, joined with "&"
//   HttpString    = lower-case(method) "\n" path "\n" QueryParameters "\n"
//                   HeaderParameters "\n"
//   StringToSign  = "sha1\n" KeyTime "\n" hex(SHA1(HttpString)) "\n"
//   Signature     = hex(HMAC-SHA1(SignKey, StringToSign))
//   Authorization = "q-sign-algorithm=sha1&q-ak=<secretId>&q-sign-time=<KeyTime>"
//                   "&q-key-time=<KeyTime>&q-header-list=<HeaderList>"
//                   "&q-url-param-list=<QueryList>&q-signature=<Signature>"
//
// Hex is lower case throughout. The secret key never appears in the result.
class CosV5SignatureCreator {
public:
    explicit CosV5SignatureCreator(CosCredential credential);

    // The signature of `request`, valid from `startTime` to `endTime`; an
    // error when the credential lacks its id or key.
    std::optional<CosSignature> signatureForRequest(const CosUrlRequest& request, int64_t startTime,
                                                    int64_t endTime, CosError* error = nullptr) const;

    // How long a signature made by the signers of this app stays valid.
    static constexpr int64_t kDefaultValiditySeconds = 600;

private:
    CosCredential credential_;
};

} // namespace platform
