// The member card on the headless window, hosted by a small fixture that
// plays the room's part (it records what the card reports): the role table
// of member against viewer, the refusals an admin meets on another admin's
// card, the anchor's editing of the room's name and notice, the shown
// states, the admin button's 1-s guard, and the two cards as snapshots.

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPLiveMemDetail_QVView.h"
#include "QV_ZPLiveMem_QVObject.h"
#include "TextView.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Card = QV_ZPLiveMemDetail_QVView;
using Member = QV_ZPLiveMem_QVObject;

// What the live room hears from the card.
class CardRoom : public ZPLiveMemDetailDelegate {
public:
    void memDetailViewDelegate(const std::shared_ptr<Member>& member, std::int64_t actionType) override {
        // Reports pile up in the order they come, and nothing in this fixture closes the card, so
        // a test can tap on after a close and compare the whole list at the end.
        actions.push_back(actionType);
        lastMember = member;
    }
    void memDetailViewUpdateRoom(const std::string& roomName, const std::string& notice) override {
        updates.emplace_back(roomName, notice);
    }
    std::vector<std::int64_t> actions;
    std::shared_ptr<Member> lastMember;
    std::vector<std::pair<std::string, std::string>> updates;
};

// Puts a recording room, and recorders for the app's toasts and message overlays, around each
// test. Cards opened in one test report to the same room, so their actions land in one list.
class LiveMemberCardTest : public WidgetViewsTest {
protected:
    // The recorders go in after the reset, which would otherwise clear them. They hold this
    // fixture's address, so TearDown resets the hooks again before the fixture goes.
    void SetUp() override {
        WidgetViewsTest::SetUp();
        AppDelegateHooks::resetForTesting();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double seconds) {
            overlays.emplace_back(text, seconds);
        };
        room = std::make_shared<CardRoom>();
    }
    void TearDown() override {
        AppDelegateHooks::resetForTesting();
        WidgetViewsTest::TearDown();
    }
    // Builds the record from a dictionary, as the room's data comes. With type 3 and no state
    // given, the userId is 10000103 and the state 0, which is not muted; a state of 1 is muted.
    static std::shared_ptr<Member> member(std::int64_t type, std::int64_t state = 0) {
        return Member::liveMemObjectWith({{"userId", 10000100 + type}, {"nickName", "观众" + std::to_string(type)},
                                          {"type", type}, {"state", state}});
    }
    // Opened as the room opens it: the full-screen frame, the dimmed
    // background, the room's name and notice on the anchor's card.
    std::shared_ptr<Card> open(const std::shared_ptr<Member>& shown, std::int64_t viewer) {
        auto card = Card::memDetailView(shown, viewer, true, window->bounds());
        card->delegate = room;
        if (shown->isAnchor()) {
            card->setRoomName(std::string("周末歌会"));
            card->setNotice(std::string("八点开始"));
        }
        return add(card);
    }
    static std::string shownTitle(platform::Button& button) { return button.titleLabel()->text(); }

    std::shared_ptr<CardRoom> room;
    std::vector<std::string> toasts;
    std::vector<std::pair<std::string, double>> overlays;
};

