/*
 * Makes a key pair for object storage and checks requests signed with it. The key id and secret
 * are drawn at random on construction and wrapped at once with an RSA private key read from a
 * file, so clients can be given them in wrapped form. The two refusal checks rebuild the signature
 * from the request's own parts and the stored secret, then compare it with the one sent; they
 * answer with a reason or with nothing. The remaining functions turn an upload's picture header
 * into thumbnail targets and report what was made as XML.
 */
#include "ObjectStorage.h"

#include "Base64.h"
#include "CosSignature.h"
#include "Md5.h"
#include "ObsServices.h"
#include "FileSystem.h"
#include "Log.h"
#include "Model.h"
#include "TextUtf8.h"

#include <nlohmann/json.hpp>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <charconv>
#include <cmath>
#include <memory>

namespace devserver {

namespace {

// One deleter serves three OpenSSL handle types: overload resolution picks the matching free
// function from the pointer type, and unique_ptr skips the call for null.
struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};

std::unique_ptr<EVP_PKEY, PkeyDeleter> privateKeyOf(const std::string& pem) {
    // The BIO reads straight from the bytes of `pem` without copying them, so `pem` has to outlive
    // it, which holds as both end with this call.
    std::unique_ptr<BIO, PkeyDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // Null comes back both when the BIO cannot be made and when the text holds no readable private
    // key; the caller tests for it.
    return std::unique_ptr<EVP_PKEY, PkeyDeleter>(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                                                      : nullptr);
}

std::optional<std::string> privateKeyPem() {
    // The file is read on each call, so constructing the key pair reads it twice, once for each
    // wrapped field.
    auto pem = platform::FileSystem::readFile(ZPCHAT_DEVSERVER_STORAGE_KEY);
    if (!pem) ZPLOG_ERROR("devserver: the storage key {} cannot be read", ZPCHAT_DEVSERVER_STORAGE_KEY);
    return pem;
}

// The fields of "a=b&c=d".
std::map<std::string, std::string> fieldsOf(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // With "a=b&c=d" (7 characters) the first item ends at 3 and the next starts at 4; the second
    // ends at 7, and start becomes 8, which stops the loop. The min turns "not found" into the
    // text's end, so the last item needs no closing '&'.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('&', start), text.size());
        const std::string item = text.substr(start, end - start);
        const auto eq = item.find('=');
        // The split is at the first '=', so a value may hold further ones. An item without '=' is
        // dropped, and a repeated name keeps its last value.
        if (eq != std::string::npos) fields[item.substr(0, eq)] = item.substr(eq + 1);
        start = end + 1;
    }
    return fields;
}

