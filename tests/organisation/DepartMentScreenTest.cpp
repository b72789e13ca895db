// The department screen against a recording loopback server: the list of
// "org/department/list" without the company's root departments (also after
// a rename), rows reading "name(count)", the menu (add, rename, quit with
// their exact fields; a refused new department shows why), choose mode (the current department ticked, one tick
// at most, the toast without one, "org/employee/modifyDpart" on confirm),
// and the department's group chat over real Prosody: a room that needs no
// approval is joined and its chat opens on the join, or a toast says the join
// did not come in time; a room that needs the owner's approval only sends
// him the 916 request and joins nothing.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NoVek_DepartMentViewController.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "QV_SkinManage.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "TextField.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using Depart = NoVek_DepartMentViewController;

class DepartMentScreenTest : public ChatScreenTest {
protected:
    static constexpr const char* kCompanyId = "co-1";

    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) { toasts.push_back(text); };
    }
    void TearDown() override {
        AppDelegateHooks::shared().showMessageOverlay = nullptr;
        AppDelegateHooks::shared().presentAlert = nullptr;
        ChatScreenTest::TearDown();
    }

    static nlohmann::json department(const std::string& id, const std::string& name, int employees,
                                     nlohmann::json more = nlohmann::json::object()) {
        nlohmann::json staff = nlohmann::json::array();
        for (int i = 0; i < employees; ++i) staff.push_back({{"id", id + "-e" + std::to_string(i)}, {"userId", 20000 + i}});
        nlohmann::json d = {{"id", id},           {"departName", name}, {"companyId", kCompanyId},
                            {"parentId", "root"}, {"empNum", employees}, {"employees", staff}};
        d.update(more);
        return d;
    }
    static nlohmann::json root(const std::string& id, const std::string& name) {
        return {{"id", id}, {"departName", name}, {"companyId", kCompanyId}, {"empNum", 0}};
    }
    void serveList(const std::vector<nlohmann::json>& departments) {
        const nlohmann::json list(departments);
        http.reply("POST", "/org/department/list",
                   TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", list}}.dump()));
    }
    void serveOk(const std::string& path, const nlohmann::json& data = nullptr) {
        nlohmann::json body = {{"resultCode", 1}};
        if (!data.is_null()) body["data"] = data;
        http.reply("POST", path, TestReply::json(body.dump()));
    }
    // The field as the request carries it (form or query).
    static std::string field(const RecordedRequest& request, const std::string& name) {
        const std::string form = request.formValue(name);
        return form.empty() ? request.queryValue(name) : form;
    }
    std::string lastToast() const { return toasts.empty() ? std::string() : toasts.back(); }
    size_t listRequests() { return http.requestsTo("/org/department/list").size(); }

    std::shared_ptr<Depart> open(bool choose = false, const std::string& tname = "Acme") {
        auto screen = std::make_shared<Depart>();
        screen->companyName = "Acme";
        screen->tname = tname;
        screen->comId = kCompanyId;
        screen->parentId = "root";
        screen->ischoose = choose;
        screen->userId = "20001";
        screen->init();
        const size_t before = listRequests();
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(runUntil([&] { return listRequests() > before && !screen->_isLoading; }));
        settle();
        return screen;
    }
    static std::vector<std::string> titles(Depart& screen) {
        std::vector<std::string> shown;
        for (int s = 0; s < screen.tableView->numberOfSections(); ++s) {
            auto cell = screen.tableView->cellForRowAtIndexPath({s, 0});
            shown.push_back(cell ? cell->textLabel()->text() : "?");
        }
        return shown;
    }
    static std::vector<bool> ticks(const Depart& screen) {
        std::vector<bool> t;
        for (const auto& d : screen.models) t.push_back(d->isChoose);
        return t;
    }
    void reloadScreen(Depart& screen) {
        const size_t before = listRequests();
        screen.QV_getServerData();
        ASSERT_TRUE(runUntil([&] { return listRequests() > before && !screen._isLoading; }));
        settle();
    }

    std::vector<std::string> toasts;
};

