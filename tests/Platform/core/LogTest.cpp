/*
 * Checks that secrets are masked in log output and in text passed to the masking function
 * directly. A secret is recognised either by the field name in front of it or by its registered
 * value, and the text around it has to survive. Registrations are counted, so each one needs its
 * own release before the value shows again.
 */
#include "Log.h"

#include <gtest/gtest.h>

#include <string>

TEST(Log, SensitiveFieldsAndRegisteredSecretsNeverReachTheOutput) {
    platform::setLogCapture(true);
    // Not registered, so only the field names in the lines can cause it to be masked.
    const std::string token = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    // Registered below, because its line has no field syntax in front of it and only the value can
    // be matched.
    const std::string digest = "e10adc3949ba59abbe56e057f20f883e";
    platform::registerSecret(digest);

    struct Case {
        std::string line;
        // A harmless part of the line; masking the whole line would lose it and fail the case.
        std::string mustKeep;
    };
    const Case cases[] = {
        {"POST user/login?access_token=" + token + "&userId=10042", "userId=10042"},
        {"form: time=1700000000&secret=" + token + "&x=1", "time=1700000000"},
        {R"(reply {"access_token":")" + token + R"(","userId":"10042"})", R"("userId":"10042")"},
        {"Token: " + token + " next", "next"},
        {"xmpp password digest is " + digest + " ok", " ok"},
    };
    for (const auto& c : cases) {
        // Without this, a marker left by an earlier case could satisfy the check for the current
        // one.
        platform::clearCapturedLog();
        ZPLOG_INFO("{}", c.line);
        std::string out = platform::capturedLog();
        EXPECT_EQ(out.find(token), std::string::npos) << out;
        EXPECT_EQ(out.find(digest), std::string::npos) << out;
        // The number in the marker is the length of the hidden text, 32 characters for both
        // values.
        EXPECT_NE(out.find("<secret:32>"), std::string::npos) << out;
        EXPECT_NE(out.find(c.mustKeep), std::string::npos) << out;
    }
    EXPECT_EQ(platform::maskSecret(""), "<empty>");
    // Ordinary words that merely contain a sensitive name stay untouched.
    EXPECT_EQ(platform::maskSecrets("tokens=5 mysecretive=1"), "tokens=5 mysecretive=1");
}

TEST(Log, ASecretHeldTwiceStaysMaskedUntilBothLetGo) {
    const std::string password = "shared-password-of-two-streams";
    platform::registerSecret(password);
    platform::registerSecret(password);
    platform::unregisterSecret(password);
    EXPECT_EQ(platform::maskSecrets("pw " + password).find(password), std::string::npos);
    // The count goes from 2 to 1 to 0, and only at 0 does the text come through unmasked.
    platform::unregisterSecret(password);
    EXPECT_NE(platform::maskSecrets("pw " + password).find(password), std::string::npos);
}