std::vector<std::string> namesOf(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // An empty list has to give no names; without the first test it would give one empty name.
    // Empty entries inside a list are kept, so "a;;b" gives three names.
    while (!list.empty() && start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::optional<int64_t> wholeNumber(const std::string& text) {
    // Eighteen digits stay below the 19-digit maximum of int64_t, so stoll cannot overflow and
    // throw. The digit test also refuses the signs and leading spaces that stoll would accept.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// A thumbnail side: empty is no bound (0), else 1 to 10000.
std::optional<int> sideOf(std::string_view text) {
    if (text.empty()) return 0;
    int side = 0;
    // from_chars stops at the first character that is no digit, so the end pointer must be checked
    // too: "200" passes, "200a" does not. A written "0" is refused by the range, although an empty
    // side yields 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
    if (error != std::errc() || end != text.data() + text.size() || side < 1 || side > 10000) return std::nullopt;
    return side;
}

} // namespace

std::variant<std::vector<PictureOperation>, std::string> pictureOperations(const std::string& header,
                                                                           const std::string& key) {
    // With exceptions turned off, malformed text parses to a discarded value, which is no object
    // and so falls into the refusal below.
    const auto json = nlohmann::json::parse(header, nullptr, false);
    if (!json.is_object() || !json.contains("rules") || !json["rules"].is_array() || json["rules"].empty())
        return std::string("The picture operations name no rules");
    const auto slash = key.find_last_of('/');
    // The folder keeps its closing slash: "a/b/c.jpg" gives "a/b/", and a key without a slash
    // gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
    constexpr std::string_view kThumbnail = "imageMogr2/thumbnail/";
    std::vector<PictureOperation> operations;
    // The first bad rule refuses the whole header, so a caller gets either each thumbnail asked
    // for or none.
    for (const auto& rule : json["rules"]) {
        if (!rule.is_object() || !rule.contains("fileid") || !rule["fileid"].is_string() || !rule.contains("rule") ||
            !rule["rule"].is_string())
            return std::string("A picture rule lacks its file id or rule");
        const std::string fileId = rule["fileid"].get<std::string>();
        const std::string text = rule["rule"].get<std::string>();
        if (text.rfind(kThumbnail, 0) != 0) return "The picture rule is not supported: " + text;
        const std::string size = text.substr(kThumbnail.size());
        const auto x = size.find('x');
        // "200x300" gives 200 and 300, "200x" gives 200 and no bound on the height. A lone "x"
        // bounds nothing and is refused, as is "200" without an "x"; in "1x2x3" the second side
        // reads "2x3" and fails.
        const auto width = x == std::string::npos ? std::nullopt : sideOf(std::string_view(size).substr(0, x));
        const auto height = x == std::string::npos ? std::nullopt : sideOf(std::string_view(size).substr(x + 1));
        if (!width || !height || (*width == 0 && *height == 0)) return "The thumbnail size is malformed: " + size;
        // For the object "a/b.jpg", "t.jpg" becomes "a/t.jpg" while "/t.jpg" becomes "t.jpg".
        const std::string target = fileId.rfind('/', 0) == 0 ? fileId.substr(1) : folder + fileId;
        // A thumbnail must not take the key of the object it is made from, and an empty file id
        // would name just the folder.
        if (fileId.empty() || target == key) return std::string("The thumbnail's file id is not allowed");
        operations.push_back({target, *width, *height});
    }
    return operations;
}

std::string uploadResultXml(const std::string& storageUrl, const std::string& key,
                            const std::vector<std::pair<std::string, std::size_t>>& made) {
    // Keys and addresses are escaped because a key may hold characters such as '&' that would
    // break the XML. With nothing made, ProcessResults stays an empty element.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UploadResult><OriginalInfo><Key>" +
                      platform::xmlEscaped(key) + "</Key><Location>" + platform::xmlEscaped(storageUrl + "/" + key) +
                      "</Location></OriginalInfo><ProcessResults>";
    for (const auto& [thumbnail, size] : made)
        xml += "<Object><Key>" + platform::xmlEscaped(thumbnail) + "</Key><Location>" + platform::xmlEscaped(storageUrl + "/" + thumbnail) +
               "</Location><Format>jpg</Format><Size>" + std::to_string(size) + "</Size></Object>";
    return xml + "</ProcessResults></UploadResult>\n";
}

// Members are initialised in the order the class declares them, so keyId_ and secret_ must stay
// declared ahead of the wrapped fields that are computed from them.
ObjectStorageKeys::ObjectStorageKeys()
    : keyId_("AKID" + model::randomHex(16)), secret_(model::randomHex(20)),
      wrappedKeyId_(wrap(keyId_)), wrappedSecret_(wrap(secret_)) {}

std::string ObjectStorageKeys::wrap(const std::string& text) {
    const auto pem = privateKeyPem();
    return pem ? wrapWith(text, *pem) : std::string();
}

std::string ObjectStorageKeys::wrapWith(const std::string& text, const std::string& privateKeyPem) {
    const auto key = privateKeyOf(privateKeyPem);
    if (!key) {
        ZPLOG_ERROR("devserver: the storage key is not a private key");
        return {};
    }
    // PKCS #1 v1.5 padding takes at least 11 bytes of each block. A 2048-bit key has 256-byte
    // blocks and leaves 245 for data, so a 300-byte text is cut into 245 and 55 bytes and wraps to
    // 512 bytes before base64.
    const std::size_t maxData = static_cast<std::size_t>(EVP_PKEY_get_size(key.get())) - 11;
    std::string blocks;
    for (std::size_t at = 0; at < text.size(); at += maxData) {
        const std::string_view data = std::string_view(text).substr(at, maxData);
        std::unique_ptr<EVP_PKEY_CTX, PkeyDeleter> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
        std::size_t length = 0;
        const auto in = reinterpret_cast<const unsigned char*>(data.data());
        // No digest is set on the context, so the padded data itself goes through the private key
        // and the public key can recover it. The sign call with a null output just asks for the
        // room needed.
        if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_sign(ctx.get(), nullptr, &length, in, data.size()) != 1) {
            ZPLOG_ERROR("devserver: the storage key cannot wrap a credential");
            return {};
        }
        std::string block(length, '\0');
        if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(block.data()), &length, in, data.size()) != 1) {
            ZPLOG_ERROR("devserver: the storage key cannot wrap a credential");
            return {};
        }
        // The second sign call stores the number of bytes it really wrote, and the block is cut to
        // that before it is appended.
        block.resize(length);
        blocks += block;
    }
    return platform::base64Encode(blocks);
}