TEST_F(DepartMentScreenTest, RootsAreHiddenByTheMissingParentAndTheCurrentNameAlsoAfterARename) {
    serveList({root("root", "Acme"), department("a", "A", 3), root("root2", "Acme"),
               department("b", "Acme", 0), department("c", "C", 1, {{"employees", nullptr}}),
               root("stray", "Other")});
    auto screen = open();
    const auto request = http.requestsTo("/org/department/list").back();
    EXPECT_EQ(field(request, "pageIndex"), "0");
    EXPECT_EQ(field(request, "companyId"), kCompanyId);
    // Both roots named like the company go; one so named with a parent
    // stays, as does a root of another name. No "employees" counts 0.
    EXPECT_EQ(titles(*screen), (std::vector<std::string>{"A(3)", "Acme(0)", "C(0)", "Other(0)"}));
    EXPECT_EQ(screen->qv_headerTitle->text(), "Acme");
    auto cell = screen->tableView->cellForRowAtIndexPath({0, 0});
    auto chat = std::dynamic_pointer_cast<platform::Button>(cell->contentView()->viewWithTag(Depart::kChatButtonTag));
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), localized("OrgDepart_GroupChat"));
    EXPECT_TRUE(chat->image());
    EXPECT_EQ(chat->frame(), platform::Rect(screen->tableView->frame().width() - 120, 0, 120, 55));
    EXPECT_EQ(screen->heightForHeader(*screen->tableView, 0), 12);
    EXPECT_EQ(screen->heightForHeader(*screen->tableView, 1), 0.1);
    driver->layout();
    driver->writeSnapshot("departments");

    // The rename: its fields, the toast, the new title; the stack renames
    // the root with the company, and it stays hidden.
    serveOk("/org/company/modify", {{"companyName", "Zeta"}});
    screen->inputDelegateType(Depart::kInputCompanyName, "Zeta");
    ASSERT_TRUE(runUntil([&] { return screen->tname == "Zeta"; }));
    const auto rename = http.requestsTo("/org/company/modify").at(0);
    EXPECT_EQ(field(rename, "companyName"), "Zeta");
    EXPECT_EQ(field(rename, "companyId"), kCompanyId);
    EXPECT_EQ(screen->qv_headerTitle->text(), "Zeta");
    EXPECT_EQ(lastToast(), localized("OrgDepart_RenameSuccess"));
    serveList({root("root", "Zeta"), department("a", "A", 3)});
    reloadScreen(*screen);
    EXPECT_EQ(titles(*screen), (std::vector<std::string>{"A(3)"}));
}