// Role 1 is the anchor, 2 an admin and 3 an ordinary member. Two rules run through the rows: gag
// and kick need a viewer of role 1 or 2 and a member who is not the anchor, and the admin button
// needs the anchor as viewer on top of that.
TEST_F(LiveMemberCardTest, TheRoleTableDecidesWhichButtonsTheCardOffers) {
    struct Case {
        std::int64_t member, viewer;
        // The row 2, 2 expects gag and kick to be there although both are refused when tapped,
        // which the refusals test covers.
        bool admin, gag, kick, roomTexts, edit;
    };
    // Member shown against viewer; 0 is a viewer the room has no record of.
    const std::vector<Case> cases = {
        {1, 1, false, false, false, true, true},  {1, 2, false, false, false, true, false},
        {1, 3, false, false, false, true, false}, {1, 0, false, false, false, true, false},
        {2, 1, true, true, true, false, false},   {2, 2, false, true, true, false, false},
        {2, 3, false, false, false, false, false}, {2, 0, false, false, false, false, false},
        {3, 1, true, true, true, false, false},   {3, 2, false, true, true, false, false},
        {3, 3, false, false, false, false, false}, {3, 0, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("member " + std::to_string(c.member) + " seen by " + std::to_string(c.viewer));
        auto card = open(member(c.member), c.viewer);
        EXPECT_TRUE(card->hisPageButton);
        // A button the viewer is not offered is a null pointer, not a hidden view, so code that
        // reaches for one must check it first.
        EXPECT_EQ(card->qv_managerButton != nullptr, c.admin);
        EXPECT_EQ(card->qv_shutUpButton != nullptr, c.gag);
        EXPECT_EQ(card->qv_kickButton != nullptr, c.kick);
        EXPECT_EQ(card->roomNameText != nullptr && card->noticeText != nullptr, c.roomTexts);
        EXPECT_EQ(card->editName != nullptr && card->editNotice != nullptr, c.edit);
        // The text views are null on other members' cards, so they are read just where the row
        // promises them.
        if (c.roomTexts) {
            EXPECT_EQ(card->roomNameText->text(), "周末歌会");
            EXPECT_EQ(card->noticeText->text(), "八点开始");
        }
        // Takes the card off the window so that the next row's card does not lie over this one.
        card->removeFromSuperview();
    }
}

TEST_F(LiveMemberCardTest, TheCardsTapsReportTheirActions) {
    auto card = open(member(3), 1);
    ASSERT_TRUE(driver->tap(card->hisPageButton));
    ASSERT_TRUE(driver->tap(card->qv_managerButton));
    ASSERT_TRUE(driver->tap(card->qv_shutUpButton));
    ASSERT_TRUE(driver->tap(card->qv_kickButton));
    ASSERT_TRUE(driver->tap(card->closeButton));
    // The dimmed background beside the white card.
    driver->tapAt(platform::Point(10, window->bounds().height() - 20));
    // In tap order: the member's page is 1, admin 2, gag 4, kick 3, and both the close button and
    // the background give 0. The gag's number comes after the kick's though its button stands
    // before it, so the numbers can't be taken from the buttons' places.
    EXPECT_EQ(room->actions, (std::vector<std::int64_t>{1, 2, 4, 3, 0, 0}));
    // Compares the pointers: the room is handed the very record the card shows, not a copy.
    EXPECT_EQ(room->lastMember, card->memData);
    // A management tap from any other sender closes.
    platform::Button stranger;
    card->manageGroupButtonAction(stranger);
    EXPECT_EQ(room->actions.back(), Card::kActionClose);
    // A card whose room has gone reports nothing.
    room.reset();
    ASSERT_TRUE(driver->tap(card->qv_kickButton));
}

TEST_F(LiveMemberCardTest, AnAdminOnAnotherAdminsCardOnlyMeetsRefusals) {
    auto card = open(member(2), 2);
    ASSERT_TRUE(card->qv_shutUpButton);
    // Without the admin button the gag starts the row at 15, and the kick follows at 110: past the
    // gag's width of 80 and a gap of 15.
    EXPECT_EQ(card->qv_shutUpButton->frame().x(), 15);
    EXPECT_EQ(card->qv_kickButton->frame().x(), 15 + 80 + 15);
    ASSERT_TRUE(driver->tap(card->qv_shutUpButton));
    ASSERT_TRUE(driver->tap(card->qv_kickButton));
    // The refusal is decided inside the card, before the room is told anything.
    EXPECT_TRUE(room->actions.empty());
    const std::vector<std::pair<std::string, double>> refused = {
        {localized("ZP_NoRightToSilenceTheAdministrator"), 1.0}, {localized("ZP_NoRightToKickOutTheCaretaker"), 1.0}};
    EXPECT_EQ(overlays, refused);
    // The anchor's admin button sits first; the gag follows it.
    auto anchorsView = open(member(2), 1);
    EXPECT_EQ(anchorsView->qv_managerButton->frame().x(), 20);
    // That is 135: the admin button is 100 wide, wider than the gag, with the same gap of 15.
    EXPECT_EQ(anchorsView->qv_shutUpButton->frame().x(), 20 + 100 + 15);
}

TEST_F(LiveMemberCardTest, TheButtonsShowTheMembersAdminAndGagStates) {
    auto gagged = open(member(3, 1), 1);
    EXPECT_TRUE(gagged->qv_shutUpButton->isSelected());
    EXPECT_EQ(shownTitle(*gagged->qv_shutUpButton), localized("ZPLiveVC_GagCancel"));
    EXPECT_FALSE(gagged->qv_managerButton->isSelected());
    EXPECT_EQ(shownTitle(*gagged->qv_managerButton), localized("ZPLiveVC_SetTheAdmin"));

    auto admin = open(member(2), 1);
    EXPECT_TRUE(admin->qv_managerButton->isSelected());
    EXPECT_EQ(shownTitle(*admin->qv_managerButton), localized("ZPLiveVC_IsTheAdmin"));
    EXPECT_EQ(shownTitle(*admin->qv_shutUpButton), localized("ZPLiveVC_SetGag"));

    // The room lifts the gag and tells the card.
    gagged->memData->state = 0;
    // Setting the state does not by itself bring the buttons in line; updateShow makes the card
    // read memData again.
    gagged->updateShow();
    EXPECT_FALSE(gagged->qv_shutUpButton->isSelected());
    EXPECT_TRUE(gagged->qv_shutUpButton->isEnabled());
}

TEST_F(LiveMemberCardTest, TwoTapsOnTheAdminButtonUnderASecondApartReportOnce) {
    auto card = open(member(3), 1);
    ASSERT_TRUE(driver->tap(card->qv_managerButton));
    // At 0.6 s the second tap falls inside the guard and is dropped.
    advance(0.6);
    ASSERT_TRUE(driver->tap(card->qv_managerButton));
    EXPECT_EQ(room->actions, std::vector<std::int64_t>{Card::kActionAdmin});
    // The clock now stands 1.6 s after the reported tap and 1.0 s after the dropped one, so the
    // third tap is reported.
    advance(1.0);
    ASSERT_TRUE(driver->tap(card->qv_managerButton));
    EXPECT_EQ(room->actions, (std::vector<std::int64_t>{Card::kActionAdmin, Card::kActionAdmin}));
}

// One button serves both ends of an edit: the first tap unlocks the text and turns the title to
// save, the second checks both texts and then reports them or asks for what is missing.
TEST_F(LiveMemberCardTest, TheAnchorEditsAndSavesTheRoomsNameAndNotice) {
    auto card = open(member(1), 1);
    ASSERT_TRUE(driver->tap(card->editName));
    EXPECT_TRUE(card->editName->isSelected());
    EXPECT_EQ(shownTitle(*card->editName), localized("ZP_LiveSave"));
    EXPECT_TRUE(card->roomNameText->isEditable());
    EXPECT_TRUE(card->roomNameText->isFirstResponder());
    // The other edit button is out of reach meanwhile, so the two texts are edited one at a time.
    EXPECT_TRUE(card->editNotice->isHidden());
    card->roomNameText->setText("夜谈");
    ASSERT_TRUE(driver->tap(card->editName));
    EXPECT_FALSE(card->roomNameText->isEditable());
    EXPECT_FALSE(card->roomNameText->isFirstResponder());
    EXPECT_FALSE(card->editNotice->isHidden());
    // A save sends both texts, the untouched notice along with the new name.
    EXPECT_EQ(room->updates, (std::vector<std::pair<std::string, std::string>>{{"夜谈", "八点开始"}}));

    // The notice's edit hides the name's; an empty notice is not saved.
    ASSERT_TRUE(driver->tap(card->editNotice));
    EXPECT_TRUE(card->editName->isHidden());
    card->noticeText->setText("");
    ASSERT_TRUE(driver->tap(card->editNotice));
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_LiveFillInTheFull")});
    // The one update is the name's save from before; the refused notice added none.
    EXPECT_EQ(room->updates.size(), 1u);
    EXPECT_EQ(card->roomNameText->text(), "夜谈");
    EXPECT_TRUE(room->actions.empty());
}

TEST_F(LiveMemberCardTest, EndingAnEditWithAnEmptyNameOrNoticeAsksForBothAndSavesNothing) {
    struct Case {
        const char* name;
        bool editingName;
        std::string roomName, notice;
    };
    const std::vector<Case> cases = {
        {"the name's edit with an empty notice", true, "夜谈", ""},
        {"the name's edit with an empty name", true, "", "八点开始"},
        {"the notice's edit with an empty name", false, "", "八点开始"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The toasts are compared whole, so those of the case before must go. The room's lists are
        // not cleared and have to stay empty across all the cases.
        toasts.clear();
        auto card = open(member(1), 1);
        const auto& edit = c.editingName ? card->editName : card->editNotice;
        ASSERT_TRUE(driver->tap(edit));
        // Both texts are written in code, the one not being edited too; that is how the name's
        // edit can end with an empty notice.
        card->roomNameText->setText(c.roomName);
        card->noticeText->setText(c.notice);
        ASSERT_TRUE(driver->tap(edit));
        EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_LiveFillInTheFull")});
        EXPECT_TRUE(room->updates.empty());
        EXPECT_TRUE(room->actions.empty());
        // The texts stay as they were written.
        EXPECT_EQ(card->roomNameText->text(), c.roomName);
        EXPECT_EQ(card->noticeText->text(), c.notice);
        card->removeFromSuperview();
    }
}

TEST_F(LiveMemberCardTest, TheAnchorsAndAMembersCardsAsSnapshots) {
    const platform::Color theme = QV_SkinManage::sharedInstance().themeColor();
    // Takes a place inside the view and reads the pixel there, adding the view's offset in the
    // window. It relies on settled frames, so layout runs before the snapshot and the probe.
    const auto at = [](const PixelProbe& probe, const std::shared_ptr<platform::View>& view, double x, double y) {
        const auto f = view->frameInWindow();
        return probe.at(platform::Point(f.x() + x, f.y() + y));
    };
    {
        auto card = open(member(1), 1);
        driver->layout();
        driver->writeSnapshot("anchor");
        const PixelProbe probe(window->snapshot());
        // White card, the room dimmed around it (half-black over a window
        // with nothing below), no management row.
        const auto inside = at(probe, card->mainView, 5, card->mainView->bounds().height() - 85);
        EXPECT_TRUE(PixelProbe::near(inside, platform::Color::whiteColor())) << PixelProbe::describe(inside);
        const auto dim = probe.at(platform::Point(10, 20));
        EXPECT_TRUE(PixelProbe::near(dim, platform::Color::blackColor().withAlpha(0.5))) << PixelProbe::describe(dim);
        card->removeFromSuperview();
    }
    auto card = open(member(3), 1);
    driver->layout();
    driver->writeSnapshot("member");
    const PixelProbe probe(window->snapshot());
    for (const auto& button : {card->qv_managerButton, card->qv_shutUpButton, card->qv_kickButton}) {
        const auto corner = at(probe, button, 2, 15);
        EXPECT_TRUE(PixelProbe::near(corner, theme)) << PixelProbe::describe(corner);
    }
    // The avatar's placeholder in the middle of the card.
    const auto avatar = at(probe, card->headImgView, 32, 10);
    EXPECT_FALSE(PixelProbe::near(avatar, platform::Color::whiteColor())) << PixelProbe::describe(avatar);
    // The red close mark's centre.
    const auto close = at(probe, card->closeButton, 15, 15);
    // Bounds on two channels tell red from white, whose green is as high as its red.
    EXPECT_GT(close.red, 0.8);
    EXPECT_LT(close.green, 0.3);
}

} // namespace
