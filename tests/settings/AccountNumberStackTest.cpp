// The account number over the local stack: the field's filter, the
// "user/update" with "account", the records taking the number only once
// the stack has, the count going up, the stack refusing a second change
// (the records keep the first number), and the personal-data page told.

#include "SettingsStackSupport.h"

#include "Button.h"
#include "QV_ZPSetTessuNum_QVVC.h"
#include "TestRun.h"
#include "TextField.h"
#include "ZPJsonRead.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

ZPCHAT_TEST_TIME_LIMIT("AccountNumberStackTest", 120);

namespace {

struct AccountNumberOpener : QV_ZPSetTessuNum_QVVCDelegate {
    std::vector<std::string> told;
    void setTessuNum(QV_ZPSetTessuNum_QVVC&, const std::string& account) override { told.push_back(account); }
};

class AccountNumberStackTest : public SettingsStackTest {
protected:
    std::shared_ptr<QV_ZPSetTessuNum_QVVC> open() {
        auto screen = std::make_shared<QV_ZPSetTessuNum_QVVC>();
        screen->setDelegate(opener);
        screen->setUser(myself);
        screen->init();
        navigation->pushViewController(screen, false);
        settleScreens();
        return screen;
    }
    void confirm(QV_ZPSetTessuNum_QVVC& screen) {
        ASSERT_TRUE(driver->tap(screen.confirmButton));
        settleScreens(1.2);
    }
    std::shared_ptr<AccountNumberOpener> opener = std::make_shared<AccountNumberOpener>();
};

TEST_F(AccountNumberStackTest, TheFieldTakesOnlyLettersAndDigits) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001131", "Ann"));
    auto screen = open();
    ASSERT_TRUE(screen->textField->isFirstResponder());
    EXPECT_EQ(screen->textField->keyboardType(), platform::KeyboardType::AsciiCapable);
    struct Case {
        std::string typed;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"", true},     {"a", true},       {"Z9", true},    {"ab12CD", true}, {"_", false},
        {"a b", false}, {"ann@x", false},  {"é", false},    {"-", false},     {"中", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(QV_ZPSetTessuNum_QVVC::textFieldShouldChangeCharacters(c.typed), c.accepted);
    }
    // Typed one by one, the underscore alone is left out; a paste with a
    // space is refused whole.
    ASSERT_TRUE(driver->typeText("ab_c"));
    EXPECT_EQ(screen->textField->text(), "abc");
    screen->textField->insertText("x y");
    EXPECT_EQ(screen->textField->text(), "abc");
    screen->textField->insertText("x9");
    EXPECT_EQ(screen->textField->text(), "abcx9");
}

TEST_F(AccountNumberStackTest, TheStackTakesTheNumberOnceAndARefusalLeavesTheRecords) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001132", "Bob"));
    EXPECT_EQ(ZPInteger(myself->profile().setAccountCount), 0);
    auto screen = open();
    ASSERT_TRUE(driver->typeText("bob2026"));
    // Nothing is written before the stack answers.
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    EXPECT_NE(ZPTextOrEmpty(&myself->profile().account), "bob2026");
    settleScreens(1.2);
    EXPECT_EQ(ZPTextOrEmpty(&myself->profile().account), "bob2026");
    EXPECT_EQ(ZPTextOrEmpty(&myself->profile().setAccountCount), "1");
    EXPECT_EQ(opener->told, std::vector<std::string>{"bob2026"});
    EXPECT_NE(top<QV_ZPSetTessuNum_QVVC>(), screen);
    const auto profile = stackProfile();
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(profile, "account")), "bob2026");

    // A second change (the page would no longer offer it): the stack
    // refuses it, the records keep the first number.
    myself->profile().setAccountCount = "0";
    toasts.clear();
    auto again = open();
    ASSERT_TRUE(driver->typeText("bob2027"));
    confirm(*again);
    EXPECT_EQ(ZPTextOrEmpty(&myself->profile().account), "bob2026");
    EXPECT_EQ(ZPTextOrEmpty(&myself->profile().setAccountCount), "0");
    EXPECT_EQ(opener->told.size(), 1u);
    EXPECT_EQ(top<QV_ZPSetTessuNum_QVVC>(), again);
    EXPECT_EQ(again->textField->text(), "bob2027");
    // The stack's reason is shown.
    EXPECT_EQ(toasts.size(), 1u);
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(stackProfile(), "account")), "bob2026");
}

TEST_F(AccountNumberStackTest, TwoTapsWithinASecondSendOneRequest) {
    ASSERT_NO_FATAL_FAILURE(signIn("13900001133", "Cat"));
    auto screen = open();
    ASSERT_TRUE(driver->typeText("cat01"));
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    settleScreens(1.2);
    // A second request would have met the stack's refusal and its alert.
    EXPECT_EQ(ZPTextOrEmpty(&myself->profile().setAccountCount), "1");
    EXPECT_EQ(opener->told.size(), 1u);
    EXPECT_TRUE(toasts.empty()) << toasts.front();
}

} // namespace