TEST_F(DepartMentScreenTest, TheMenuAddsADepartmentAndQuitsTheCompany) {
    serveList({department("a", "A", 1)});
    auto screen = open();
    // The header's button opens the menu; a tap beside the panel closes it;
    // one overlay however often it opens, with its three entries.
    ASSERT_TRUE(driver->tap(screen->addButton));
    settle();
    auto overlay = screen->menuView;
    ASSERT_TRUE(overlay && overlay->superview());
    driver->layout();
    driver->writeSnapshot("menu");
    ASSERT_TRUE(driver->tapAt(platform::Point(40, 600)));
    settle();
    EXPECT_FALSE(overlay->superview());
    screen->createMenu();
    EXPECT_EQ(screen->menuView, overlay);
    ASSERT_TRUE(overlay->superview());
    EXPECT_EQ(overlay->gestureRecognizers().size(), 1u);
    for (int tag : {Depart::kMenuAddTag, Depart::kMenuRenameTag, Depart::kMenuQuitTag})
        EXPECT_TRUE(overlay->viewWithTag(tag)) << tag;
    auto quit = std::dynamic_pointer_cast<platform::Button>(overlay->viewWithTag(Depart::kMenuQuitTag));
    EXPECT_EQ(quit->title(), localized("OrgDepart_MenuQuit"));
    // The menu names the organisation one way: a company, as the quit entry does.
    for (int tag : {Depart::kMenuRenameTag, Depart::kMenuQuitTag}) {
        auto entry = std::dynamic_pointer_cast<platform::Button>(overlay->viewWithTag(tag));
        ASSERT_TRUE(entry);
        EXPECT_NE(entry->title().find("company"), std::string::npos) << entry->title();
    }
    // Add and rename push the name input in forms 2 and 5, answering here.
    const std::pair<int, int32_t> entries[] = {{Depart::kMenuAddTag, Depart::kInputNewDepartment},
                                               {Depart::kMenuRenameTag, Depart::kInputCompanyName}};
    for (const auto& [tag, form] : entries) {
        screen->createMenu();
        screen->clickMenu(tag);
        EXPECT_FALSE(overlay->superview());
        auto input = std::dynamic_pointer_cast<QV_ZPAddDepart_QVViewController>(navigation->topViewController());
        ASSERT_TRUE(input) << tag;
        EXPECT_EQ(input->type, form);
        EXPECT_EQ(input->delegate.lock().get(), static_cast<AddDepartDelegate*>(screen.get()));
        navigation->popToViewController(screen, false);
        settle();
    }

    // The name input's answer of form 2 adds under the first root; other
    // forms send nothing.
    // The returns from the name input above asked for the list again:
    // those answers come first.
    ASSERT_TRUE(runUntil([&] { return !screen->_isLoading; }));
    settle();
    serveOk("/org/department/create");
    const size_t before = listRequests();
    screen->inputDelegateType(3, "Ignored");
    screen->inputDelegateType(Depart::kInputNewDepartment, "Sales");
    ASSERT_TRUE(runUntil([&] {
        return lastToast() == localized("OrgDepart_AddSuccess") && listRequests() > before;
    }));
    settle();
    ASSERT_EQ(http.requestsTo("/org/department/create").size(), 1u);
    const auto create = http.requestsTo("/org/department/create")[0];
    EXPECT_EQ(field(create, "companyId"), kCompanyId);
    EXPECT_EQ(field(create, "parentId"), "root");
    EXPECT_EQ(field(create, "departName"), "Sales");
    EXPECT_EQ(field(create, "createUserId"), kMe);
    EXPECT_EQ(lastToast(), localized("OrgDepart_AddSuccess"));
    settle();

    // Quit: cancel sends nothing; confirm sends the company and my id,
    // runs deleteCom and closes the screen.
    int deleted = 0;
    screen->deleteCom = [&] { ++deleted; };
    serveOk("/org/company/quit");
    auto answer = [&](const std::string& button) {
        screen->createMenu();
        settle();
        ASSERT_TRUE(driver->tap(overlay->viewWithTag(Depart::kMenuQuitTag)));
        settle();
        EXPECT_FALSE(overlay->superview());
        auto alert = std::dynamic_pointer_cast<platform::AlertController>(
            platform::PresentationList::shared().topAnswerableItem());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), localized("OrgDepart_QuitConfirm"));
        ASSERT_TRUE(alert->answer(button));
        settle();
    };
    answer(localized("OrgDepart_Cancel"));
    EXPECT_TRUE(http.requestsTo("/org/company/quit").empty());
    answer(localized("OrgDepart_OK"));
    ASSERT_TRUE(runUntil([&] { return deleted == 1; }));
    const auto quitRequest = http.requestsTo("/org/company/quit").at(0);
    EXPECT_EQ(field(quitRequest, "companyId"), kCompanyId);
    EXPECT_EQ(field(quitRequest, "userId"), kMe);
    EXPECT_EQ(lastToast(), localized("OrgDepart_QuitSuccess"));
    settle();
    EXPECT_NE(navigation->topViewController(), screen);
}

