// The profile page against the development server: it opens with its title
// and the person it was given, asks for the profile and shows the name it
// gives, and closes by its back button.

#include "QV_ZPChatSideScreensTestSupport.h"

#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"

namespace {

class QV_ZPUserInfo_QVVCTest : public QV_ZPChatSideScreensTest {
protected:
    // Another account of the server, made while signed out; the fixture's
    // account is signed in again after.
    int64_t otherAccount(const std::string& phone, const std::string& nickname) {
        Account other{phone, "pw-" + phone};
        const auto r = registerAccount(other, nickname);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        actAs(account);
        return r.dict.value("userId", int64_t{0});
    }
    std::shared_ptr<QV_ZPUserInfo_QVVC> open(const std::function<void(QV_ZPUserInfo_QVVC&)>& set) {
        auto screen = std::make_shared<QV_ZPUserInfo_QVVC>();
        set(*screen);
        screen->init();
        pushAndSettle(screen);
        return screen;
    }
};

TEST_F(QV_ZPUserInfo_QVVCTest, AnIdShowsAtOnceAndTheNameOnceTheServerAnswers) {
    const std::string id = std::to_string(otherAccount("13700000343", "Carol"));
    auto screen = std::make_shared<QV_ZPUserInfo_QVVC>();
    screen->qv_userId = id;
    screen->qv_fromAddType = 6;
    screen->init();
    EXPECT_EQ(screen->shownUserId(), id);
    EXPECT_EQ(screen->nameLabel->text(), "");
    pushAndSettle(screen);
    ASSERT_EQ(top<QV_ZPUserInfo_QVVC>(), screen);
    EXPECT_EQ(titleOf(*screen), text("ZP_BaseInfo"));
    ASSERT_TRUE(runUntil([&] { return screen->nameLabel->text() == "Carol"; })) << screen->nameLabel->text();
    EXPECT_EQ(screen->qv_user->userId, id);
    EXPECT_EQ(screen->qv_fromAddType, 6);
    EXPECT_TRUE(backToHome(*screen));
}

TEST_F(QV_ZPUserInfo_QVVCTest, AGivenRecordShowsAtOnceAndTheServersRecordReplacesIt) {
    const std::string id = std::to_string(otherAccount("13700000344", "Dave"));
    auto given = std::make_shared<QV_ZPUserObject>();
    given->userId = id;
    given->userNickname = "Dave";
    given->remarkName = "Uncle Dave";
    auto screen = std::make_shared<QV_ZPUserInfo_QVVC>();
    screen->qv_user = given;
    screen->qv_isJustShow = true;
    screen->init();
    EXPECT_EQ(screen->nameLabel->text(), "Uncle Dave");
    EXPECT_EQ(screen->shownUserId(), id);
    EXPECT_FALSE(screen->_btn) << "show-only: no action button before the reply";
    EXPECT_FALSE(screen->moreButton);
    pushAndSettle(screen);
    ASSERT_TRUE(runUntil([&] { return screen->qv_user != given; }));
    // Not friends on the server: no remark there.
    EXPECT_EQ(screen->nameLabel->text(), "Dave");
    EXPECT_TRUE(backToHome(*screen));
}

TEST_F(QV_ZPUserInfo_QVVCTest, NobodyToShowAsksNothing) {
    auto screen = open([](QV_ZPUserInfo_QVVC&) {});
    EXPECT_EQ(titleOf(*screen), text("ZP_BaseInfo"));
    EXPECT_EQ(screen->shownUserId(), "");
    settle();
    EXPECT_FALSE(screen->qv_user);
    EXPECT_TRUE(backToHome(*screen));
}

} // namespace
