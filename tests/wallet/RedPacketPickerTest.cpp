// The red packet's receiver picker over a real member table: the members in
// pinyin sections (Han and Latin names), the user under the own nickname
// and remark name, the search by nickname or remark name, rows and boxes
// tapped through the window, the choice kept in its order across searches
// and rebuilds, a letter group of more than a thousand members, and the
// confirm that refuses an empty choice or hands the choice back and leaves.

#include "WalletScreensTestSupport.h"

#include "Button.h"
#include "PixelProbe.h"
#include "QV_SelectReceiveRedPacket_ViewController.h"
#include "QV_RoomData.h"
#include "QV_ZPUserObject.h"
#include "TextField.h"
#include "ZPLabel.h"
#include "ZPServer.h"
#include "memberData.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Picker = QV_SelectReceiveRedPacket_ViewController;
using PickerCell = QV_SelectReceiveRedPacket_QVCell;
using platform::IndexPath;

constexpr const char* kPickerRoom = "5f0c2a7e91b4d3c8a6e1f209";

struct PickerPerson {
    int64_t id;
    std::string name;
};

class RedPacketPickerTest : public WalletScreensTest {
protected:
    void SetUp() override {
        WalletScreensTest::SetUp();
        room = std::make_shared<QV_RoomData>();
        room->roomId = kPickerRoom;
        ZPServer::sharedServer().myself->userNickname = "Sticker";
        ZPServer::sharedServer().myself->remarkName = "Boss";
    }

    int64_t myId() const { return account.userId; }

    // The room's member table as the group screens store it; my own row
    // carries the room nickname "RoomMe".
    void storeMembers(const std::vector<PickerPerson>& people) {
        memberData::MemberList list;
        for (const auto& p : people) {
            auto m = std::make_shared<memberData>();
            m->userId = p.id;
            m->userNickName = p.name;
            m->cardName = p.name;
            m->role = 3;
            m->roomId = kPickerRoom;
            m->createTime = static_cast<double>(p.id);
            list.push_back(m);
        }
        ASSERT_TRUE(memberData::storeRoomMembers(kPickerRoom, list));
    }
    std::vector<PickerPerson> mixedRoom() const {
        return {{30001, "张三"}, {30002, "Alice"}, {30003, "李四"},    {30004, "bob"},
                {30005, "安妮"},  {30006, "3D"},    {30007, ""}, {myId(), "RoomMe"}};
    }

    std::shared_ptr<Picker> open() {
        auto screen = std::make_shared<Picker>();
        screen->roomId = kPickerRoom;
        screen->roomData = room;
        screen->selectcClaimBlock = [this](std::vector<std::string> ids, std::vector<std::string> names) {
            handed.push_back({std::move(ids), std::move(names)});
        };
        screen->init();
        navigation->pushViewController(screen, false);
        waitForList(*screen);
        return screen;
    }
    void waitForList(Picker& screen) {
        EXPECT_TRUE(runUntil([&] { return screen.groupingsStarted() > 0 && screen.groupingsShown() == screen.groupingsStarted(); }));
        settle(0.1);
    }

    static IndexPath pathOf(const Picker& screen, const std::string& id) {
        if (screen.isSearching()) {
            for (size_t r = 0; r < screen.searchArray.size(); ++r)
                if (screen.searchArray[r]->userId == id) return {0, static_cast<int>(r)};
            return {-1, -1};
        }
        for (size_t s = 0; s < screen.letterResultArr.size(); ++s)
            for (size_t r = 0; r < screen.letterResultArr[s].size(); ++r)
                if (screen.letterResultArr[s][r]->userId == id) return {static_cast<int>(s), static_cast<int>(r)};
        return {-1, -1};
    }
    // The row's cell, scrolled into view.
    std::shared_ptr<PickerCell> cellAt(Picker& screen, const IndexPath& path) {
        if (path.section < 0) return nullptr;
        screen.tableView->scrollToRow(path, platform::TableViewScrollPosition::Middle, false);
        driver->layout();
        return std::dynamic_pointer_cast<PickerCell>(screen.tableView->cellForRowAtIndexPath(path));
    }
    std::shared_ptr<PickerCell> cellOf(Picker& screen, const std::string& id) { return cellAt(screen, pathOf(screen, id)); }
    // A tap on the member's row through the window.
    void tapRow(Picker& screen, const std::string& id) {
        auto cell = cellOf(screen, id);
        ASSERT_TRUE(cell) << id;
        ASSERT_TRUE(driver->tap(*cell)) << "the row of " << id << " takes no tap";
        driver->settle();
    }
    // A tap on the member's box through the window.
    void tapBox(Picker& screen, const std::string& id) {
        auto cell = cellOf(screen, id);
        ASSERT_TRUE(cell) << id;
        ASSERT_TRUE(driver->tap(cell->checkBox)) << "the box of " << id << " takes no tap";
        driver->settle();
    }
    bool boxChecked(Picker& screen, const std::string& id) {
        auto cell = cellOf(screen, id);
        return cell && cell->checkBox->checked();
    }
    // Types the text into the search field, key by key.
    void search(Picker& screen, const std::string& text) {
        ASSERT_TRUE(driver->tap(screen.seekTextField));
        driver->typeText(text);
        settle(0.3);
    }
    // The cancel button; the field is back to its width after the cover's
    // animation.
    void cancelSearch(Picker& screen) {
        ASSERT_TRUE(driver->tap(screen.cancelButton));
        waitForList(screen);
        settle(Picker::kCoverSeconds);
    }
    static std::set<std::string> idsIn(const std::vector<Picker::UserRef>& users) {
        std::set<std::string> ids;
        for (const auto& u : users) ids.insert(u->userId);
        return ids;
    }

