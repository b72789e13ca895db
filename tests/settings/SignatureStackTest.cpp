// The daily sign-in page over the local stack: a user at level 0 sees the
// refusal and a locked button; at level 1 a double tap sends one
// "extend/signIn", the award is booked once in the wallet's journal and the
// total counts up to it on the manual clock; a second sign-in that day is
// refused by the stack; the device the sign-in names is the install's, the
// same after the app starts again. The week's packets, the award list and the page's
// pixels against replies given directly.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "DevServer.h"
#include "DeviceInfo.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_Signature_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "TestRun.h"
#include "ZPEndpoints.h"
#include "ZPServer+User.h"

#include "ZPSettingsText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

ZPCHAT_TEST_TIME_LIMIT("SignatureStackTest", 120);

namespace {

using Signature = QV_Signature_QVViewController;

// Opens the real page against the stack and reads its state through the page's own views; the
// clock moves only when a test advances it, so the counting total can be checked at chosen
// moments.
class SignatureStackTest : public GroupStackTest {
protected:
    std::shared_ptr<Signature> open() {
        auto page = std::make_shared<Signature>();
        page->init();
        navigation->pushViewController(page, false);
        settleUi();
        return page;
    }
    // Lets due timers run, then lets pending work finish, then lays out the window so that frames
    // read afterwards are current. Each call also moves the manual clock by 0.1 seconds.
    void settleUi() {
        clock->advance(0.1);
        settle();
        window->layoutIfNeeded();
    }
    // Sets the user's level through the stack's command interface, not the app. The tests call it
    // before signing in, so the session starts with the new level.
    void setLevel(const std::string& phone, int level) {
        auto options = stack->api().options();
        // The command has to reach the running API, so the port is taken from the server itself.
        options.port = stack->api().port();
        nlohmann::json data;
        std::string error;
        ASSERT_TRUE(devserver::sendStackCommand(options, {"set-level", {{"user", phone}, {"vip", std::to_string(level)}}},
                                                &data, &error))
            << error;
        // A reply without "vip" reads as -1 and fails here.
        EXPECT_EQ(data.value("vip", -1), level);
    }
    bool weekArrived() {
        // Waits for exactly one served week request; the settling after it gives the page time to
        // draw the reply.
        const bool done = client->runUntil([&] { return served({"extend/getUserSignDateByWeek"}).size() == 1; });
        settleUi();
        return done;
    }
    // Days count from 1, so day 3 is found under kDayViewTag + 3. The result is null when the
    // day's view is absent or the tagged view is not an image view.
    static std::shared_ptr<platform::ImageView> packet(Signature& page, int day) {
        auto view = page.stackView->viewWithTag(Signature::kDayViewTag + day);
        return view ? std::dynamic_pointer_cast<platform::ImageView>(view->viewWithTag(Signature::kPacketTag)) : nullptr;
    }
    static int openedPackets(Signature& page) {
        int opened = 0;
        // A packet counts as opened when its frame is exactly 80 high, so a change to that height
        // in the page must be made here too.
        for (int day = 1; day <= Signature::kDays; ++day)
            if (auto p = packet(page, day); p && p->frame().height() == 80) ++opened;
        return opened;
    }
};

TEST_F(SignatureStackTest, LevelZeroIsRefusedAndTheButtonLocked) {
    makeUser("13900000950", "Ann", false);
    signInAsAnn("13900000950");
    auto page = open();
    ASSERT_TRUE(weekArrived());
    EXPECT_EQ(page->tip1Lbl->text(), zpsettings::filled(localized("ZPSignature_LevelTooLow"), "0"));
    EXPECT_EQ(page->signBtn->title(), localized("ZPSignature_CannotSign"));
    EXPECT_TRUE(page->signLocked());
    EXPECT_FALSE(page->signBtn->isUserInteractionEnabled());
    // The button ignores touches now, so the handler is called directly to show that it refuses by
    // itself, without starting a request.
    page->signatureBtn();
    settleUi();
    EXPECT_FALSE(page->signing());
    EXPECT_TRUE(served({"extend/signIn"}).empty());
    // The stack refuses it as well.
    const auto direct = client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
        server.users().requestUserSignInWithUserId(annId, to);
    });
    EXPECT_FALSE(direct.ok());
}