std::optional<std::string> ObjectStorageKeys::refusal(const std::string& authorization, const std::string& method,
                                                      const std::string& path,
                                                      const std::map<std::string, std::string>& headers,
                                                      const std::vector<std::pair<std::string, std::string>>& queryItems,
                                                      double now) const {
    if (authorization.empty()) return "The request is not signed";
    // The map is not const because operator[] adds an empty value for a missing name; a missing
    // field therefore fails the comparisons below like a wrong one.
    auto fields = fieldsOf(authorization);
    if (fields["q-sign-algorithm"] != "sha1") return "The signature algorithm is not sha1";
    if (fields["q-ak"] != keyId_) return "The key id is not known";
    const std::string keyTime = fields["q-key-time"];
    const auto semicolon = keyTime.find(';');
    // "100;200" gives 100 and 200. Without a semicolon the whole text is read as the start, but
    // the end stays empty and the request is refused.
    const auto start = wholeNumber(keyTime.substr(0, semicolon));
    const auto end = semicolon == std::string::npos ? std::nullopt : wholeNumber(keyTime.substr(semicolon + 1));
    // Both times must be the same text, since a single start and end go into the rebuilt
    // signature.
    if (!start || !end || fields["q-sign-time"] != keyTime) return "The signature time is malformed";
    // A minute of leeway for a signer whose clock runs ahead.
    if (now + 60 < static_cast<double>(*start)) return "The signature is not valid yet";
    // The end second itself still counts: a key time of "1000;1600" is accepted from 940 to 1600.
    if (now > static_cast<double>(*end)) return "The signature has expired";

    platform::CosUrlRequest request;
    request.method = method;
    request.path = path;
    // The rebuilt request holds just the headers that the signer listed, because the signature was
    // computed over those.
    for (const auto& name : namesOf(fields["q-header-list"])) {
        const auto it = headers.find(name);
        if (it == headers.end()) return "A signed header is missing: " + name;
        request.headers.emplace_back(name, it->second);
    }
    for (const auto& name : namesOf(fields["q-url-param-list"])) {
        // Query names arrive in the sender's own case and are lowered for the comparison, so the
        // list is expected to hold lower-case names. The first match supplies the value.
        const auto it = std::find_if(queryItems.begin(), queryItems.end(),
                                     [&](const auto& item) { return platform::asciiLowercase(item.first) == name; });
        if (it == queryItems.end()) return "A signed query item is missing: " + name;
        request.queryItems.emplace_back(name, it->second);
    }
    // The secret never travels in the request: the check signs the same parts again and compares.
    // A creator that returns nothing counts as a mismatch.
    const auto expected = platform::CosV5SignatureCreator({keyId_, secret_}).signatureForRequest(request, *start, *end);
    if (!expected || expected->signature != fields["q-signature"]) return "The signature does not match";
    // The creator also returns its own name lists, and the ones sent must equal them as text, even
    // when the signature matches.
    if (expected->headerList != fields["q-header-list"] || expected->urlParamList != fields["q-url-param-list"])
        return "The signed lists are not in order";
    return std::nullopt;
}

std::optional<std::string> ObjectStorageKeys::obsRefusal(const std::string& authorization, const std::string& method,
                                                         const std::string& bucket, const std::string& key,
                                                         const std::map<std::string, std::string>& headers,
                                                         const std::string& body, double now) const {
    const auto colon = authorization.find(':');
    if (authorization.rfind("OBS ", 0) != 0 || colon == std::string::npos) return "The request is not signed";
    // The id lies between the 4 characters of "OBS " and the colon: in "OBS ab:xyz" the colon is
    // at 6, so 2 characters are taken.
    if (authorization.substr(4, colon - 4) != keyId_) return "The key id is not known";
    // An absent header reads as empty text, so a request without a type or MD5 is signed with
    // those parts empty.
    auto header = [&headers](const std::string& name) {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    };
    const std::string date = header("date");
    const auto dated = platform::ObsClient::parseHttpDate(date);
    if (!dated) return "The request's date is malformed";
    // The difference is taken without its sign, so a clock ahead is limited just as one behind.
    if (std::abs(now - *dated) > platform::ObsClient::kAllowedClockSkewSeconds)
        return "The request's date is too far from the store's time";
    const std::string md5 = header("content-md5");
    const platform::Bytes digest = platform::md5Raw(body);
    // The MD5 is compared only when the header is present. It is the base64 of the 16 raw digest
    // bytes, not of their hexadecimal form.
    if (!md5.empty() &&
        md5 != platform::base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size())))
        return "The body does not match its Content-MD5";
    std::vector<std::pair<std::string, std::string>> obsHeaders;
    for (const auto& [name, value] : headers)
        if (name.rfind("x-obs-", 0) == 0) obsHeaders.emplace_back(name, value);
    // The date goes in as the text received, not as the parsed time, because the signer signed
    // that text. The result is the full header value with its "OBS" prefix and key id, so one
    // comparison covers it all.
    const std::string expected = platform::ObsClient::authorization(
        {keyId_, secret_},
        platform::ObsClient::stringToSign(method, md5, header("content-type"), date, obsHeaders, bucket, key));
    if (expected != authorization) return "The signature does not match";
    return std::nullopt;
}

} // namespace devserver
