/*
 * Tests the public half of RSA against blocks made with the matching private key. The suite
 * generates one key pair, encodes its public key in two PEM forms, and the tests load these and
 * run rawPublicOperation on blocks from privateBlock. Results are compared with the expected
 * padding bytes or with modExp, a separate BIGNUM calculation. The operation returns the number as
 * minimal big-endian bytes, so leading zeros are absent from every expected value. Rejected input
 * must also leave OpenSSL's error queue empty.
 */
#include "RsaPublicKey.h"

#include "Base64.h"
#include "SecureRandom.h"

#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

using platform::asStringView;
using platform::Bytes;
using platform::RsaPublicKey;
using platform::toString;

struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct BnDeleter {
    void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnDeleter>;

// Returns the public key as PEM text, or an empty string if encoding fails. For an RSA key,
// "SubjectPublicKeyInfo" gives the general PUBLIC KEY form and "type-specific" the PKCS #1 form.
std::string encodePublicKey(EVP_PKEY* pkey, const char* structure) {
    OSSL_ENCODER_CTX* ctx =
        OSSL_ENCODER_CTX_new_for_pkey(pkey, EVP_PKEY_PUBLIC_KEY, "PEM", structure, nullptr);
    // A null pointer makes the encoder allocate the buffer itself. Both free calls below accept
    // null, so the failure path needs no branch of its own.
    unsigned char* data = nullptr;
    std::size_t length = 0;
    std::string pem;
    if (ctx && OSSL_ENCODER_to_data(ctx, &data, &length) == 1) {
        pem.assign(reinterpret_cast<char*>(data), length);
    }
    OPENSSL_free(data);
    OSSL_ENCODER_CTX_free(ctx);
    return pem;
}

// A 1024-bit key pair made once for the suite; the tests make their own
// blocks with the private half, as the server does.
class RsaPublicKeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keyPair_ = EVP_RSA_gen(1024);
        ASSERT_NE(keyPair_, nullptr);
        spkiPem_ = encodePublicKey(keyPair_, "SubjectPublicKeyInfo");
        pkcs1Pem_ = encodePublicKey(keyPair_, "type-specific");
    }
    static void TearDownTestSuite() {
        EVP_PKEY_free(keyPair_);
        keyPair_ = nullptr;
    }

    // Refers to the suite's static strings without copying them, so a Form must not be built from
    // a temporary string.
    struct Form {
        const char* name;
        const std::string& pem;
    };
    // Built on each call because the PEM strings are filled only in SetUpTestSuite, after static
    // initialisation.
    static std::vector<Form> forms() {
        return {{"PUBLIC KEY", spkiPem_}, {"RSA PUBLIC KEY", pkcs1Pem_}};
    }

    // The private-key operation with PKCS #1 type-1 padding over raw data
    // (no digest), i.e. what RSA_private_encrypt did.
    static std::string privateBlock(std::string_view data) {
        std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(
            EVP_PKEY_CTX_new_from_pkey(nullptr, keyPair_, nullptr));
        std::size_t length = 0;
        auto in = reinterpret_cast<const unsigned char*>(data.data());
        // With a null output pointer, EVP_PKEY_sign only reports the size the buffer needs.
        if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_sign(ctx.get(), nullptr, &length, in, data.size()) != 1) {
            ADD_FAILURE() << "cannot set up the private-key operation";
            return {};
        }
        std::string block(length, '\0');
        if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(block.data()), &length, in,
                          data.size()) != 1) {
            ADD_FAILURE() << "private-key operation failed on " << data.size() << " bytes";
            return {};
        }
        // The first call gave an upper bound; the second sets the length really written.
        block.resize(length);
        return block;
    }

    // Starting from null makes OpenSSL allocate a new BIGNUM, which the caller then owns through
    // the BnPtr.
    static BnPtr keyParameter(const char* name) {
        BIGNUM* bn = nullptr;
        EXPECT_EQ(EVP_PKEY_get_bn_param(keyPair_, name, &bn), 1) << name;
        return BnPtr(bn);
    }

    // block^e mod n computed independently with BIGNUM arithmetic, as
    // minimal big-endian bytes.
    static std::string modExp(std::string_view block) {
        BnPtr n = keyParameter(OSSL_PKEY_PARAM_RSA_N);
        BnPtr e = keyParameter(OSSL_PKEY_PARAM_RSA_E);
        BnPtr m(BN_bin2bn(reinterpret_cast<const unsigned char*>(block.data()),
                          static_cast<int>(block.size()), nullptr));
        BnPtr r(BN_new());
        BN_CTX* bnCtx = BN_CTX_new();
        EXPECT_EQ(BN_mod_exp(r.get(), m.get(), e.get(), n.get(), bnCtx), 1);
        BN_CTX_free(bnCtx);
        // BN_num_bytes leaves out leading zeros and is 0 for the number zero, which is the same
        // minimal form rawPublicOperation returns.
        std::string out(static_cast<std::size_t>(BN_num_bytes(r.get())), '\0');
        BN_bn2bin(r.get(), reinterpret_cast<unsigned char*>(out.data()));
        return out;
    }

    static std::string modulusBytes() {
        BnPtr n = keyParameter(OSSL_PKEY_PARAM_RSA_N);
        std::string out(static_cast<std::size_t>(BN_num_bytes(n.get())), '\0');
        BN_bn2bin(n.get(), reinterpret_cast<unsigned char*>(out.data()));
        return out;
    }

    // Throws because gtest's ASSERT macros work only in functions returning void; the exception
    // fails the calling test before it can use a missing key.
    static RsaPublicKey load(const std::string& pem) {
        auto key = RsaPublicKey::fromPem(pem);
        if (!key) throw std::runtime_error("key did not load");
        return *key;
    }

    static inline EVP_PKEY* keyPair_ = nullptr;
    static inline std::string spkiPem_;
    static inline std::string pkcs1Pem_;
};

