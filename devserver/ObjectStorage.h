#pragma once

// The object-storage stand-in's key pair: a key id and secret made when the
// server starts, handed to clients in the configuration reply wrapped with
// the storage-key private key (devserver/keys), and the check of a request
// signed with them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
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

    // Why a PUT signed as platform::ObsClient signs is refused, or nullopt
    // when its "Authorization" ("OBS <id>:<signature>") names this key id,
    // signs the request's "Content-MD5" (which matches `body`), type, date
    // and "x-obs-" headers for `bucket` and `key`, and its "Date" lies
    // within the allowed skew of `now`.
    std::optional<std::string> obsRefusal(const std::string& authorization, const std::string& method,
                                          const std::string& bucket, const std::string& key,
                                          const std::map<std::string, std::string>& headers, const std::string& body,
                                          double now) const;

    // `text` wrapped as clients unwrap it: PKCS #1 type-1 blocks of the
    // private key, base64. Empty when the key does not read.
    static std::string wrap(const std::string& text);
    // The same with the private key of that PEM text.
    static std::string wrapWith(const std::string& text, const std::string& privateKeyPem);

private:
    std::string keyId_;
    std::string secret_;
    std::string wrappedKeyId_;
    std::string wrappedSecret_;
};

// One thumbnail an upload asks for in its "Pic-Operations" header:
//     {"is_pic_info": 0, "rules": [{"fileid": "t_a.jpg",
//                                   "rule": "imageMogr2/thumbnail/200x200"}]}
// A "fileid" starting with "/" is a key of the bucket, any other is put
// next to the uploaded object. The thumbnail fits in `width` x `height`
// (either 0: no bound that way).
struct PictureOperation {
    std::string key;
    int width = 0;
    int height = 0;
};

// The thumbnails the header asks for the object at `key`, or why the header
// is refused (not JSON, no rules, a rule other than a thumbnail, a bad
// size or file id).
std::variant<std::vector<PictureOperation>, std::string> pictureOperations(const std::string& header,
                                                                           const std::string& key);

// The reply of an upload with picture operations: the object, and each
// thumbnail made (its key and size in bytes) with its address.
std::string uploadResultXml(const std::string& storageUrl, const std::string& key,
                            const std::vector<std::pair<std::string, std::size_t>>& made);

} // namespace devserver
