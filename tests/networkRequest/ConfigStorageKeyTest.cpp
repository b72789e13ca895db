// The storage credential: unwrapping it with the build's storage-key public
// key, signing object-storage requests with it, and keeping it (and the FTP
// credentials) out of logs and defaults files.

#include "ApiTestSupport.h"
#include "Base64.h"
#include "ConferenceComponent.h"
#include "CosServices.h"
#include "FileSystem.h"
#include "Log.h"
#include "QV_AppVersionUpdate.h"

#include <gtest/gtest.h>

#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rsa.h>

#include <filesystem>

using nlohmann::json;

namespace {

// Lets a unique_ptr own the context, so the early return in privateBlock() frees it as well.
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

// The digits must be lower case: the hex text of one HMAC serves as the key of the next, so a
// change of case would change the final signature.
std::string hex(const unsigned char* data, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Returns 40 hex characters, not the 20 raw bytes, because the version 5 signing scheme uses the
// hex text of the first HMAC as the key for the second.
std::string hmacSha1Hex(const std::string& key, const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length);
    return hex(out, length);
}

std::string sha1Hex(const std::string& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, EVP_sha1(), nullptr);
    return hex(out, length);
}

// The server's side: a key pair, and credentials wrapped block by block
// with the private key (PKCS #1 type-1 padding over raw data).
class ConfigStorageKeyTest : public ApiTest {
protected:
    static void SetUpTestSuite() {
        // One pair serves the whole suite. Its 1024 bits make each block 128 bytes long, and both
        // wrap() and the broken 128-byte blocks in the tests rely on that size; change them
        // together.
        keyPair_ = EVP_RSA_gen(1024);
        ASSERT_NE(keyPair_, nullptr);
        OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(keyPair_, EVP_PKEY_PUBLIC_KEY, "PEM",
                                                              "SubjectPublicKeyInfo", nullptr);
        // Passing a null pointer makes the encoder allocate the buffer, which then belongs to the
        // caller and is released with OPENSSL_free. The PEM text has no terminating zero, so it is
        // copied by length.
        unsigned char* data = nullptr;
        size_t length = 0;
        ASSERT_TRUE(ctx && OSSL_ENCODER_to_data(ctx, &data, &length) == 1);
        publicPem_.assign(reinterpret_cast<char*>(data), length);
        OPENSSL_free(data);
        OSSL_ENCODER_CTX_free(ctx);
    }
    static void TearDownTestSuite() {
        EVP_PKEY_free(keyPair_);
        keyPair_ = nullptr;
    }

    void SetUp() override {
        ApiTest::SetUp();
        // Set again for each test, since one of them puts an unusable key in its place. The base
        // SetUp() runs first.
        BuildSettings::shared().set("storageKeyPublicKey", publicPem_);
        platform::setLogCapture(true);
    }