TEST_F(SignatureStackTest, ADoubleTapSignsInOnceAndTheTotalCountsUp) {
    makeUser("13900000951", "Ann", false);
    setLevel("13900000951", 1);
    signInAsAnn("13900000951");
    std::vector<std::string> toasts;
    // Replaced only after signing in, so the list holds just the toasts from the page's part of
    // the test.
    AppDelegateHooks::shared().toast = [&](const std::string& text) { toasts.push_back(text); };
    auto page = open();
    ASSERT_TRUE(weekArrived());
    EXPECT_FALSE(page->signLocked());
    EXPECT_EQ(page->seriesDayLbl->text(), "") << "level 1: the week shows after signing in";
    EXPECT_EQ(openedPackets(*page), 0);
    EXPECT_EQ(page->totalMoneyLable->text(), "0.00");

    ASSERT_TRUE(driver->tap(page->signBtn));
    // The second tap calls the handler directly while the first request is still open; signing()
    // being true is the state in which it must send nothing.
    page->signatureBtn();
    EXPECT_TRUE(page->signing());
    // The balance request comes after the award, so once it is served the sign-in has been
    // answered too.
    ASSERT_TRUE(client->runUntil([&] { return served({"user/getUserMoeny"}).size() == 1; }));
    settle();
    EXPECT_EQ(served({"extend/signIn"}), std::vector<std::string>{"extend/signIn ok"}) << "one request for two taps";
    EXPECT_EQ(toasts, std::vector<std::string>{"Signed in: 0.88"});
    EXPECT_EQ(page->signBtn->title(), localized("ZPSignature_SignedToday"));
    EXPECT_TRUE(page->signLocked());
    EXPECT_EQ(openedPackets(*page), 1);
    EXPECT_EQ(page->seriesDayLbl->text(), "");

    // Together with the time already settled, this takes the clock past the end of the count, so
    // the total shows its final value.
    clock->advance(1.1);
    EXPECT_EQ(page->totalMoneyLable->text(), "0.88");
    // The balance the app holds comes with the balance request's reply,
    // which a busy machine may hand over after the page has drawn.
    EXPECT_TRUE(client->runUntil([] { return AppDelegateHooks::shared().myMoney().fen() == 88; }))
        << AppDelegateHooks::shared().myMoney().fen();

    EXPECT_EQ(stored("SELECT COUNT(*) FROM user_sign_ins WHERE userId = ?", {std::stoll(annId)}), "1");
    // The device the sign-in names is this install's, and stays so across app starts.
    const std::string device = stored("SELECT device FROM user_sign_in_devices WHERE userId = ?", {std::stoll(annId)});
    EXPECT_EQ(device, platform::DeviceInfo::installIdentifier());
    // group_concat joins all matching entries, so an award booked twice would read "88,88" and not
    // "88". The amount is in fen: 0.88 is 88.
    EXPECT_EQ(stored("SELECT group_concat(fen) FROM ledger_journal WHERE userId = ? AND kind = 19", {std::stoll(annId)}),
              "88");
    // Sent past the page, whose button is locked by now, so the refusal is the stack's own; the
    // row count after it must still be 1.
    const auto again = client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
        server.users().requestUserSignInWithUserId(annId, to);
    });
    EXPECT_FALSE(again.ok()) << "the stack books one a day";
    EXPECT_EQ(stored("SELECT COUNT(*) FROM user_sign_ins WHERE userId = ?", {std::stoll(annId)}), "1");
    const auto week = client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
        server.users().requestUserSignHandle7DaySignWithUserId(annId, to);
    });
    ASSERT_TRUE(week.ok());
    EXPECT_EQ(week.dict.value("signStatus", -1), 1);
    EXPECT_EQ(week.dict.value("seriesSignCount", -1), 1);
    // The award list pairs a day in the series with its amount: day 1, 0.88.
    EXPECT_EQ(week.dict.value("signAward", std::string()), "1:0.88");
    // The month calendar reads the same records (the month of the stack's day).
    const std::string signedMonth = stored("SELECT substr(day, 1, 7) FROM user_sign_ins WHERE userId = ?", {std::stoll(annId)});
    const auto month = client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
        server.users().requestUserSignMothWithUserId(annId, signedMonth,
                                                     to);
    });
    ASSERT_TRUE(month.ok());
    // One sign-in gives one entry in that month; the month comes from the stored record so that it
    // cannot differ from the stack's day.
    EXPECT_EQ(month.array.size(), 1u) << month.dict.dump() << month.array.dump();
    // Drops the shared objects held in memory, so the identifier must come back from what the
    // install has stored.
    reopenApp();
    EXPECT_EQ(platform::DeviceInfo::installIdentifier(), device) << "the next app start names the same device";
}