    struct Handed {
        std::vector<std::string> ids;
        std::vector<std::string> names;
    };
    std::shared_ptr<QV_RoomData> room;
    std::vector<Handed> handed;
};

TEST_F(RedPacketPickerTest, MembersFallUnderTheirPinyinInitialsAndTheUserIsListedAsHimself) {
    storeMembers(mixedRoom());
    auto screen = open();
    EXPECT_EQ(titleOf(*screen), "指定可领");
    EXPECT_EQ(screen->seekTextField->placeholder(), text("ZP_EnterKeyword"));
    EXPECT_EQ(screen->confirmButton->title(), text("ZP_Confirm"));

    // My row is filed by my remark name ("Boss"); "3D" and the member
    // without a nickname under "#".
    const std::string me = std::to_string(myId());
    const std::vector<std::string> titles = {"A", "B", "L", "Z", "#"};
    const std::vector<std::set<std::string>> sections = {
        {"30002", "30005"}, {"30004", me}, {"30003"}, {"30001"}, {"30006", "30007"}};
    ASSERT_EQ(screen->indexArray, titles);
    ASSERT_EQ(screen->letterResultArr.size(), sections.size());
    for (size_t s = 0; s < sections.size(); ++s) EXPECT_EQ(idsIn(screen->letterResultArr[s]), sections[s]) << titles[s];
    EXPECT_EQ(screen->tableView->sectionIndexTitles(), titles);
    EXPECT_EQ(screen->heightForHeader(*screen->tableView, 0), 31);

    // Me: my own nickname, not the room's, and my remark on the second line.
    auto mine = cellOf(*screen, me);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->lbTitle->text(), ZPServer::sharedServer().myself->userNickname);
    EXPECT_FALSE(mine->lbSubTitle->isHidden());
    EXPECT_EQ(mine->lbSubTitle->text(), "备注:Boss");
    EXPECT_LT(mine->lbTitle->frame().maxY(), mine->lbSubTitle->frame().maxY());
    auto zhang = cellOf(*screen, "30001");
    ASSERT_TRUE(zhang);
    EXPECT_EQ(zhang->lbTitle->text(), "张三");
    EXPECT_TRUE(zhang->lbSubTitle->isHidden());
    EXPECT_EQ(zhang->frame().height(), 60);
    EXPECT_EQ(zhang->checkBox->frame(), platform::Rect(platform::Screen::width() - 30, 20, 20, 20));

    // The confirm button: a red pill at the header's right.
    screen->tableView->scrollToRow({0, 0}, platform::TableViewScrollPosition::Top, false);
    const auto confirm = screen->confirmButton->frameInWindow();
    EXPECT_EQ(confirm.maxX(), platform::Screen::width() - 10);
    driver->layout();
    const PixelProbe probe(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at({confirm.x() + confirm.width() / 2, confirm.y() + 2}), Picker::confirmColor(), 0.03))
        << PixelProbe::describe(probe.at({confirm.x() + confirm.width() / 2, confirm.y() + 2}));
    driver->writeSnapshot();
}

TEST_F(RedPacketPickerTest, SearchMatchesNicknameOrRemarkInAnyCase) {
    storeMembers(mixedRoom());
    auto screen = open();
    const std::string me = std::to_string(myId());
    struct Case {
        std::string text;
        std::set<std::string> found;
    };
    const std::vector<Case> cases = {
        {"boss", {me}},              // the remark name, lower-cased
        {"ALI", {"30002"}},          // a nickname, upper-cased
        {"b", {"30004", me}},        // bob by nickname, me by remark
        {"张", {"30001"}},
        {"room", {}},                // my room nickname is not shown, not searched
        {"zz", {}},
    };
    for (const auto& c : cases) {
        search(*screen, c.text);
        EXPECT_EQ(idsIn(screen->searchArray), c.found) << c.text;
        EXPECT_EQ(screen->tableView->numberOfSections(), 1) << c.text;
        EXPECT_EQ(screen->tableView->numberOfRows(0), static_cast<int>(c.found.size())) << c.text;
        EXPECT_TRUE(screen->tableView->sectionIndexTitles().empty()) << c.text;
        cancelSearch(*screen);
        EXPECT_TRUE(screen->seekTextField->text().empty());
        EXPECT_EQ(screen->tableView->numberOfSections(), 5) << c.text;
    }
}

