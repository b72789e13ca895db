// The remark-and-labels screen of one friend: the remark cut to 30 UTF-16
// units while typing, the label summary and its hint, the mobile number
// in the description, the picture; and the profile's hand-back, which
// sends the remark and keeps the friend's nickname.

#include "LabelsTestSupport.h"

#include "Application.h"
#include "Button.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "TextField.h"
#include "TextView.h"
#include "Utf16.h"
#include "ZPContactsNotifications.h"
#include "ZPFriendRemarkSave.h"

#include <string>
#include <vector>

namespace {

using Remark = QV_ZPSetNoteAndLabel_QVVC;

// Drives the remark screen through the test window and reads its widgets directly. A test takes
// the friend row from bob(), stores labels or sets row fields first, then lets openRemark build
// the screen, because the checks read what the screen shows once it is open. Looks are checked
// twice over, as widget properties and as pixels of a window snapshot. The last test starts one
// screen earlier, at the profile, and follows a save through the HTTP request, the stored user,
// the notification and the toast.
class RemarkScreenTest : public LabelsTest {};

TEST_F(RemarkScreenTest, TheRemarkIsCutTo30Utf16UnitsWhileTypingAndNeverSplitsAnEmoji) {
    auto remark = openRemark(bob());
    ASSERT_TRUE(remark->name->becomeFirstResponder());
    struct Case {
        std::string typed;
        std::string kept;
    };
    const std::string twentyNine(29, 'a');
    const std::vector<Case> cases = {
        {std::string(30, 'b'), std::string(30, 'b')},
        {std::string(31, 'c'), std::string(30, 'c')},
        // The emoji's two units would be units 30 and 31: it goes whole.
        {twentyNine + "\U0001F600", twentyNine},
        {std::string(28, 'd') + "\U0001F600x", std::string(28, 'd') + "\U0001F600"},
    };
    for (const auto& c : cases) {
        // One screen serves all four cases, so the field is emptied first; leftover text would
        // count towards the next case's 30 units.
        remark->name->setText("");
        // Typed text goes to whichever field has the focus, which is why the test first makes the
        // name field the first responder.
        ASSERT_TRUE(driver->typeText(c.typed));
        EXPECT_EQ(remark->name->text(), c.kept) << c.typed;
        // The limit counts UTF-16 units, not bytes: the last case keeps 28 letters and one emoji,
        // which is 28 + 2 = 30 units but 32 bytes of UTF-8.
        EXPECT_LE(platform::utf16Length(remark->name->text()), Remark::kRemarkMaxLength);
    }
    remark->detail->setText(std::string(200, 'e'));
    // The change handler is called by hand, so the size is read after it has had its chance to
    // shorten the text.
    remark->textViewDidChange();
    EXPECT_EQ(remark->detail->text().size(), 200u) << "the description has no limit";
}

TEST_F(RemarkScreenTest, TheSummaryShowsTheStoredLabelsOrTheHintInItsColour) {
    auto friendRow = bob();
    auto remark = openRemark(friendRow);
    EXPECT_EQ(remark->labContLab->text(), localized("ZPLabels_ClassifyHint"));
    EXPECT_EQ(remark->labContLab->textColor(), platform::Color::fromRgb(0xBAC3D5));
    // The first screen is left before any label is stored; the summary is then read from a second
    // screen opened on the same row.
    remark->actionQuit();

    storeLabel("g-1", "Work", kBob);
    // The members are one comma-separated string. Bob stands second here, so a test of the first
    // id alone would miss this label.
    storeLabel("g-2", "Gym", std::string(kCat) + "," + kBob);
    storeLabel("g-3", "Else", kCat);
    remark = openRemark(friendRow);
    // Labels are joined by a comma without a space, g-1 before g-2. "Else" holds only the other
    // friend and stays out.
    EXPECT_EQ(remark->labContLab->text(), "Work,Gym");
    EXPECT_EQ(remark->labContLab->textColor(), platform::Color::fromRgb(0x333333));
}

TEST_F(RemarkScreenTest, OnlyARunOfExactlyElevenDigitsThatIsAMobileNumberIsLinked) {
    struct Case {
        std::string describe;
        std::string linked; // "" for no link
        // True only where the whole description is the number: "call 13812345678 soon" gets its
        // link, yet following it opens nothing.
        bool dials;
    };
    const std::vector<Case> cases = {
        {"13812345678", "13812345678", true},
        {"call 13812345678 soon", "13812345678", false},
        {"138123456789", "", false},
        {"12012345678", "", false},             // eleven digits, no mobile number
        {"13812345678 or 15912345678", "15912345678", false}, // the last run is tested
        {"", "", false},
    };
    for (const auto& c : cases) {
        auto row = bob();
        row->describe = c.describe;
        auto remark = openRemark(row);
        const auto text = remark->detail->attributedText();
        std::string linked;
        // Keeps the link of the last linked run. In the row with two numbers that must be
        // 15912345678, so the first number ends up without the expected link.
        for (const auto& run : text.runs())
            if (run.attributes.link) {
                linked = *run.attributes.link;
                EXPECT_EQ(run.attributes.foregroundColor, platform::Color::redColor()) << c.describe;
                // The run's range counts UTF-16 units, so the text is cut with the UTF-16 helper
                // and not with std::string::substr.
                EXPECT_EQ(platform::utf16Substring(text.string(), run.range), linked) << c.describe;
            }
        EXPECT_EQ(linked, c.linked) << c.describe;
        // The application object is shared by all cases; without the reset, the URL opened by the
        // first row would still be listed in the later ones.
        platform::Application::shared().resetForTesting();
        // The handler returns true whether or not it dials, also for the empty link of the rows
        // without a number, so only the opened URLs tell the cases apart.
        EXPECT_TRUE(remark->textViewShouldInteractWithURL(linked));
        const auto& opened = platform::Application::shared().openedURLs();
        if (c.dials) {
            ASSERT_EQ(opened.size(), 1u) << c.describe;
            EXPECT_EQ(opened[0].url, "tel://" + c.describe);
        } else {
            EXPECT_TRUE(opened.empty()) << c.describe;
        }
        remark->actionQuit();
    }
}

TEST_F(RemarkScreenTest, SnapshotOfTheRemarkScreenWithItsLabels) {
    auto friendRow = bob();
    friendRow->remarkName = std::string("Bobby");
    friendRow->describe = std::string("Met at the climbing gym, 13812345678");
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Climbing", kBob);
    auto remark = openRemark(friendRow);
    // Frames have to be final before the snapshot, as the probes below look up pixels at the
    // positions the views report.
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("remark-screen");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    // The summary's dark text on the white card, right-aligned before the arrow.
    const platform::Rect summary = driver->frameInWindow(*remark->labContLab);
    const platform::Rect ink = probe.inkBounds(summary, platform::Color::whiteColor());
    EXPECT_GT(ink.width(), 40);
    // Right alignment is read from the ink itself: its right edge may lie at most 3 points from
    // the label's right edge.
    EXPECT_NEAR(ink.maxX(), summary.maxX(), 3);
    EXPECT_GT(probe.count(summary, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x333333), 0.1); }), 10);
    // The red Confirm in the header and the red number in the description.
    const platform::Rect confirm = driver->frameInWindow(*remark->confirmLabel);
    // Sampled 3 points inside the left edge at mid-height, to hit the button's fill and not its
    // caption.
    EXPECT_TRUE(PixelProbe::near(probe.at({confirm.x() + 3, confirm.midY()}), platform::Color::fromRgb(0xEF3C34)));
    EXPECT_GT(probe.count(driver->frameInWindow(*remark->detail),
                          [](platform::Color c) { return PixelProbe::near(c, platform::Color::redColor(), 0.2); }),
              20);
    // "Description" is drawn whole, wider than the 60 points a title starts with.
    auto describeTitle = std::dynamic_pointer_cast<platform::Label>(remark->describeView->subviews().front());
    // The title is found by position, as the first subview of describeView; a view inserted before
    // it makes this cast or the text check fail.
    ASSERT_TRUE(describeTitle);
    EXPECT_EQ(describeTitle->text(), "Description");
    EXPECT_GT(probe.inkBounds(driver->frameInWindow(*describeTitle), platform::Color::whiteColor()).width(), 70);
}

