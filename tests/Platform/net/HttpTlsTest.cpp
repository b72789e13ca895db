/*
 * Checks that an HTTPS connection is accepted only if the certificate's authority is trusted and
 * the certificate fits the host. Each test runs its own HTTPS server, sets the extra authority
 * file on the client class, and fetches a page. A refusal must come as a Tls error without any
 * status, and the server's record must show that no request got through.
 */
#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::HttpClient;
using platform::HttpError;
using platform::HttpRequest;
using platform::HttpResponse;

using HttpTls = NetTest;

TEST_F(HttpTls, TheRunsCertificateIsTrustedOnlyWithItsAuthority) {
    HttpTestServer https(HttpTestServer::Scheme::Https);
    https.reply("GET", "/secure", TestReply::text("secret page"));
    // The host is a plain IP address, so the certificate has to be valid for that address and not
    // for a name.
    ASSERT_EQ(https.baseUrl().rfind("https://127.0.0.1:", 0), 0u);

    struct Step {
        const char* what;
        std::string extraCa;
        HttpError error;
    };
    // The steps build on each other: the third proves something only because the second has just
    // made a verified connection to the same server.
    const Step steps[] = {
        {"system trust only", "", HttpError::Tls},
        {"with the test authority", https.caFile(), HttpError::None},
        // Back to the system's trust: the verified connection is not reused.
        {"authority removed again", "", HttpError::Tls},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // This is a static setting and not part of the request, so it has to be made before each
        // fetch. An empty path means no extra authority.
        HttpClient::setExtraCaFile(step.extraCa);
        HttpResponse reply = fetch(HttpRequest::get(https.url("/secure")));
        EXPECT_EQ(reply.error, step.error) << reply.errorMessage;
        if (step.error == HttpError::None) {
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.body, "secret page");
        } else {
            EXPECT_FALSE(reply.hasStatus());
        }
    }
    auto served = https.requestsTo("/secure");
    // Three fetches but one request served: in the refused steps the connection ended before the
    // request was sent.
    ASSERT_EQ(served.size(), 1u);
    EXPECT_TRUE(served[0].secure);
}

// Uses a certificate issued for a different host, so that trust in the authority alone is shown
// not to be enough.
TEST_F(HttpTls, ACertificateForAnotherNameIsRefused) {
    zpchat::testing::ScratchFolder folder("zpchat-net");
    TestCertificate::Files files = TestCertificate::create(folder.pathOf("other"), {"other.invalid"});
    HttpTestServer https(files);
    https.reply("GET", "/", TestReply::text("should not be read"));
    // Trusting this authority rules out an unknown issuer as the cause, which leaves the wrong
    // name as the reason for the refusal.
    HttpClient::setExtraCaFile(files.caCertificate);

    HttpResponse reply = fetch(HttpRequest::get(https.url("/")));

    EXPECT_EQ(reply.error, HttpError::Tls) << reply.errorMessage;
    EXPECT_TRUE(https.requestsTo("/").empty());
    struct stat st {};
    ASSERT_EQ(::stat(files.serverKey.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is reading and writing for
    // the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the key is readable by its owner only";
}
