#pragma once

// The object-storage stand-in's key pair: a key id and secret made when the
// server starts, handed to clients in the configuration reply wrapped with
// the storage-key private key (devserver/keys), and the check of a request
// signed with them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

class ObjectStorageKeys {
public:
    // A fresh key id and secret; unwrappable only when the private key
    // file reads (a log line otherwise, and the wrapped fields stay empty).
    ObjectStorageKeys();

    const std::string& keyId() const { return keyId_; }
    const std::string& secret() const { return secret_; }
    const std::string& wrappedKeyId() const { return wrappedKeyId_; }
    const std::string& wrappedSecret() const { return wrappedSecret_; }

    // Why a signed request is refused, or nullopt when its "Authorization"
    // names this key id, is valid at `now` and signs `method`, the object's
    // path ("/<key>"), and the headers and query items it lists.
    // `headers` is keyed by lower-case name.
    std::optional<std::string> refusal(const std::string& authorization, const std::string& method,
                                       const std::string& path, const std::map<std::string, std::string>& headers,
                                       const std::vector<std::pair<std::string, std::string>>& queryItems,
                                       double now) const;

    // `text` wrapped as clients unwrap it: PKCS #1 type-1 blocks of the
    // private key, base64. Empty when the key does not read.
    static std::string wrap(const std::string& text);

private:
    std::string keyId_;
    std::string secret_;
    std::string wrappedKeyId_;
    std::string wrappedSecret_;
};

} // namespace devserver