TEST_F(RedPacketPickerTest, TheChoiceKeepsItsOrderAcrossSearchesAndRebuilds) {
    storeMembers(mixedRoom());
    auto screen = open();
    tapRow(*screen, "30001");
    tapBox(*screen, "30002");
    search(*screen, "bo");
    tapBox(*screen, "30004");
    EXPECT_TRUE(boxChecked(*screen, "30004"));
    cancelSearch(*screen);
    for (const char* id : {"30001", "30002", "30004"}) EXPECT_TRUE(boxChecked(*screen, id)) << id;
    EXPECT_FALSE(boxChecked(*screen, "30003"));
    // Emptying the field by hand rebuilds from the store too.
    search(*screen, "李");
    tapRow(*screen, "30003");
    ASSERT_TRUE(driver->tap(screen->seekTextField));
    driver->deleteBackward();
    waitForList(*screen);
    EXPECT_TRUE(boxChecked(*screen, "30003"));
    EXPECT_EQ(screen->userIds, (std::vector<std::string>{"30001", "30002", "30004", "30003"}));
    EXPECT_EQ(screen->userNames, (std::vector<std::string>{"张三", "Alice", "bob", "李四"}));

    // Unchosen in the middle: the others keep their order.
    tapRow(*screen, "30002");
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    settle();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].ids, (std::vector<std::string>{"30001", "30004", "30003"}));
    EXPECT_EQ(handed[0].names, (std::vector<std::string>{"张三", "bob", "李四"}));
    EXPECT_EQ(top<TGBaseViewController>(), home);
}

TEST_F(RedPacketPickerTest, AMemberChosenInTheResultsIsOneEntryAndUnchosenInTheFullList) {
    storeMembers(mixedRoom());
    auto screen = open();
    search(*screen, "安");
    tapRow(*screen, "30005");
    cancelSearch(*screen);
    EXPECT_TRUE(boxChecked(*screen, "30005"));
    EXPECT_EQ(screen->userIds, std::vector<std::string>{"30005"});
    tapRow(*screen, "30005");
    EXPECT_FALSE(boxChecked(*screen, "30005"));
    EXPECT_TRUE(screen->userIds.empty());
    EXPECT_TRUE(screen->userNames.empty());
}

TEST_F(RedPacketPickerTest, ConfirmWithNobodyChosenIsRefusedAndTheScreenStays) {
    storeMembers(mixedRoom());
    auto screen = open();
    ASSERT_TRUE(driver->tap(screen->confirmButton));
    settle();
    EXPECT_EQ(shell.toasts, std::vector<std::string>{"请指定领取红包的人！"});
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(top<Picker>(), screen);
}

TEST_F(RedPacketPickerTest, AnEmptyRoomShowsAnEmptyListAndAsksNobody) {
    auto screen = open();
    EXPECT_EQ(screen->tableView->numberOfSections(), 0);
    EXPECT_TRUE(screen->array.empty());
}

TEST_F(RedPacketPickerTest, ALetterGroupOfMoreThanAThousandMembersTapsTheRightOne) {
    // 1,200 names under "A", then one under "B".
    std::vector<PickerPerson> people;
    for (int i = 0; i < 1200; ++i) {
        std::string name = "A";
        for (int n = i, digits = 0; digits < 3; ++digits, n /= 26) name += static_cast<char>('a' + n % 26);
        people.push_back({40000 + i, name});
    }
    people.push_back({50000, "Bea"});
    storeMembers(people);
    auto screen = open();
    ASSERT_GE(screen->letterResultArr.size(), 2u);
    ASSERT_EQ(screen->letterResultArr[0].size(), 1200u);
    const std::string row1100 = screen->letterResultArr[0][1100]->userId;
    const std::string row1001 = screen->letterResultArr[0][1001]->userId;

    auto cell = cellAt(*screen, {0, 1100});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(*cell));
    driver->settle();
    cell = cellAt(*screen, {0, 1001});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->checkBox));
    driver->settle();
    EXPECT_EQ(screen->userIds, (std::vector<std::string>{row1100, row1001}));
    EXPECT_TRUE(cellAt(*screen, {0, 1100})->checkBox->checked());
    EXPECT_FALSE(boxChecked(*screen, "50000"));
}

} // namespace
