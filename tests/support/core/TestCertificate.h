#pragma once

#include <string>
#include <vector>

// Certificates made for a test run: one certificate authority per process
// and server certificates it signs, written as PEM files. Servers started by
// tests (the HTTPS test server, Prosody) present them; clients trust the CA
// file.
class TestCertificate {
public:
    struct Files {
        std::string folder;
        std::string caCertificate;     // <folder>/ca.pem
        std::string serverCertificate; // <folder>/server.pem
        std::string serverKey;         // <folder>/server.key (mode 0600)
    };

    // Writes the CA certificate and a server key and certificate for
    // `hostNames` into `folder` (created when missing). Names that are
    // numeric addresses become IP entries of the subject alternative names,
    // the others DNS entries; the first is also the common name. Made once
    // per process for each folder and list of names.
    static Files create(const std::string& folder,
                        const std::vector<std::string>& hostNames = {"localhost", "127.0.0.1"});

    // create() in a temporary folder of this process, for "localhost" and
    // 127.0.0.1. The folder is removed when the process exits.
    static Files forLocalhost();

    // A temporary folder of this process (removed at exit).
    static std::string temporaryFolder();
};
