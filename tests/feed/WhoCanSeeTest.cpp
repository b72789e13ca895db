// The who-can-see picker on the headless window and the manual clock, over
// a real label table and friend table in the signed-in user's database:
// the result of finish, the label rows and their members, the options
// opening and closing, the friend picker's road, the label editor's save
// (on the loopback API) and a snapshot.

#include "FeedScreenTestSupport.h"
#include "contacts/LabelStoreTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPNewLabel_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPWhoCanSee_QVCell.h"
#include "WhoCanSeeViewController.h"
#include "ZPContactsNotifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Picker = WhoCanSeeViewController;
using Ids = std::vector<std::string>;

// The composer's side: what finish handed back.
struct WhoCanSeeComposer : VisibelDelegate {
    int calls = 0;
    int index = -1;
    std::vector<std::pair<std::string, std::string>> users;
    Ids labels;
    Ids friends;
    void seeVisibel(int option, const std::vector<std::shared_ptr<QV_ZPUserObject>>& picked,
                    const std::vector<std::shared_ptr<QV_ZPLabelObject>>& pickedLabels,
                    const std::vector<std::shared_ptr<QV_ZPUserObject>>& pickedFriends) override {
        ++calls;
        index = option;
        users.clear();
        for (const auto& u : picked) users.emplace_back(u->userId, u->userNickname);
        labels.clear();
        for (const auto& l : pickedLabels) labels.push_back(l->groupId);
        friends.clear();
        for (const auto& f : pickedFriends) friends.push_back(f->userId);
    }
};

} // namespace

class WhoCanSeeTest : public FeedScreenTest {
protected:
    static constexpr const char* kBob = "200010";
    static constexpr const char* kCat = "200011";
    static constexpr const char* kDan = "200012";
    // A member the friend table does not know.
    static constexpr const char* kStranger = "900001";

    void SetUp() override {
        FeedScreenTest::SetUp();
        QV_ZPLabelObject::resetForTesting();
        storeFriend(kBob, "Bob");
        storeFriend(kCat, "Cat");
        storeFriend(kDan, "Dan");
    }

    static void storeFriend(const std::string& id, const std::string& name) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        row->status = 2;
        ASSERT_TRUE(row->insert()) << id;
    }
    static std::shared_ptr<QV_ZPLabelObject> storeLabel(const std::string& id, const std::string& name,
                                                        const std::string& members) {
        return labeltest::storeLabel(kMe, id, name, members);
    }
    static std::map<std::string, std::string> storedMembers() { return labeltest::storedMembers(); }
    static std::shared_ptr<QV_ZPLabelObject> stored(const std::string& id) {
        for (const auto& label : QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal())
            if (label->groupId == id) return label;
        return nullptr;
    }

    // Opens the picker as the composer does, with its own lists.
    std::shared_ptr<Picker> open(int visibility, const Ids& pickedLabels = {},
                                 std::vector<std::shared_ptr<QV_ZPUserObject>> pickedFriends = {}) {
        labels = std::make_shared<std::vector<std::shared_ptr<QV_ZPLabelObject>>>();
        for (const auto& id : pickedLabels) labels->push_back(stored(id));
        friends = std::make_shared<std::vector<std::shared_ptr<QV_ZPUserObject>>>(std::move(pickedFriends));
        auto screen = std::make_shared<Picker>();
        screen->setTitle(localized("ZPBlog_whocansee"));
        screen->qv_visibelDelegate = composer;
        screen->type = visibility;
        screen->qv_selLabelsArray = labels;
        screen->qv_mailListUserArray = friends;
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    // A tap on an option's header, as a person taps it.
    void tapOption(Picker& screen, int option) {
        window->layoutIfNeeded();
        auto title = driver->findByText(screen.titleArray[static_cast<std::size_t>(option)]);
        ASSERT_TRUE(title) << option;
        // The texts take no touches: the tap goes to the header's button.
        ASSERT_TRUE(driver->tap(title->superview())) << option;
        settle();
    }
    std::shared_ptr<QV_ZPWhoCanSee_QVCell> labelRow(Picker& screen, int row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZPWhoCanSee_QVCell>(
            screen.table->cellForRowAtIndexPath({screen.checkIndex, row}));
    }
    int rows(Picker& screen, int option) { return screen.table->numberOfRows(option); }
    static Ids groupIds(const std::vector<std::shared_ptr<QV_ZPLabelObject>>& list) {
        Ids ids;
        for (const auto& l : list) ids.push_back(l ? l->groupId : "<null>");
        return ids;
    }
    // Taps the address-book row, picks the friends in the friend picker
    // and confirms; the picker's label question is up then.
    std::shared_ptr<QV_ZPSelectFriends_QVVC> pickFriends(const Ids& ids) {
        window->layoutIfNeeded();
        auto addressBook = driver->findByText(localized("ZP_FromTheAddressBookSelection"));
        EXPECT_TRUE(addressBook && driver->tap(addressBook->superview()));
        settle();
        auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
        if (!picker) return nullptr;
        EXPECT_TRUE(runUntil([&] { return picker->groupingsShown() > 0; }));
        settle();
        for (const auto& id : ids) {
            const auto path = picker->indexPathOfUser(id);
            EXPECT_TRUE(path) << id;
            if (path) picker->didSelectRow(*picker->tableView, *path);
        }
        picker->onAdd();
        EXPECT_TRUE(driver->topAlert());
        return picker;
    }
    void finish(Picker& screen) {
        ASSERT_TRUE(driver->tap(screen.finishBtn));
        settle();
    }
    static std::shared_ptr<QV_ZPUserObject> person(const std::string& id, const std::string& name) {
        return FeedScreenTest::person(id, name);
    }

    std::shared_ptr<WhoCanSeeComposer> composer = std::make_shared<WhoCanSeeComposer>();
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPLabelObject>>> labels;
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPUserObject>>> friends;
};