// A refused rename, quit, move or room says why in the server's words and
// leaves the screen as it was.
TEST_F(DepartMentScreenTest, ARefusalShowsTheServersMessageAndLeavesTheScreenAsItWas) {
    serveList({department("a", "A", 1, {{"roomId", "room-a"}}), department("b", "B", 2)});
    auto screen = open();
    struct Case {
        const char* path;
        std::function<void()> tap;
    };
    const std::vector<Case> cases = {
        {"/org/company/modify", [&] { screen->inputDelegateType(Depart::kInputCompanyName, "Zeta"); }},
        {"/org/company/quit",
         [&] {
             screen->clickMenu(Depart::kMenuQuitTag);
             settle();
             auto alert = std::dynamic_pointer_cast<platform::AlertController>(
                 platform::PresentationList::shared().topAnswerableItem());
             ASSERT_TRUE(alert);
             ASSERT_TRUE(alert->answer(localized("OrgDepart_OK")));
         }},
        {"/org/employee/modifyDpart",
         [&] {
             screen->models[0]->isChoose = true;
             screen->updateeDepartss();
         }},
        {"/room/getRoom", [&] { screen->clickChatGroup(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        shell.toasts.clear();
        const std::string said = std::string("Refused at ") + c.path;
        http.reply("POST", c.path, TestReply::json(nlohmann::json{{"resultCode", 1040301}, {"resultMsg", said}}.dump()));
        c.tap();
        ASSERT_TRUE(runUntil([&] { return !http.requestsTo(c.path).empty() && !screen->_isLoading && !shell.toasts.empty(); }));
        settle();
        EXPECT_EQ(shell.toasts, std::vector<std::string>{said});
        EXPECT_TRUE(toasts.empty()) << "no success said";
        EXPECT_EQ(screen->qv_headerTitle->text(), "Acme");
        EXPECT_FALSE(platform::PresentationList::shared().topAnswerableItem());
        EXPECT_EQ(navigation->topViewController(), screen);
    }
}

// A new department the server refuses says why, in a person's words: the
// server's message, or the text standing for a developer's field message.
TEST_F(DepartMentScreenTest, ARefusedNewDepartmentShowsTheServersMessage) {
    serveList({department("a", "A", 1)});
    auto screen = open();
    struct Case {
        int code;
        const char* resultMsg;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {1040301, "Only the company's creator may add departments", "Only the company's creator may add departments"},
        {1010101, R"(Field "departName" is longer than 96 bytes)", localized("ZPServer_BadField")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resultMsg);
        shell.toasts.clear();
        const size_t before = http.requestsTo("/org/department/create").size();
        http.reply("POST", "/org/department/create",
                   TestReply::json(nlohmann::json{{"resultCode", c.code}, {"resultMsg", c.resultMsg}}.dump()));
        screen->inputDelegateType(Depart::kInputNewDepartment, "Sales");
        ASSERT_TRUE(runUntil([&] { return http.requestsTo("/org/department/create").size() > before && !shell.toasts.empty(); }));
        settle();
        EXPECT_EQ(shell.toasts, std::vector<std::string>{c.shown});
        EXPECT_TRUE(toasts.empty()) << "no success said";
        EXPECT_FALSE(screen->_isLoading);
        EXPECT_EQ(navigation->topViewController(), screen);
    }
}

// A company with only its root department says it has no departments yet,
// in browse and in choose mode; a department in the list takes the text away.
TEST_F(DepartMentScreenTest, ACompanyWithoutDepartmentsSaysSo) {
    struct Case {
        bool choose;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {false, {localized("ZPEmpty_CompanyDepartments"), localized("ZPEmpty_CompanyDepartmentsHint")}},
        {true, {localized("ZPEmpty_Departments")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choose ? "choose" : "browse");
        serveList({root("root", "Acme")});
        auto screen = open(c.choose);
        auto table = screen->tableView;
        const auto shownLines = [&] {
            table->layoutIfNeeded();
            std::vector<std::string> lines;
            for (const auto& line : {table->emptyText().label(), table->emptyText().hintLabel()})
                if (line && line->superview() && !line->isHidden()) lines.push_back(driver->textOf(line));
            return lines;
        };
        EXPECT_EQ(shownLines(), c.said);
        if (!c.choose) driver->writeSnapshot("new-company");
        serveList({root("root", "Acme"), department("a", "A", 1)});
        reloadScreen(*screen);
        EXPECT_TRUE(shownLines().empty());
        navigation->popViewController(false);
        settle();
    }
    // The texts in Chinese, for the eye.
    platform::UserDefaults::standard().set("kLocalLanguage", "zh");
    QV_ZPConstant::resetForTesting();
    serveList({root("root", "Acme")});
    open();
    driver->writeSnapshot("new-company-zh");
    platform::UserDefaults::standard().set("kLocalLanguage", static_cast<const char*>(nullptr));
    QV_ZPConstant::resetForTesting();
}

TEST_F(DepartMentScreenTest, ChooseModeTicksOneDepartmentAndMovesTheEmployee) {
    serveList({root("root", "Acme"), department("a", "A", 1), department("b", "B", 2),
               department("x", "X", 0, {{"id", nullptr}})});
    std::vector<std::string> told;
    auto screen = open(true, "B");
    screen->updateDepart = [&](const std::string& name) { told.push_back(name); };
    EXPECT_EQ(screen->qv_headerTitle->text(), localized("OrgDepart_ChangeTitle"));
    ASSERT_TRUE(screen->doneButton);
    EXPECT_EQ(screen->doneButton->title(), localized("OrgDepart_Done"));
    EXPECT_EQ(ticks(*screen), (std::vector<bool>{false, true, false}));
    auto tick = std::dynamic_pointer_cast<platform::ImageView>(
        screen->tableView->cellForRowAtIndexPath({1, 0})->contentView()->viewWithTag(Depart::kTickTag));
    ASSERT_TRUE(tick);
    ASSERT_TRUE(tick->image());
    EXPECT_EQ(tick->image(), QV_SkinManage::imageNamed(Depart::kTickedImage));
    // On screen: the ticked row's disc is filled, the other's ring is empty
    // in the middle.
    driver->layout();
    {
        const PixelProbe probe(window->snapshot());
        auto centre = [&](int section) {
            auto view = screen->tableView->cellForRowAtIndexPath({section, 0})->contentView()->viewWithTag(Depart::kTickTag);
            const auto f = view->frameInWindow();
            return probe.at(platform::Point(f.x() + f.width() / 2 - 6, f.y() + f.height() / 2));
        };
        EXPECT_TRUE(PixelProbe::near(centre(1), platform::Color::fromRgb(0x3D86F4), 0.1));
        EXPECT_TRUE(PixelProbe::near(centre(0), platform::Color::whiteColor(), 0.1));
    }

    auto& table = *screen->tableView;
    const struct {
        int section;
        std::vector<bool> after;
    } taps[] = {{0, {true, false, false}}, {0, {false, false, false}}};
    for (const auto& tap : taps) {
        screen->didSelectRow(table, {tap.section, 0});
        EXPECT_EQ(ticks(*screen), tap.after) << tap.section;
    }
    // Nothing ticked, or a ticked department without an id: the toast and no
    // request.
    screen->updateeDepartss();
    screen->didSelectRow(table, {2, 0});
    screen->updateeDepartss();
    EXPECT_EQ(toasts, (std::vector<std::string>(2, localized("OrgDepart_NoneChosen"))));
    EXPECT_TRUE(http.requestsTo("/org/employee/modifyDpart").empty());

    serveOk("/org/employee/modifyDpart");
    screen->didSelectRow(table, {0, 0});
    // A row tap keeps the table's touches off for a second.
    advance(Depart::kTapGuardSeconds);
    settle();
    ASSERT_TRUE(driver->tap(screen->doneButton));
    ASSERT_TRUE(runUntil([&] { return !told.empty(); }));
    const auto move = http.requestsTo("/org/employee/modifyDpart").at(0);
    EXPECT_EQ(field(move, "userId"), "20001");
    EXPECT_EQ(field(move, "companyId"), kCompanyId);
    EXPECT_EQ(field(move, "newDepartmentId"), "a");
    EXPECT_EQ(told, (std::vector<std::string>{"A"}));
    EXPECT_EQ(lastToast(), localized("OrgDepart_MoveSuccess"));
    settle();
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(DepartMentScreenTest, AGroupChatWithoutMembersOrRoomOnlyToasts) {
    serveList({department("a", "A", 0, {{"roomId", "r-a"}}), department("b", "B", 2)});
    auto screen = open();
    screen->clickChatGroup(0);
    screen->clickChatGroup(1);
    EXPECT_EQ(toasts, (std::vector<std::string>{localized("OrgDepart_NoMembers"), localized("OrgDepart_NoRoom")}));
    EXPECT_TRUE(http.requestsTo("/room/getRoom").empty());
}

TEST_F(DepartMentScreenTest, OfflineTheRoomIsNotEntered) {
    serveList({department("a", "A", 2, {{"roomId", "r-a"}})});
    serveOk("/room/getRoom", {{"id", "r-a"}, {"jid", "d0b1c2d3e4f5a6b7c8d9e0f1a2b3c409"}, {"name", "Room"}});
    std::vector<std::string> alerts;
    AppDelegateHooks::shared().presentAlert = [&](const std::shared_ptr<AppAlert>& alert) {
        alerts.push_back(alert->message);
    };
    auto screen = open();
    screen->clickChatGroup(0);
    ASSERT_TRUE(runUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts, (std::vector<std::string>{localized("ZP_Reconnect")}));
    EXPECT_FALSE(session().roomPool().getRoom("d0b1c2d3e4f5a6b7c8d9e0f1a2b3c409"));
}

class DepartMentRoomTest : public DepartMentScreenTest {
protected:
    bool startServerInSetUp() const override { return true; }

    static nlohmann::json roomReply(const std::string& id, const std::string& jid, int64_t owner, bool verify) {
        return {{"id", id},         {"jid", jid},       {"name", "Room " + id}, {"userId", owner},
                {"nickname", "Ann"}, {"isNeedVerify", verify ? 1 : 0}, {"showRead", 1},
                {"talkTime", 1700000000}};
    }
    // The department row whose button asks "room/getRoom" of `roomId`, with
    // its answer.
    void serveRoom(const nlohmann::json& reply) {
        serveOk("/room/getRoom", reply);
    }
};

TEST_F(DepartMentRoomTest, RoomsAreJoinedOnlyWithoutApprovalAndTheJoinTimesOut) {
    auto peer = signInWithFriendOnline();
    const std::string verifyJid = "d0b1c2d3e4f5a6b7c8d9e0f1a2b3c401";
    const std::string openJid = "d0b1c2d3e4f5a6b7c8d9e0f1a2b3c402";
    const std::string lateJid = "d0b1c2d3e4f5a6b7c8d9e0f1a2b3c403";
    serveList({department("a", "A", 2, {{"roomId", "r-a"}})});
    auto screen = open();
    // Taps the row's group-chat button and waits for the room reply.
    auto tapChat = [&](const std::string& jid) {
        auto cell = screen->tableView->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        auto button = std::dynamic_pointer_cast<platform::Button>(cell->contentView()->viewWithTag(Depart::kChatButtonTag));
        ASSERT_TRUE(button);
        const size_t before = http.requestsTo("/room/getRoom").size();
        button->sendActions(platform::ControlEvent::TouchUpInside);
        ASSERT_TRUE(runUntil([&] {
            return http.requestsTo("/room/getRoom").size() > before && screen->roomEntry.is_object() && screen->roomEntry.value("jid", "") == jid;
        }));
        EXPECT_EQ(field(http.requestsTo("/room/getRoom").back(), "roomId"), "r-a");
    };

    // A room of the friend's that needs his approval: the reason, one 916
    // to him, and no room joined or pooled.
    serveRoom(roomReply("r-a", verifyJid, std::stoll(kFriend), true));
    tapChat(verifyJid);
    settle();
    auto input = screen->reasonInput.lock();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->titleLabel->text(), localized("ZP_GroupOwnersHaveEnabled"));
    input->value->setText("let me in");
    shell.toasts.clear();
    input->onEnter();
    std::vector<Msg> requests;
    ASSERT_TRUE(peer->waitFor([&] {
        requests.clear();
        for (const auto& s : peer->messages) {
            Msg m;
            if (!s.body().empty() && m.fromBodyText(s.body()) && m.typeValue() == 916) requests.push_back(m);
        }
        return !requests.empty();
    }));
    settle();
    ASSERT_EQ(requests.size(), 1u);
    // The person is told the request went to the owner.
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZPGroupJoin_RequestSent")});
    const auto object = nlohmann::json::parse(requests[0].objectId.value_or("{}"));
    EXPECT_EQ(object.value("roomJid", ""), verifyJid);
    EXPECT_EQ(object.value("reason", ""), "let me in");
    EXPECT_EQ(object.value("isInvite", false), true);
    EXPECT_EQ(object.value("userIds", ""), kMe);
    EXPECT_FALSE(session().roomPool().getRoom(verifyJid));
    EXPECT_EQ(navigation->topViewController(), screen);

    // A room without approval: joined on the server, the chat opens on the
    // join with the room's fields.
    serveRoom(roomReply("r-a", openJid, std::stoll(kFriend), false));
    tapChat(openJid);
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<Chat>(navigation->topViewController()) != nullptr; }));
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    EXPECT_EQ(chat->roomJid.value_or(""), openJid);
    EXPECT_EQ(chat->roomId.value_or(""), "r-a");
    EXPECT_EQ(chat->title, "Room r-a");
    ASSERT_TRUE(chat->room);
    EXPECT_TRUE(chat->room->showRead);
    EXPECT_EQ(chat->room->talkTime, 1700000000);
    ASSERT_TRUE(session().roomPool().getRoom(openJid));
    // Back on the screen, it asks for the departments again.
    const size_t lists = listRequests();
    navigation->popToViewController(screen, false);
    ASSERT_TRUE(runUntil([&] { return listRequests() > lists && !screen->_isLoading; }));
    settle();

    // The chat server answers nothing: after 30 s the wait ends with the
    // toast and no chat opens.
    serveRoom(roomReply("r-a", lateJid, std::stoll(kFriend), false));
    prosody().pause();
    tapChat(lateJid);
    toasts.clear();
    advance(Depart::kJoinWaitSeconds - 1);
    platform::RunLoop::main().runOnce(0);
    EXPECT_TRUE(toasts.empty());
    advance(1.5);
    for (int i = 0; i < 20 && platform::RunLoop::main().runOnce(0); ++i) {
    }
    EXPECT_EQ(toasts, (std::vector<std::string>{localized("OrgDepart_JoinTimedOut")}));
    EXPECT_EQ(navigation->topViewController(), screen);
    prosody().resume();
}

} // namespace