TEST_F(RemarkScreenTest, TheProfilesHandBackSendsTheRemarkAndKeepsTheNickname) {
    serveLabels();
    http.reply("POST", "/friends/remark", ok());
    auto friendRow = bob();
    std::vector<std::shared_ptr<QV_ZPUserObject>> announced;
    auto token = platform::observe(
        zpcontacts::kFriendRemarkNotification,
        [&](const std::shared_ptr<QV_ZPUserObject>& user) { announced.push_back(user); });
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = kBob;
    profile->init();
    navigation->pushViewController(profile, false);
    settle();
    ASSERT_TRUE(profile->qv_markAndTagView) << "a friend's profile offers the remark";
    ASSERT_TRUE(driver->tap(profile->qv_markAndTagView));
    settle();
    auto remark = std::dynamic_pointer_cast<Remark>(navigation->subViews().back());
    ASSERT_TRUE(remark);
    remark->name->setText("Bobby");
    remark->detail->setText("from work");
    remark->onSave();
    // Saving finishes only after the server's reply, so the test waits for the notification before
    // it looks at requests and stored data.
    ASSERT_TRUE(runUntil([&] { return !announced.empty(); }));
    settle();

    const auto requests = http.requestsTo("/friends/remark");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].formValue("toUserId"), kBob);
    EXPECT_EQ(requests[0].formValue("remarkName"), "Bobby");
    EXPECT_EQ(requests[0].formValue("describe"), "from work");
    // Read back from the user store and not from friendRow, which shows that the save reached the
    // stored user.
    auto stored = QV_ZPUserObject::sharedUserInstance()->getUserById(kBob);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->remarkName.value_or(""), "Bobby");
    EXPECT_EQ(stored->userNickname, "Bob") << "the nickname stays the friend's own";
    EXPECT_EQ(stored->describe.value_or(""), "from work");
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0]->userId, kBob);
    EXPECT_EQ(announced[0]->userNickname, "Bob");
    EXPECT_EQ(toasts.back(), localized("ZPAlert_SetOK"));
    EXPECT_TRUE(screenOnTop(profile));
    // The profile is on top again and already shows the remark in place of the nickname, although
    // the stored nickname is still "Bob".
    EXPECT_EQ(profile->nameLabel->text(), "Bobby");
}

} // namespace
