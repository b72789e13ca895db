/*
 * Computes the Authorization value for an object-storage request from a key pair and a validity
 * period. Query items and headers are first brought into one canonical order and encoding, then
 * hashed together with the method and path, and the hash is signed with a key derived from the
 * secret and the period. The creator only reads its stored credential, so each result depends on
 * that credential and the arguments alone.
 */
#include "CosSignature.h"

#include "Hex.h"
#include "HmacSha1.h"
#include "Log.h"
#include "PercentEncoding.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include "TextUtf8.h"

namespace platform {

namespace {

std::string hmacSha1Hex(std::string_view key, std::string_view data) {
    return hexEncode(asStringView(hmacSha1(key, data)));
}

std::string sha1Hex(std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, EVP_sha1(), nullptr) != 1) {
        ZPLOG_ERROR("object storage signature: SHA-1 is unavailable");
        return {};
    }
    return hexEncode(std::string_view(reinterpret_cast<const char*>(out), length));
}

// The two forms come from the same sorted items, so the names listed match the order of the signed
// pairs.
struct Canonical {
    std::string list;
    std::string parameters;
};

// Encodes, then lower-cases the names, so the hex digits of escapes in a name become lower case
// too while those in a value stay upper case. For B = "x y" and a = "1" the list is "a;b" and the
// parameters are "a=1&b=x%20y".
Canonical canonicalize(const std::vector<std::pair<std::string, std::string>>& items) {
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(items.size());
    for (const auto& [name, value] : items)
        encoded.emplace_back(platform::asciiLowercase(PercentEncoding::encode(name)), PercentEncoding::encode(value));
    // Sorting must follow the encoding, since the order is that of the encoded names. Being
    // stable, it keeps items with equal names in the order given.
    std::stable_sort(encoded.begin(), encoded.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Canonical c;
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (i) {
            c.list += ';';
            c.parameters += '&';
        }
        c.list += encoded[i].first;
        c.parameters += encoded[i].first + "=" + encoded[i].second;
    }
    return c;
}

} // namespace

CosV5SignatureCreator::CosV5SignatureCreator(CosCredential credential)
    : credential_(std::move(credential)) {}

std::optional<CosSignature> CosV5SignatureCreator::signatureForRequest(const CosUrlRequest& request,
                                                                       int64_t startTime,
                                                                       int64_t endTime,
                                                                       CosError* error) const {
    if (!credential_.secretId || credential_.secretId->empty() || !credential_.secretKey ||
        credential_.secretKey->empty()) {
        if (error) *error = {CosError::kBadCredential, "the storage credential is incomplete"};
        return std::nullopt;
    }
    CosSignature s;
    s.secretId = *credential_.secretId;
    // A start of 1000 and an end of 1600 give "1000;1600". The same string is used for the signing
    // key, the string to sign and both time fields of the result, which have to agree.
    s.keyTime = std::to_string(startTime) + ";" + std::to_string(endTime);
    // The key for the final HMAC is this hex text itself, not the raw digest bytes.
    const std::string signKey = hmacSha1Hex(*credential_.secretKey, s.keyTime);
    const Canonical query = canonicalize(request.queryItems);
    const Canonical headers = canonicalize(request.headers);
    s.headerList = headers.list;
    s.urlParamList = query.list;
    // Query parameters come before headers, and an empty set still leaves its line break: a GET of
    // "/a" with neither gives "get\n/a\n\n\n". The path goes in as given, without encoding.
    const std::string httpString = platform::asciiLowercase(request.method) + "\n" + request.path + "\n" +
                                   query.parameters + "\n" + headers.parameters + "\n";
    const std::string stringToSign = "sha1\n" + s.keyTime + "\n" + sha1Hex(httpString) + "\n";
    s.signature = hmacSha1Hex(signKey, stringToSign);
    if (signKey.empty() || s.signature.empty()) {
        if (error) *error = {CosError::kBadCredential, "the signature could not be computed"};
        return std::nullopt;
    }
    s.authorization = "q-sign-algorithm=sha1&q-ak=" + s.secretId + "&q-sign-time=" + s.keyTime +
                      "&q-key-time=" + s.keyTime + "&q-header-list=" + s.headerList +
                      "&q-url-param-list=" + s.urlParamList + "&q-signature=" + s.signature;
    return s;
}

} // namespace platform