    // No digest is set on the context, so OpenSSL pads the given bytes as they are instead of
    // wrapping a hash. That lets the public key recover the data itself. A failure is recorded and
    // the test goes on.
    static std::string privateBlock(std::string_view data) {
        std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, keyPair_, nullptr));
        size_t length = 0;
        auto in = reinterpret_cast<const unsigned char*>(data.data());
        // The last call in this condition has no output buffer and only asks how much room is
        // needed; the second EVP_PKEY_sign below writes the block and sets the actual length.
        if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_sign(ctx.get(), nullptr, &length, in, data.size()) != 1) {
            ADD_FAILURE() << "cannot set up the private-key operation";
            return {};
        }
        std::string block(length, '\0');
        if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(block.data()), &length, in, data.size()) != 1)
            ADD_FAILURE() << "private-key operation failed";
        block.resize(length);
        return block;
    }

    // Base64 of the blocks; `lineLength` > 0 breaks the text into lines.
    static std::string wrap(const std::string& secret, size_t lineLength = 0) {
        // PKCS #1 padding takes at least 11 of the 128 bytes, leaving 117 for data. A secret of
        // 200 characters is therefore cut into 117 and 83 and becomes two blocks, 256 bytes before
        // Base64.
        constexpr size_t kMaxData = 128 - 11;
        std::string blocks;
        for (size_t at = 0; at < secret.size(); at += kMaxData)
            blocks += privateBlock(std::string_view(secret).substr(at, kMaxData));
        std::string text = platform::base64Encode(blocks);
        if (lineLength == 0) return text;
        std::string lined;
        for (size_t at = 0; at < text.size(); at += lineLength) lined += text.substr(at, lineLength) + "\r\n";
        return lined;
    }

    // A null argument leaves that key out of the reply altogether. Once the reply is applied,
    // CosServices::shared() signs with this record's credentials, so the caller should hold on to
    // the returned pointer while it asks for signatures.
    std::shared_ptr<QV_VersionManageTool> recordWithKeys(const json& keyId, const json& secretKey) {
        auto r = std::make_shared<QV_VersionManageTool>();
        json reply = {{"isOpenOSStatus", 1}, {"osType", 2}, {"osAppId", "1250000000"}, {"location", "ap-beijing"}};
        if (!keyId.is_null()) reply["accessKeyId"] = keyId;
        if (!secretKey.is_null()) reply["accessSecretKey"] = secretKey;
        r->getDataWithDict(reply);
        return r;
    }

    // Used both for the signature asked for and for the one computed to compare with it; the two
    // agree only if they cover the same method, path and headers.
    static platform::CosUrlRequest uploadRequest() {
        return {"PUT",
                "/avatar/12.jpg",
                {{"Host", "media-1250000000.cos.ap-beijing.example.test"}, {"Content-Type", "image/jpeg"}},
                {}};
    }

    struct Outcome {
        // Counted so that a completion that never runs, or runs twice, is noticed as well as a
        // wrong result.
        int calls = 0;
        std::optional<platform::CosSignature> signature;
        std::optional<platform::CosError> error;
    };
    // The returned function holds a reference to `o`, so the Outcome must outlive every call of
    // the completion.
    static platform::CosSignatureCompletion recordInto(Outcome& o) {
        return [&o](const std::optional<platform::CosSignature>& s, const std::optional<platform::CosError>& e) {
            ++o.calls;
            o.signature = s;
            o.error = e;
        };
    }

    static inline EVP_PKEY* keyPair_ = nullptr;
    static inline std::string publicPem_;
};

} // namespace

TEST_F(ConfigStorageKeyTest, UnwrapsCredentialsOfOneOrMoreBlocks) {
    const std::string longAscii(200, 'k');
    std::string longUtf8;
    // Each round adds 10 bytes (3 + 3 + 4). The cut after 117 bytes falls one byte into the
    // twelfth emoji, so the text is right only if the blocks are joined as bytes before being read
    // as characters.
    for (int i = 0; i < 20; ++i) longUtf8 += "密钥🙂";
    struct Case {
        const char* name;
        std::string secret;
        size_t lineLength;
    };
    // 117 and 118 bytes sit on either side of the block limit: the first just fits, the second
    // needs another block for its last byte.
    const Case cases[] = {
        {"short", "AKIDz8krbsJ5yKBZQpn74WFkmLPx3EXAMPLE", 0},
        {"exactly one block of data", std::string(117, 'a'), 0},
        {"one byte into the second block", std::string(118, 'b'), 0},
        {"two blocks", longAscii, 0},
        {"two blocks, broken into lines", longAscii, 64},
        {"UTF-8 over three blocks", longUtf8, 76},
    };
    for (const auto& c : cases) {
        const auto wrapped = wrap(c.secret, c.lineLength);
        EXPECT_EQ(QV_VersionManageTool::unwrapStorageCredential(wrapped), c.secret) << c.name;
    }
    // Stray characters between base64 characters are skipped.
    std::string noisy;
    // A "*" follows each character except the closing "=", which pads the 128-byte block to full
    // Base64 groups.
    for (char ch : wrap("noisy-secret-value")) (noisy += ch) += ch == '=' ? "" : "*";
    EXPECT_EQ(QV_VersionManageTool::unwrapStorageCredential(noisy), "noisy-secret-value");
    EXPECT_EQ(QV_VersionManageTool::unwrapStorageCredential(""), "");
}

TEST_F(ConfigStorageKeyTest, CredentialsThatDoNotUnwrapGiveNothing) {
    // As a number, 128 bytes of 0xff are larger than a 1024-bit modulus can be, so the RSA
    // operation refuses the block whatever the key pair is.
    const std::string tooLarge = platform::base64Encode(std::string(128, '\xff'));
    EXPECT_EQ(QV_VersionManageTool::unwrapStorageCredential(tooLarge), std::nullopt);
    // One bad block spoils the whole credential: the readable "first" must not come back as a
    // shortened secret.
    const std::string oneGoodOneBad = platform::base64Encode(privateBlock("first") + std::string(128, '\xff'));
    EXPECT_EQ(QV_VersionManageTool::unwrapStorageCredential(oneGoodOneBad), std::nullopt);

    const auto wrapped = wrap("secret-for-another-key");
    // The text is wrapped correctly and only the key is wrong. The setting is changed after
    // wrapping, which uses the private key and does not need it.
    BuildSettings::shared().set("storageKeyPublicKey", "not a key");
    EXPECT_EQ(QV_VersionManageTool::unwrapStorageCredential(wrapped), std::nullopt);
}