using Users = std::vector<std::pair<std::string, std::string>>;

// What finish hands back for the picks the composer kept: the labels'
// members in order, then the single friends, each id once, by stored
// nickname or else by id; an empty label adds nobody; public and private
// hand the users back too.
TEST_F(WhoCanSeeTest, FinishHandsBackEachUserOnceInOrderOfFirstAppearance) {
    storeLabel("g-1", "Family", std::string(kBob) + "," + kCat);
    storeLabel("g-2", "Work", std::string(kCat) + "," + kDan);
    storeLabel("g-3", "Empty", "");
    storeLabel("g-4", "Met once", std::string(kStranger) + "," + kBob);
    struct Case {
        const char* what;
        int visibility;
        Ids labels;
        std::vector<std::shared_ptr<QV_ZPUserObject>> friends;
        Users users;
    };
    const std::vector<Case> cases = {
        {"two labels sharing a member", 3, {"g-2", "g-1"}, {}, {{kCat, "Cat"}, {kDan, "Dan"}, {kBob, "Bob"}}},
        {"a friend also in a label", 4, {"g-1"}, {person(kCat, "Cat"), person(kDan, "Dan")},
         {{kBob, "Bob"}, {kCat, "Cat"}, {kDan, "Dan"}}},
        {"an empty label", 3, {"g-3"}, {}, {}},
        {"an empty label beside another", 3, {"g-3", "g-1"}, {}, {{kBob, "Bob"}, {kCat, "Cat"}}},
        {"a member without a name", 3, {"g-4"}, {}, {{kStranger, kStranger}, {kBob, "Bob"}}},
        {"a friend handed in without a name", 4, {}, {person(kDan, "")}, {{kDan, "Dan"}}},
        {"public", 1, {"g-2"}, {}, {{kCat, "Cat"}, {kDan, "Dan"}}},
        {"private", 2, {}, {person(kBob, "Bob")}, {{kBob, "Bob"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        composer->calls = 0;
        auto screen = open(c.visibility, c.labels, c.friends);
        finish(*screen);
        EXPECT_EQ(composer->calls, 1);
        EXPECT_EQ(composer->index, c.visibility - 1);
        EXPECT_EQ(composer->users, c.users);
        EXPECT_EQ(composer->labels, c.labels);
        EXPECT_EQ(navigation->topViewController(), home);
    }
}

// A member the friend table does not know stays in its label, on screen
// (by id) and in the store, on opening and after a saved label; loading
// only drops empty entries and repeats.
TEST_F(WhoCanSeeTest, AMemberWithoutALocalNameStaysAndShowsById) {
    storeLabel("g-1", "Family", std::string(kBob) + ",," + kStranger + "," + kBob);
    auto screen = open(3);
    tapOption(*screen, 2);
    ASSERT_EQ(rows(*screen, 2), 2);
    auto row = labelRow(*screen, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title->text(), "Family");
    EXPECT_EQ(row->userNames->text(), "Bob, " + std::string(kStranger));
    EXPECT_EQ(storedMembers(), (std::map<std::string, std::string>{{"g-1", std::string(kBob) + "," + kStranger}}));

    platform::NotificationCenter::defaultCenter().post(zpcontacts::kLabelVCRefreshNotification);
    settle();
    EXPECT_EQ(labelRow(*screen, 0)->userNames->text(), "Bob, " + std::string(kStranger));
    EXPECT_EQ(storedMembers(), (std::map<std::string, std::string>{{"g-1", std::string(kBob) + "," + kStranger}}));
}

// The chosen option opens and closes on each tap (its arrow turning);
// another option becomes the chosen one, open, and throws the picks away,
// in the composer's own lists.
TEST_F(WhoCanSeeTest, TheChosenOptionTogglesAndAnotherEmptiesThePicks) {
    storeLabel("g-1", "Family", kBob);
    auto screen = open(3, {"g-1"}, {person(kCat, "Cat")});
    EXPECT_EQ(screen->checkIndex, 2);
    EXPECT_EQ(rows(*screen, 2), 0) << "all options start closed";
    const auto arrowOf = [&](int option) {
        window->layoutIfNeeded();
        for (const auto& view : driver->findAllByClass("ImageView")) {
            auto image = std::static_pointer_cast<platform::ImageView>(view);
            const auto frame = driver->frameInWindow(*view);
            const double optionTop = screen->table->frameInWindow().y() +
                                     screen->table->rectForSection(option).y() - screen->table->contentOffset().y;
            if (frame.width() == 12 && std::abs(frame.y() - (optionTop + 19)) < 0.5) return image->image();
        }
        return platform::ImageRef();
    };
    EXPECT_EQ(arrowOf(2), QV_SkinManage::imageNamed(Picker::kArrowUpImage));
    for (int expanded : {1, 0, 1}) {
        tapOption(*screen, 2);
        EXPECT_EQ(rows(*screen, 2), expanded ? 2 : 0);
        EXPECT_EQ(arrowOf(2), QV_SkinManage::imageNamed(expanded ? Picker::kArrowDownImage : Picker::kArrowUpImage));
        EXPECT_EQ(groupIds(*labels), Ids{"g-1"});
        EXPECT_EQ(friends->size(), 1u);
    }
    tapOption(*screen, 3);
    EXPECT_EQ(screen->checkIndex, 3);
    EXPECT_EQ(rows(*screen, 3), 2);
    EXPECT_EQ(rows(*screen, 2), 0);
    EXPECT_TRUE(labels->empty());
    EXPECT_TRUE(friends->empty());
    EXPECT_EQ(arrowOf(3), QV_SkinManage::imageNamed(Picker::kArrowDownImage));
    EXPECT_FALSE(labelRow(*screen, 0)->contentBtn->isSelected());
    tapOption(*screen, 0);
    EXPECT_EQ(screen->checkIndex, 0);
    EXPECT_EQ(rows(*screen, 3), 0);
    finish(*screen);
    EXPECT_EQ(composer->index, 0);
    EXPECT_TRUE(composer->users.empty());
}

// With no label stored the open option still has the address-book row:
// the friend picker opens, its picks ("ignore" the label question) become
// the single friends, named on the row, and reopening shows them picked.
TEST_F(WhoCanSeeTest, SingleFriendsArePickableWithNoLabelsStored) {
    auto screen = open(3);
    tapOption(*screen, 2);
    ASSERT_EQ(rows(*screen, 2), 1);
    auto picker = pickFriends({kDan, kBob});
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->type, QV_ZPSelectFriends_QVVC::kTypeLabelMembers);
    ASSERT_TRUE(driver->answerAlert(localized("ZP_Ignore")));
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    ASSERT_EQ(friends->size(), 2u);
    EXPECT_EQ((Ids{(*friends)[0]->userId, (*friends)[1]->userId}), (Ids{kDan, kBob}));
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->findByText("Dan,Bob"));

    ASSERT_TRUE(driver->tap(driver->findByText(localized("ZP_FromTheAddressBookSelection"))->superview()));
    settle();
    auto again = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->existSet, (std::set<std::string>{kBob, kDan}));
    again->actionQuit();
    settle();

    finish(*screen);
    EXPECT_EQ(composer->index, 2);
    EXPECT_EQ(composer->users, (Users{{kDan, "Dan"}, {kBob, "Bob"}}));
}