TEST_F(RsaPublicKeyTest, LoadsBothPemForms) {
    // Confirms that the encoder really produced two different armours, or the loops over forms()
    // would test one form twice.
    EXPECT_NE(spkiPem_.find("-----BEGIN PUBLIC KEY-----"), std::string::npos);
    EXPECT_NE(pkcs1Pem_.find("-----BEGIN RSA PUBLIC KEY-----"), std::string::npos);
    for (const auto& form : forms()) {
        SCOPED_TRACE(form.name);
        auto key = RsaPublicKey::fromPem(form.pem);
        ASSERT_TRUE(key);
        // 1024 bits are 128 bytes.
        EXPECT_EQ(key->modulusSize(), 128u);
    }
}

TEST_F(RsaPublicKeyTest, RecoversTypeOnePaddedBlocksWithoutTheLeadingZero) {
    // 117 bytes is the most a 128-byte block can carry, as type-1 padding takes at least 11. The
    // last input has zero bytes at both ends, to show that data is not trimmed.
    const std::string inputs[] = {"k", "0123456789abcdef", "凭证", std::string(117, 'z'),
                                  std::string("\0\0zero\0", 7)};
    for (const auto& form : forms()) {
        SCOPED_TRACE(form.name);
        const RsaPublicKey key = load(form.pem);
        for (const auto& data : inputs) {
            SCOPED_TRACE(data.size());
            const std::string block = privateBlock(data);
            ASSERT_EQ(block.size(), 128u);
            auto recovered = key.rawPublicOperation(block);
            ASSERT_TRUE(recovered);
            // 00 01 FF.. 00 data, the first byte dropped: 127 bytes.
            std::string expected(1, '\x01');
            // For n data bytes the parts add up to 1 + (125 - n) + 1 + n = 127. With n = 117 that
            // leaves eight FF bytes, the least the padding allows.
            expected.append(125 - data.size(), '\xff');
            expected.push_back('\0');
            expected.append(data);
            EXPECT_EQ(toString(*recovered), expected);
        }
    }
}

TEST_F(RsaPublicKeyTest, ReadsShortBlocksAsBigEndianNumbers) {
    const RsaPublicKey key = load(spkiPem_);
    const std::string fullBlock = privateBlock("full");
    // Every value here is below the modulus: it fills all 128 bytes, so 127 random bytes cannot
    // reach it, and the full block came from the private-key operation.
    const std::string blocks[] = {
        std::string("\x01", 1),
        std::string("\x00\x00\x02", 3),
        toString(platform::randomBytes(20)),
        toString(platform::randomBytes(127)),
        fullBlock,
    };
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.size());
        auto result = key.rawPublicOperation(block);
        ASSERT_TRUE(result);
        EXPECT_EQ(toString(*result), modExp(block));
    }
    // 1 to any power is 1, so this result is known without modExp.
    EXPECT_EQ(toString(*key.rawPublicOperation(std::string("\x01", 1))), "\x01");
    // Zero stays zero, and its minimal form has no bytes: the result is present but empty, which
    // is distinct from a refusal.
    auto zero = key.rawPublicOperation(std::string(128, '\0'));
    ASSERT_TRUE(zero);
    EXPECT_TRUE(zero->empty());
}