// Builds the expected signature step by step with OpenSSL, independently of the creator under
// test, so that a mistake in sorting, encoding or key derivation shows as a difference.
TEST_F(ConfigStorageKeyTest, VersionFiveSignature) {
    const platform::CosUrlRequest request{
        "PUT",
        "/exampleobject",
        {{"Host", "bucket-1250000000.cos.ap-beijing.example.test"}, {"Content-Type", "image/jpeg"}, {"x-cos-acl", "private"}},
        {{"prefix", "a b"}, {"acl", ""}}};
    const std::string secretKey = "BQVER16l1b9kFNSQOitCOgVbedMXGSyi";
    const auto signature = platform::CosV5SignatureCreator({"AKIDexample", secretKey})
                               .signatureForRequest(request, 1557989151, 1557996351);
    ASSERT_TRUE(signature.has_value());

    const std::string keyTime = "1557989151;1557996351";
    // The parameters are given as prefix, acl but signed sorted by name, and one without a value
    // keeps its "=". The method and header names become lower case, and values are
    // percent-encoded: the space turns into %20 and the slash of the content type into %2F.
    const std::string httpString =
        "put\n/exampleobject\nacl=&prefix=a%20b\n"
        "content-type=image%2Fjpeg&host=bucket-1250000000.cos.ap-beijing.example.test&x-cos-acl=private\n";
    const std::string stringToSign = "sha1\n" + keyTime + "\n" + sha1Hex(httpString) + "\n";
    // The inner HMAC ties the secret to the time range and gives the signing key; the outer one
    // signs the text with that key. A signature therefore fits only this one range.
    const std::string expected = hmacSha1Hex(hmacSha1Hex(secretKey, keyTime), stringToSign);
    EXPECT_EQ(signature->signature, expected);
    EXPECT_EQ(signature->authorization,
              "q-sign-algorithm=sha1&q-ak=AKIDexample&q-sign-time=" + keyTime + "&q-key-time=" + keyTime +
                  "&q-header-list=content-type;host;x-cos-acl&q-url-param-list=acl;prefix&q-signature=" + expected);

    platform::CosError error;
    // Without a secret there is no signature, and the reason arrives through the optional last
    // argument, which the first call above leaves out.
    EXPECT_FALSE(platform::CosV5SignatureCreator({"AKIDexample", std::nullopt})
                     .signatureForRequest(request, 1, 2, &error));
    EXPECT_EQ(error.code, platform::CosError::kBadCredential);
}

TEST_F(ConfigStorageKeyTest, TheRecordSignsRequestsOfTheRegisteredClient) {
    const std::string keyId = "AKIDz8krbsJ5yKBZQpn74WFkmLPx3EXAMPLE";
    // 150 characters exceed the 117 of a single block, so the full path from reply to signature
    // also covers a secret that has to be joined from two parts.
    const std::string secretKey(150, 's');
    auto r = recordWithKeys(wrap(keyId), wrap(secretKey, 64));

    Outcome outcome;
    platform::CosServices::shared().requestSignature({"1250000000", "media", "avatar/12.jpg"},
                                                     {"PutObject", "media", "ap-beijing"}, uploadRequest(),
                                                     recordInto(outcome));
    // No run loop turns between the request and this line, so the completion has to be called
    // before requestSignature() returns.
    ASSERT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.signature.has_value());
    EXPECT_FALSE(outcome.error.has_value());
    // The record signs from the current whole second for 600 seconds. The comparison holds only
    // when the request and this line read the same second.
    const auto start = static_cast<int64_t>(platform::wallNow());
    const auto expected = platform::CosV5SignatureCreator({keyId, secretKey})
                              .signatureForRequest(uploadRequest(), start, start + 600);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(outcome.signature->authorization, expected->authorization);
    EXPECT_EQ(outcome.signature->authorization.find(secretKey), std::string::npos);
}