// "Save as label" on the friend picker's question opens the label editor
// on the picks, over the picker; once saved, both have closed, the single
// friends are as they were and the new label is a row that can be picked.
TEST_F(WhoCanSeeTest, PicksSavedAsALabelComeBackAsAPickableRow) {
    http.on("POST", "/friendGroup/add", [](const RecordedRequest& request, TestReply& reply) {
        reply = TestReply::json(
            nlohmann::json{{"resultCode", 1},
                           {"data", {{"groupId", "g-9"}, {"userId", 10050}, {"groupName", request.formValue("groupName")}}}}
                .dump());
    });
    http.reply("POST", "/friendGroup/updateGroupUserList", TestReply::json(R"({"resultCode":1})"));
    auto screen = open(3, {}, {person(kDan, "Dan")});
    tapOption(*screen, 2);
    ASSERT_TRUE(pickFriends({kCat, kBob}));
    ASSERT_TRUE(driver->answerAlert(localized("ZP_DepositAsLabel")));
    settle();
    auto editor = std::dynamic_pointer_cast<QV_ZPNewLabel_QVVC>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), localized("ZP_SettingLabel"));
    ASSERT_TRUE(editor->labelObj);
    EXPECT_EQ(editor->labelObj->userIdList, std::string(kDan) + "," + kCat + "," + kBob);
    editor->labelName->setText("Club");
    editor->QV_doneBtnAction();
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == screen; }));
    settle();
    ASSERT_EQ(friends->size(), 1u);
    EXPECT_EQ((*friends)[0]->userId, kDan);
    ASSERT_EQ(rows(*screen, 2), 2);
    auto row = labelRow(*screen, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title->text(), "Club");
    EXPECT_EQ(row->userNames->text(), "Dan, Cat, Bob");
    EXPECT_FALSE(row->contentBtn->isSelected());
    ASSERT_TRUE(driver->tap(row->contentBtn));
    settle();
    EXPECT_EQ(groupIds(*labels), Ids{"g-9"});
}