// The full path of a wrapped credential: text longer than one block cut into
// type-1 blocks by the private key, sent as wrapped Base64; unwrapped with
// the public key the way the caller does it.
TEST_F(RsaPublicKeyTest, UnwrapsTextLongerThanOneBlock) {
    // Each piece is 40 bytes, as the two Chinese characters take three bytes apiece in UTF-8. Six
    // make 240, which is cut into blocks of 117, 117 and 6 bytes and wrapped as 3 * 128 = 384.
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text.append(R"({"bucket":"相册-)").append(std::to_string(i)).append(R"(","secret":"Zx81#k"},)");
    }
    ASSERT_GT(text.size(), 2u * 117);

    std::string wrapped;
    for (std::size_t offset = 0; offset < text.size(); offset += 117) {
        wrapped += privateBlock(std::string_view(text).substr(offset, 117));
    }
    // Sent as Base64 broken into lines of 64 characters.
    const std::string encoded = platform::base64Encode(wrapped);
    // The 384 bytes become 512 Base64 characters, so eight lines; the decoder has to skip the line
    // breaks.
    std::string sent;
    for (std::size_t at = 0; at < encoded.size(); at += 64) {
        sent.append(encoded, at, 64).push_back('\n');
    }

    for (const auto& form : forms()) {
        SCOPED_TRACE(form.name);
        const RsaPublicKey key = load(form.pem);
        const Bytes decoded = platform::base64Decode(sent);
        // Guarantees that each slice taken below is a full block.
        ASSERT_EQ(decoded.size() % key.modulusSize(), 0u);
        std::string unwrapped;
        for (std::size_t offset = 0; offset < decoded.size(); offset += key.modulusSize()) {
            auto block = key.rawPublicOperation(
                asStringView(decoded).substr(offset, key.modulusSize()));
            ASSERT_TRUE(block);
            const std::string plain = toString(*block);
            // The bytes after the first zero byte up to the next zero byte.
            const std::size_t start = plain.find('\0');
            ASSERT_NE(start, std::string::npos);
            // The first zero byte ends the padding. If no other follows, find gives npos and the
            // count is huge, which substr limits to the rest of the block. The text itself must
            // hold no zero byte, or it would be cut there.
            unwrapped += plain.substr(start + 1, plain.find('\0', start + 1) - start - 1);
        }
        EXPECT_EQ(unwrapped, text);
    }
}

TEST_F(RsaPublicKeyTest, RejectsBlocksOutsideTheModulus) {
    const RsaPublicKey key = load(pkcs1Pem_);
    const std::string n = modulusBytes();
    ASSERT_EQ(n.size(), 128u);
    std::string belowN = n;
    belowN.back() = static_cast<char>(belowN.back() - 1); // n is odd: no borrow

    EXPECT_FALSE(key.rawPublicOperation(n));                          // value equal to n
    EXPECT_FALSE(key.rawPublicOperation(std::string(128, '\xff')));   // above n
    EXPECT_FALSE(key.rawPublicOperation(std::string(129, '\x01')));   // longer than n
    // The number equals that of a valid block, but 129 bytes are refused on length alone.
    EXPECT_FALSE(key.rawPublicOperation('\0' + privateBlock("x")));   // longer, even if small
    EXPECT_EQ(ERR_peek_error(), 0u); // no stale error left on this thread
    // n - 1 is the largest number accepted, so together with n above it fixes the exact limit.
    auto justBelow = key.rawPublicOperation(belowN);
    ASSERT_TRUE(justBelow);
    EXPECT_EQ(toString(*justBelow), modExp(belowN));
}

TEST_F(RsaPublicKeyTest, RejectsTextThatIsNotAnRsaPublicKey) {
    std::string corrupt = spkiPem_;
    // Ten characters past the first line break is inside the Base64 body, where '*' is not a legal
    // character; the armour lines stay intact.
    corrupt[corrupt.find('\n') + 10] = '*';

    // An EC key in this form carries the same PUBLIC KEY armour as an RSA one, so the refusal has
    // to come from the key type and not from the label.
    EVP_PKEY* ec = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(ec, nullptr);
    const std::string ecPem = encodePublicKey(ec, "SubjectPublicKeyInfo");
    EVP_PKEY_free(ec);
    ASSERT_NE(ecPem.find("BEGIN PUBLIC KEY"), std::string::npos);

    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"plain text", "not a key at all"},
        {"body without armour", spkiPem_.substr(spkiPem_.find('\n') + 1, 64)},
        {"truncated", spkiPem_.substr(0, spkiPem_.size() / 2)},
        {"corrupt body", corrupt},
        {"EC key", ecPem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RsaPublicKey::fromPem(c.text));
        EXPECT_EQ(ERR_peek_error(), 0u); // no stale error left on this thread
    }
}

} // namespace
