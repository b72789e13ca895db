// The privacy settings over the local stack (the development API server
// and a real Prosody), signed in as Ann with Bob online on a raw stream:
// the encryption switch changes only that member of the stack's settings
// record and the screen takes the replied record; the next text on the
// wire to Bob carries "isEncrypt" 1 with a scrambled content that Bob's
// client still reads; the vibration switch then changes only its member.

#include "GroupStackTestSupport.h"

#include "QV_ZPMessageObject.h"
#include "QV_ZPSettings_QVCell.h"
#include "QV_ZPSettings_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "StackPeople.h"
#include "Switch.h"
#include "TestRun.h"
#include "ZPServer+User.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

ZPCHAT_TEST_TIME_LIMIT("PrivacySettingsStackTest", 120);

namespace {

using Privacy = QV_ZPSettings_QVViewController;

constexpr const char* kPrivacyAnnPhone = "13900000797";
constexpr const char* kPrivacyBobPhone = "13900000798";

class PrivacySettingsStackTest : public GroupStackTest {
protected:
    // My settings record as the stack keeps it.
    nlohmann::json stackSettings() {
        const auto got = client->request([this](ZPServer& s, const auto& to) {
            s.users().QV_getFriendSettingsWithUserId(annId, to);
        });
        EXPECT_TRUE(got.ok()) << got.dict.dump();
        return got.dict;
    }
    // The text of mine with that id as it reached Bob's raw stream.
    nlohmann::json reachedBob(StackRawClient& bob, const std::string& messageId) {
        nlohmann::json found;
        client->runUntil([&] {
            for (const auto& body : bob.ofType(QV_ZPMessageObject::kTypeText))
                if (body.value("messageId", std::string()) == messageId) found = body;
            return !found.is_null();
        });
        return found;
    }
    // Taps a row's switch and waits for the update's answer to be taken.
    void flip(Privacy& screen, int row, const nlohmann::json& expected) {
        auto cell = std::dynamic_pointer_cast<QV_ZPSettings_QVCell>(screen.myTableView->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        const size_t before = served({"user/settings/update"}).size();
        ASSERT_TRUE(tapWhenFree(*cell->mySwitch));
        ASSERT_TRUE(client->runUntil([&] { return served({"user/settings/update"}).size() == before + 1; }));
        EXPECT_EQ(served({"user/settings/update"}).back(), "user/settings/update ok");
        ASSERT_TRUE(client->runUntil([&] { return screen.dataSorce == expected; })) << screen.dataSorce.dump();
    }
};

TEST_F(PrivacySettingsStackTest, EncryptionMarksTheNextTextAndEachSwitchChangesOnlyItsMember) {
    makeUser(kPrivacyAnnPhone, "Ann", false);
    const std::string bobId = makeUser(kPrivacyBobPhone, "Bob");
    signInAsAnn(kPrivacyAnnPhone);
    auto bob = StackRawClient::connect(*stack, *client, stack->logIn(kPrivacyBobPhone, std::string("pw-") + kPrivacyBobPhone));
    ASSERT_TRUE(bob);

    const nlohmann::json fetched = stackSettings();
    ASSERT_EQ(fetched.value("isEncrypt", -1), 0);
    ASSERT_EQ(fetched.value("isVibration", -1), 1);
    auto screen = std::make_shared<Privacy>();
    screen->dataSorce = fetched;
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(idle());

    // Before: a plain text.
    const auto plain = reachedBob(*bob, *client->sendText(bobId, "before the switch")->messageId);
    ASSERT_TRUE(plain.is_object());
    EXPECT_FALSE(plain.contains("isEncrypt"));
    EXPECT_EQ(plain.value("content", std::string()), "before the switch");

    nlohmann::json expected = fetched;
    expected["isEncrypt"] = 1;
    flip(*screen, Privacy::kEncryptRow, expected);
    EXPECT_EQ(ZPServer::sharedServer().myself->profile().isEncrypt, "1");
    EXPECT_EQ(stackSettings(), expected) << "only the one member changed";

    const auto sent = client->sendText(bobId, "after the switch");
    const auto marked = reachedBob(*bob, *sent->messageId);
    ASSERT_TRUE(marked.is_object());
    EXPECT_EQ(marked.value("isEncrypt", 0), 1);
    EXPECT_NE(marked.value("content", std::string()), "after the switch") << "the content goes scrambled";
    QV_ZPMessageObject read;
    ASSERT_TRUE(read.fromDictionary(marked));
    EXPECT_EQ(read.content.value_or(""), "after the switch") << "and Bob's client reads it";

    expected["isVibration"] = 0;
    flip(*screen, Privacy::kVibrationRow, expected);
    EXPECT_EQ(ZPServer::sharedServer().myself->profile().isVibration, "0");
    EXPECT_EQ(stackSettings(), expected);
}

} // namespace