// Two labels of one name are two picks: each row flips its own pick and
// tick, and finish gives both labels' members.
TEST_F(WhoCanSeeTest, TwoLabelsOfOneNameAreBothPickable) {
    storeLabel("g-1", "Team", kBob);
    storeLabel("g-2", "Team", kCat);
    auto screen = open(4);
    tapOption(*screen, 3);
    ASSERT_EQ(rows(*screen, 3), 3);
    for (int row : {0, 1}) {
        auto cell = labelRow(*screen, row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->selImageView->image(), QV_SkinManage::imageNamed(QV_ZPWhoCanSee_QVCell::kUnselectedImage));
        ASSERT_TRUE(driver->tap(cell->contentBtn)) << row;
        settle();
        EXPECT_TRUE(cell->contentBtn->isSelected()) << row;
        EXPECT_EQ(cell->selImageView->image(), QV_SkinManage::imageNamed(QV_ZPWhoCanSee_QVCell::kSelectedImage));
    }
    EXPECT_EQ(groupIds(*labels), (Ids{"g-1", "g-2"}));
    ASSERT_TRUE(driver->tap(labelRow(*screen, 0)->contentBtn));
    settle();
    EXPECT_EQ(groupIds(*labels), Ids{"g-2"});
    EXPECT_FALSE(labelRow(*screen, 0)->contentBtn->isSelected());
    EXPECT_TRUE(labelRow(*screen, 1)->contentBtn->isSelected());
    ASSERT_TRUE(driver->tap(labelRow(*screen, 0)->contentBtn));
    settle();
    finish(*screen);
    EXPECT_EQ(composer->index, 3);
    EXPECT_EQ(composer->users, (Users{{kCat, "Cat"}, {kBob, "Bob"}}));
}

