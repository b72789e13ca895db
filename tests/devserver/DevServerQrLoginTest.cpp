// Logins by QR code: the codes the stack issues for each kind, in the
// form the app's scanner tells apart, confirmed once by a signed-in user
// through the client's own calls.

#include "DevServerTestSupport.h"

#include "ZPServer+OpenAuth.h"

#include <gtest/gtest.h>

namespace {

using devserver::QrLoginKind;

// Drives both halves of a QR login: the test plays the waiting side by taking a code straight from
// `dev`, and the signed-in client plays the scanner by sending it back through `confirm`. The
// outcome is read twice, from the reply the client gets and from `qrLoginConfirmedBy`, which gives
// 0 until a user has confirmed the code and that user's id afterwards. A test has to sign an
// account in before it confirms, since that account is the one recorded.
class DevServerQrLoginTest : public DevServerTest {
protected:

    // The confirmation the scanner's screen sends for the kind.
    RecordingCaller::Event confirm(QrLoginKind kind, const std::string& code) {
        auto caller = makeCaller();
        // Each kind has its own client call, so a code can be sent on purpose to a kind it was not
        // issued for. A new kind needs a case here, or no request goes out for `waitFor` to
        // collect.
        switch (kind) {
        case QrLoginKind::PublicAccount:
            server().openAuth().loginPublicAccountReqWithQrCodeToken(code, caller);
            break;
        case QrLoginKind::OpenPlatform:
            server().openAuth().openLoginPublicOpenAccReqWithQrCodeToken(code, caller);
            break;
        case QrLoginKind::Client:
            server().openAuth().requestScanLoginWithScanContent(code, caller);
            break;
        }
        return waitFor(caller);
    }
};

TEST_F(DevServerQrLoginTest, EachKindsCodeIsConfirmedOnceByTheScanningUser) {
    const auto a = signedInAccount("13700003401");
    struct Case {
        QrLoginKind kind;
        const char* path;
        std::size_t length; // 0: any
        const char* marker;
    } cases[] = {
        {QrLoginKind::PublicAccount, "mp/loginPublicAcc", 26, "pub&acc"},
        {QrLoginKind::OpenPlatform, "open/loginPublicOpenAcc", 0, "pub&open&acc"},
        {QrLoginKind::Client, "user/login/scan", 30, "user&login"},
    };
    for (const auto& c : cases) {
        const std::string code = dev->issueQrLoginToken(c.kind);
        // A length of 0 skips the size check, as for the open platform's code.
        if (c.length) {
            EXPECT_EQ(code.size(), c.length) << c.path;
        }
        EXPECT_NE(code.find(c.marker), std::string::npos) << c.path << ": " << code;
        // The markers must not overlap: a console or client code that also held the open
        // platform's marker could be taken for one of its codes.
        if (c.kind != QrLoginKind::OpenPlatform) {
            EXPECT_EQ(code.find("pub&open&acc"), std::string::npos) << c.path;
        }
        EXPECT_EQ(dev->qrLoginConfirmedBy(code), 0) << c.path;
        auto done = confirm(c.kind, code);
        ASSERT_EQ(done.kind, "success") << c.path << ": " << done.dict.dump();
        // Proves that the client call chosen by `confirm` really went to this kind's path.
        EXPECT_EQ(done.path, c.path);
        EXPECT_EQ(dev->qrLoginConfirmedBy(code), a.userId) << c.path;
        // A spent code answers "not permitted", unlike an unknown one, which is "not found".
        EXPECT_EQ(resultCode(confirm(c.kind, code).dict), resultCodes::kNotPermitted) << c.path << ": once";
    }
}

TEST_F(DevServerQrLoginTest, UnknownForeignAndExpiredCodesAreRefused) {
    signedInAccount("13700003402");
    const std::string client = dev->issueQrLoginToken(QrLoginKind::Client);
    const std::string console = dev->issueQrLoginToken(QrLoginKind::PublicAccount);
    // The made-up code has the right marker and the full 30 characters (11 of prefix, 19 after
    // it), so only its never having been issued can refuse it. The other two are genuine codes
    // sent to the wrong kind.
    struct Case {
        const char* what;
        QrLoginKind kind;
        std::string code;
        int64_t resultCode;
    } cases[] = {
        {"a code the stack did not issue", QrLoginKind::Client, "user&login&0123456789abcdef012",
         resultCodes::kNotFound},
        {"the client's code at the console", QrLoginKind::PublicAccount, client, resultCodes::kNotFound},
        {"the console's code at the open platform", QrLoginKind::OpenPlatform, console, resultCodes::kNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(resultCode(confirm(c.kind, c.code).dict), c.resultCode) << c.what;
    EXPECT_EQ(dev->qrLoginConfirmedBy(client), 0) << "a refusal confirms nothing";
    // Posted raw because `confirm` would send the signed-in user's token; here the code is good
    // and only the access token is not.
    EXPECT_EQ(resultCode(rawPost("user/login/scan", signedFields({{"qcCodeToken", client},
                                                                  {"access_token", std::string(32, 'f')}}))
                             .reply),
              resultCodes::kTokenInvalid);

    // Comes last, with `client` still unconfirmed, so the refusal below can only be due to age and
    // not to earlier use.
    serverTime = serverTime + 301;
    EXPECT_EQ(resultCode(confirm(QrLoginKind::Client, client).dict), resultCodes::kNotPermitted) << "expired";
    EXPECT_EQ(dev->qrLoginConfirmedBy(client), 0);
}

} // namespace
