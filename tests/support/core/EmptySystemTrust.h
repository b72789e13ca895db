#pragma once

#include "TestPaths.h"

#include <cstdlib>
#include <optional>
#include <string>

// While alive, OpenSSL's default certificate file (SSL_CERT_FILE) is an
// empty one. libstrophe loads the default trust store into every new TLS
// connection beside the CA file it is given, and reading the system's whole
// bundle, each certificate parsed through the sanitizers' allocator, costs
// about a tenth of a second a connection. Tests on loopback servers trust
// their own test CA (TestCertificate) through the CA file alone, so what a
// connection accepts or refuses is the same with or without the system's
// certificates. Restores the previous value at the end.
class EmptySystemTrust {
public:
    EmptySystemTrust() : folder_("zpchat-trust") {
        if (const char* previous = std::getenv(kVariable)) previous_ = previous;
        ::setenv(kVariable, folder_.write("none.pem", "").c_str(), 1);
    }
    ~EmptySystemTrust() {
        if (previous_)
            ::setenv(kVariable, previous_->c_str(), 1);
        else
            ::unsetenv(kVariable);
    }
    EmptySystemTrust(const EmptySystemTrust&) = delete;
    EmptySystemTrust& operator=(const EmptySystemTrust&) = delete;

private:
    static constexpr const char* kVariable = "SSL_CERT_FILE";
    zpchat::testing::ScratchFolder folder_;
    std::optional<std::string> previous_;
};