// The pencil opens the label editor on the label; once it has saved
// (the loopback API taking the name and the members), the label is still
// picked, with its new members, in its place.
TEST_F(WhoCanSeeTest, APickedLabelStaysPickedWithItsNewMembersAfterTheEditorSaved) {
    storeLabel("g-1", "Family", kBob);
    storeLabel("g-2", "Work", kDan);
    http.on("POST", "/friendGroup/update", [](const RecordedRequest& request, TestReply& reply) {
        reply = TestReply::json(nlohmann::json{{"resultCode", 1},
                                               {"data",
                                                {{"groupId", request.formValue("groupId")},
                                                 {"userId", 10050},
                                                 {"groupName", request.formValue("groupName")}}}}
                                    .dump());
    });
    http.reply("POST", "/friendGroup/updateGroupUserList", TestReply::json(R"({"resultCode":1})"));
    auto screen = open(3, {"g-1", "g-2"});
    tapOption(*screen, 2);
    auto row = labelRow(*screen, 0);
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(row->editBtn));
    settle();
    auto editor = std::dynamic_pointer_cast<QV_ZPNewLabel_QVVC>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), localized("ZP_SettingLabel"));
    ASSERT_TRUE(editor->labelObj);
    EXPECT_EQ(editor->labelObj->groupId, "g-1");
    editor->array.push_back(person(kCat, "Cat"));
    editor->QV_doneBtnAction();
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == screen; }));
    settle();
    EXPECT_EQ(stored("g-1")->userIdList, std::string(kBob) + "," + kCat);
    EXPECT_EQ(groupIds(*labels), (Ids{"g-1", "g-2"}));
    EXPECT_EQ((*labels)[0]->userIdList, std::string(kBob) + "," + kCat);
    row = labelRow(*screen, 0);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->contentBtn->isSelected());
    EXPECT_EQ(row->userNames->text(), "Bob, Cat");
    finish(*screen);
    EXPECT_EQ(composer->users, (Users{{kBob, "Bob"}, {kCat, "Cat"}, {kDan, "Dan"}}));
}

// The picker with "only these" open: two labels, one picked, and the
// address-book row; the chosen option's red tick, the picked row's green
// tick beside the other's empty circle, the red finish button.
TEST_F(WhoCanSeeTest, aSnapshotWithAnOptionOpen) {
    storeLabel("g-1", "Family", std::string(kBob) + "," + kCat);
    storeLabel("g-2", "Work", std::string(kDan) + "," + kStranger);
    auto screen = open(3, {"g-1"}, {person(kDan, "Dan")});
    tapOption(*screen, 2);
    ASSERT_EQ(rows(*screen, 2), 3);
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("who_can_see");
    if (!path.empty()) std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());

    const auto finishFrame = driver->frameInWindow(*screen->finishBtn);
    EXPECT_TRUE(PixelProbe::near(probe.at({finishFrame.minX() + 6, finishFrame.midY()}), platform::Color::fromRgb(0xEF3C34),
                                 0.05))
        << PixelProbe::describe(probe.at({finishFrame.minX() + 6, finishFrame.midY()}));

    const double tableTop = driver->frameInWindow(*screen->table).y();
    const auto optionTop = [&](int option) { return tableTop + screen->table->rectForSection(option).y(); };
    const auto redIn = [&](platform::Rect area) {
        return probe.count(area, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xEF3C34), 0.15); });
    };
    EXPECT_GT(redIn({12, optionTop(2) + 15, 15, 15}), 10) << "the chosen option's tick";
    EXPECT_EQ(redIn({12, optionTop(0) + 15, 15, 15}), 0) << "no tick on another option";

    const auto greenIn = [&](platform::Rect area) {
        return probe.count(area, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x1AAD19), 0.12); });
    };
    const auto picked = driver->frameInWindow(*labelRow(*screen, 0)->selImageView);
    const auto other = driver->frameInWindow(*labelRow(*screen, 1)->selImageView);
    EXPECT_GT(greenIn(picked), 100) << "the picked label's tick";
    EXPECT_EQ(greenIn(other), 0) << "the other label's empty circle";
    EXPECT_TRUE(driver->findByText("Bob, Cat"));
    EXPECT_TRUE(driver->findByText("Dan, " + std::string(kStranger)));
    // The address-book row holds both its lines.
    auto names = driver->findByText("Dan");
    ASSERT_TRUE(names);
    const auto rowFrame = driver->frameInWindow(*screen->table->cellForRowAtIndexPath({2, 2}));
    EXPECT_LE(driver->frameInWindow(*names).maxY(), rowFrame.maxY());
    EXPECT_GE(driver->frameInWindow(*driver->findByText(localized("ZP_FromTheAddressBookSelection"))).minY(),
              rowFrame.minY());
}