TEST_F(SignatureStackTest, TheWeekOpensAtMostSevenPacketsAndShowsTheFirstAward) {
    makeUser("13900000952", "Ann", false);
    setLevel("13900000952", 2);
    signInAsAnn("13900000952");
    auto page = open();
    ASSERT_TRUE(weekArrived());
    // Handed over only after the stack's own week reply has arrived, which could otherwise
    // overwrite it. A series of 9 must open 7 packets while the label still says 9, and the total
    // aims at the first award, 0.88, not at the sum of the three.
    page->replyArrived(std::string(zpendpoints::kExtendGetUserSignDateByWeek),
                       {{"seriesSignCount", 9}, {"signStatus", 0}, {"signAward", "1:0.88,2:0.50,3:1"}});
    EXPECT_EQ(openedPackets(*page), 7);
    EXPECT_EQ(page->totalMoneyLable->text(), "0.00");
    clock->advance(0.5);
    // Half of 0.88 is 0.44; the bounds of 0.3 and 0.6 leave room for the steps of the count while
    // ruling out a jump straight to the end.
    const double halfway = std::stod(page->totalMoneyLable->text());
    EXPECT_GT(halfway, 0.3);
    EXPECT_LT(halfway, 0.6);
    EXPECT_EQ(page->seriesDayLbl->text(), zpsettings::filled(localized("ZPSignature_Series"), "9"));
    EXPECT_FALSE(page->signLocked());
    clock->advance(0.6);
    EXPECT_EQ(page->totalMoneyLable->text(), "0.88");
    window->layoutIfNeeded();
    driver->writeSnapshot("signature-week");
    const PixelProbe probe(window->snapshot());
    // The first and the last day, so both ends of the week are seen to be drawn.
    for (int day : {1, 7}) {
        const auto frame = driver->frameInWindow(*packet(*page, day));
        // The opened packet's paper above its red pocket.
        EXPECT_TRUE(PixelProbe::near(probe.at({frame.midX(), frame.minY() + 6}), platform::Color::fromRgb(0xFFF3E0)))
            << day << " " << PixelProbe::describe(probe.at({frame.midX(), frame.minY() + 6}));
    }
    const auto button = driver->frameInWindow(*page->signBtn);
    EXPECT_TRUE(PixelProbe::near(probe.at({button.minX() + 30, button.midY()}), platform::Color::whiteColor()));

    // The amount is what follows the first colon of the first entry: "1:0.88,2:1" is cut at the
    // comma to "1:0.88" and gives "0.88", and "a:b:c" keeps its later colon as "b:c". An entry
    // without a colon, an empty text and a null all give an empty amount.
    struct Case {
        nlohmann::json award;
        const char* amount;
    } cases[] = {{"1:0.88,2:1", "0.88"}, {"2:3", "3"}, {"5", ""}, {"", ""}, {nullptr, ""}, {"a:b:c", "b:c"}};
    for (const auto& c : cases) EXPECT_EQ(Signature::awardAmount(c.award), c.amount) << c.award.dump();
}

} // namespace