// A missing or null key ID and the texts "NULL", "<null>" and "(null)" all count as having no key
// ID. One that is present but cannot be unwrapped gets a different code, so the two causes stay
// distinguishable.
TEST_F(ConfigStorageKeyTest, BlankOrBrokenKeyIdsReportAnError) {
    struct Case {
        const char* name;
        json keyId; // null json with `absent`: the key is left out
        bool absent;
        int code;
    };
    const Case cases[] = {
        {"absent", nullptr, true, platform::CosError::kNoKeyId},
        {"null", nullptr, false, platform::CosError::kNoKeyId},
        {"NULL", "NULL", false, platform::CosError::kNoKeyId},
        {"<null>", "<null>", false, platform::CosError::kNoKeyId},
        {"(null)", "(null)", false, platform::CosError::kNoKeyId},
        {"empty", "", false, platform::CosError::kNoKeyId},
        {"does not unwrap", platform::base64Encode(std::string(128, '\xff')), false,
         platform::CosError::kBadCredential},
    };
    for (const auto& c : cases) {
        auto r = std::make_shared<QV_VersionManageTool>();
        // The secret key is good in each row, so the error can only come from the key ID. The
        // record is asked directly, without going through CosServices.
        json reply = {{"accessSecretKey", wrap("secret-key-value")}};
        if (!c.absent) reply["accessKeyId"] = c.keyId;
        r->getDataWithDict(reply);
        Outcome outcome;
        r->signatureWithFields({}, {}, uploadRequest(), recordInto(outcome));
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_FALSE(outcome.signature.has_value()) << c.name;
        ASSERT_TRUE(outcome.error.has_value()) << c.name;
        EXPECT_EQ(outcome.error->code, c.code) << c.name;
    }
}

TEST_F(ConfigStorageKeyTest, CredentialsNeverReachLogsOrDefaults) {
    const std::string keyId = "AKIDsecretKeyIdValue42";
    const std::string secretKey = "secretKeyValueThatMustStayHidden";
    const std::string wrappedId = wrap(keyId);
    const std::string wrappedKey = wrap(secretKey);
    // Besides the secrets, the reply carries ordinary values that do get stored, such as the
    // addresses and a notice text. Without them the search through the files would have little to
    // look at.
    const json reply = {{"apiUrl", "http://api.test:8092/config"},
                        {"ftpHost", "ftp.example.test"},
                        {"ftpUsername", "ftp-account-name"},
                        {"ftpPassword", "ftp-password-value"},
                        {"isOpenOSStatus", 1},
                        {"osType", "2"},
                        {"accessKeyId", wrappedId},
                        {"accessSecretKey", wrappedKey},
                        {"uploadUrl", "http://up.test/"},
                        {"downloadAvatarUrl", "http://avatar.test/"},
                        {"ios", {{"message", "Welcome"}}}};
    auto config = server().config;
    config->didReceive(reply);
    config->setLastLoginType(1);
    Outcome outcome;
    // Signing makes the record unwrap the credentials, so the plain values have been in use before
    // the log lines below print them.
    platform::CosServices::shared().requestSignature({}, {}, uploadRequest(), recordInto(outcome));
    ASSERT_TRUE(outcome.signature.has_value());

    // Whatever someone logs around them is masked.
    ZPLOG_INFO("reply {}", reply.dump());
    ZPLOG_INFO("credential {} {} ftp {} {}", keyId, secretKey, config->ftpUsername, config->ftpPassword);
    // Has to come before capturedLog(), so that messages still waiting are part of the text
    // searched.
    platform::logger().flush();

    const std::string secrets[] = {keyId, secretKey, wrappedId, wrappedKey, "ftp-account-name", "ftp-password-value"};
    const std::string log = platform::capturedLog();
    // The FTP host is not secret and must appear. With an empty log the searches below would pass
    // without proving anything.
    ASSERT_NE(log.find("ftp.example.test"), std::string::npos) << "the log was captured";
    for (const auto& s : secrets) EXPECT_EQ(log.find(s), std::string::npos) << "log holds " << s;

    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const auto bytes = platform::FileSystem::readFile(entry.path().string()).value_or("");
        for (const auto& s : secrets)
            EXPECT_EQ(bytes.find(s), std::string::npos) << entry.path() << " holds " << s;
    }
    // Guards the file search in the same way: if nothing had been written, finding no secret would
    // mean nothing.
    EXPECT_GE(files, 3) << "standard defaults, shared defaults and the notice file were written";
}
