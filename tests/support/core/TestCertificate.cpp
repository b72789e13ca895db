/*
 * Makes X.509 certificates with OpenSSL and stores them as PEM files. create() first looks for an
 * earlier result for the same folder and names. Failing that, it makes the signing authority if
 * the process has none yet, then a fresh key and certificate signed by it, and writes the three
 * files. One mutex, held for the whole of create(), guards the authority and the record of
 * finished results. Failures that are detected leave through fail() as exceptions.
 */
#include "TestCertificate.h"
#include "TestPaths.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertPtr = std::unique_ptr<X509, CertDeleter>;

[[noreturn]] void fail(const std::string& what) {
    // Takes the oldest entry off this thread's OpenSSL error queue. Zero means the queue was
    // empty, and the message then ends after `what`.
    unsigned long e = ERR_get_error();
    char buf[256] = {};
    if (e) ERR_error_string_n(e, buf, sizeof buf);
    throw std::runtime_error("test certificate: " + what + (e ? std::string(": ") + buf : ""));
}

KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) fail("cannot make a key");
    return key;
}

// `issuer` is the certificate the authority key identifier is read from; a self-signed certificate
// passes itself. `value` uses the syntax of OpenSSL configuration files, for example
// "critical,CA:TRUE".
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) fail("bad extension " + value);
    // X509_add_ext stores a copy (-1 appends it), so the original still has to be freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

using Extensions = std::vector<std::pair<int, std::string>>;

// A certificate for `key`, self-signed when there is no issuer.
CertPtr makeCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer,
                        EVP_PKEY* issuerKey, const Extensions& extensions) {
    CertPtr cert(X509_new());
    if (!cert) fail("cannot make a certificate");
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit spares the DER integer a leading zero byte: a first byte of 0xF3
    // becomes 0x73, and the serial fits in 16 bytes.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting a day in the past lets a peer whose clock runs somewhat behind accept the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600L);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30 * 24 * 3600L);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("zpchat tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // The issuer name is copied, so for a self-signed certificate the subject entries must already
    // be in place.
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    // Extensions after the names and key: the key identifiers refer to them.
    X509* signer = issuer ? issuer : cert.get();
    for (const auto& [nid, value] : extensions) addExtension(cert.get(), signer, nid, value);
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    // "keyid:always" copies the issuer's subject key identifier and fails if it has none. The
    // authority received its own from the line above when it was made.
    if (issuer) addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    // Signing comes last because the signature covers every field and extension set before it.
    if (X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        fail("cannot sign the certificate");
    return cert;
}

bool isNumericAddress(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// Callers pass either a certificate or a key and leave the other null. The key is written without
// encryption, so no passphrase is needed to load it.
void writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    BIO* bio = BIO_new_file(path.c_str(), "w");
    if (!bio) fail("cannot write " + path);
    bool ok = cert ? PEM_write_bio_X509(bio, cert) == 1
                   : PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    BIO_free(bio);
    if (!ok) fail("cannot write " + path);
    if (key) ::chmod(path.c_str(), 0600);
}

struct Authority {
    KeyPtr key;
    CertPtr cert;
};

// `made` is keyed by folder and host names together; both it and `authority` are touched only
// under `mutex`.
struct State {
    std::mutex mutex;
    std::unique_ptr<Authority> authority;
    std::map<std::string, TestCertificate::Files> made;
};

State& state() {
    static State s;
    return s;
}

} // namespace

std::string TestCertificate::temporaryFolder() {
    // Removed at exit.
    static const zpchat::testing::ScratchFolder folder("zpchat-tls");
    return folder.path();
}

TestCertificate::Files TestCertificate::forLocalhost() {
    return create(temporaryFolder(), {"localhost", "127.0.0.1"});
}

TestCertificate::Files TestCertificate::create(const std::string& folder,
                                               const std::vector<std::string>& hostNames) {
    if (hostNames.empty()) throw std::invalid_argument("test certificate: no host names");
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string cacheKey = folder;
    for (const auto& h : hostNames) cacheKey += "\n" + h;
    auto found = s.made.find(cacheKey);
    // A remembered result is reused only while its certificate files exist. If they were deleted,
    // a new key and certificate are made under the same authority.
    if (found != s.made.end() && std::filesystem::exists(found->second.serverCertificate) &&
        std::filesystem::exists(found->second.caCertificate))
        return found->second;

    if (!s.authority) {
        // Built in a local and moved into the state once complete, so an exception leaves no
        // half-made authority and the next call tries again.
        auto authority = std::make_unique<Authority>();
        authority->key = makeKey();
        authority->cert = makeCertificate(authority->key.get(), "zpchat test CA", nullptr, nullptr,
                                          {{NID_basic_constraints, "critical,CA:TRUE"},
                                           {NID_key_usage, "critical,keyCertSign,cRLSign"}});
        s.authority = std::move(authority);
    }

    std::filesystem::create_directories(folder);
    Files files;
    files.folder = folder;
    files.caCertificate = folder + "/ca.pem";
    files.serverCertificate = folder + "/server.pem";
    files.serverKey = folder + "/server.key";

    std::string altNames;
    for (const auto& h : hostNames) {
        if (!altNames.empty()) altNames += ",";
        altNames += (isNumericAddress(h) ? "IP:" : "DNS:") + h;
    }
    KeyPtr key = makeKey();
    CertPtr cert = makeCertificate(key.get(), hostNames.front(), s.authority->cert.get(),
                                   s.authority->key.get(),
                                   {{NID_basic_constraints, "critical,CA:FALSE"},
                                    {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                                    {NID_ext_key_usage, "serverAuth"},
                                    {NID_subject_alt_name, altNames}});

    writePem(files.caCertificate, s.authority->cert.get(), nullptr);
    writePem(files.serverCertificate, cert.get(), nullptr);
    writePem(files.serverKey, nullptr, key.get());
    // Recorded only after all three files are written: if a write throws, the next call starts
    // over.
    s.made[cacheKey] = files;
    return files;
}
