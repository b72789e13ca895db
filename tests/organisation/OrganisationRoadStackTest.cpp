// The organisation directory's whole road over the local stack (the
// development API server with its directory and a real Prosody with the
// departments' rooms): from the company list Ann creates a company, adds two
// departments, invites her friend Bob into the first through the friend
// picker, gives him a position and moves him to the second, all through the
// screens; the stack then holds what she did, and the second department's
// group chat opens on the room Prosody keeps for it.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "NoVek_CompanyListController.h"
#include "NoVek_DepartMentViewController.h"
#include "NoVek_MemberInfoController.h"
#include "NoVek_MemberlistController.h"
#include "NoVek_OrganisationModels.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "TableViewCell.h"
#include "TestRun.h"
#include "TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

ZPCHAT_TEST_TIME_LIMIT("OrganisationRoadStackTest", 150);

namespace {

class OrganisationRoadStackTest : public GroupStackTest {
protected:
    // Types into the name input on top and confirms it.
    void answerInput(int32_t form, const std::string& text) {
        auto input = top<QV_ZPAddDepart_QVViewController>();
        ASSERT_TRUE(input) << "no name input for form " << form;
        settle(0.5);
        driver->layout();
        EXPECT_EQ(input->type, form);
        ASSERT_TRUE(input->nameField());
        input->nameField()->setText(text);
        ASSERT_TRUE(driver->tap(input->confirmButton()));
        ASSERT_TRUE(idle());
    }
    std::string storedOf(const std::string& sql, const std::vector<platform::SqlValue>& keys = {}) const {
        return stored(sql, keys);
    }
};

TEST_F(OrganisationRoadStackTest, AnnBuildsHerCompanyThroughTheScreensAndTheStackHoldsIt) {
    const std::string bob = makeUser("13900000791", "Bob");
    makeUser("13900000790", "Ann", false);
    signInAsAnn("13900000790");

    // The company list: empty, with its create button.
    auto companies = std::make_shared<NoVek_CompanyListController>();
    companies->init();
    navigation->pushViewController(companies, false);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(companies->qv_tableHeader);
    auto create = companies->qv_tableHeader->viewWithTag(NoVek_CompanyListController::kCreateButtonTag);
    ASSERT_TRUE(create);
    ASSERT_TRUE(driver->tap(create));
    answerInput(QV_ZPAddDepart_QVViewController::kCreateCompany, "Acme");
    ASSERT_TRUE(client->runUntil([&] { return companies->models.size() == 1; }));
    ASSERT_TRUE(idle());

    // Its department screen: the root named like the company stays hidden.
    clock->advance(NoVek_CompanyListController::kTapGuardSeconds);
    auto card = companies->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(card);
    ASSERT_TRUE(driver->tap(card));
    auto departments = top<NoVek_DepartMentViewController>();
    ASSERT_TRUE(departments);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(departments->models.empty());
    for (const char* name : {"Sales", "Ops"}) {
        ASSERT_TRUE(driver->tap(departments->addButton));
        settle();
        departments->clickMenu(NoVek_DepartMentViewController::kMenuAddTag);
        answerInput(QV_ZPAddDepart_QVViewController::kAddDepartment, name);
        ASSERT_EQ(top<NoVek_DepartMentViewController>(), departments);
    }
    ASSERT_TRUE(client->runUntil([&] { return departments->models.size() == 2; }));
    ASSERT_TRUE(idle());
    auto sectionOf = [&](const std::string& name) {
        for (size_t i = 0; i < departments->models.size(); ++i)
            if (departments->models[i]->departName.value_or("") == name) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(sectionOf("Sales"), 0);
    ASSERT_GE(sectionOf("Ops"), 0);
    const std::string opsId = departments->models[sectionOf("Ops")]->ID.value_or("");

    // Sales' member list: Bob invited through the friend picker.
    departments->didSelectRow(*departments->tableView, {sectionOf("Sales"), 0});
    auto members = top<NoVek_MemberlistController>();
    ASSERT_TRUE(members);
    ASSERT_TRUE(idle());
    EXPECT_TRUE(members->models.empty());
    members->clickInvite();
    auto picker = top<QV_ZPSelectFriends_QVVC>();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(client->runUntil([&] { return pickerIsGrouped(*picker); }));
    tick(*picker, bob);
    picker->onAdd();
    ASSERT_TRUE(client->runUntil([&] { return top<NoVek_MemberlistController>() == members; }));
    ASSERT_TRUE(client->runUntil([&] { return members->models.size() == 1; }));
    ASSERT_TRUE(idle());

    // Bob's detail: Ann made the department, so she manages him.
    members->didSelectRow(*members->tableView, {0, 0});
    auto detail = top<NoVek_MemberInfoController>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(client->runUntil([&] { return detail->user != nullptr; }));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(detail->isManager());
    ASSERT_TRUE(driver->tap(detail->actionButtons[2]));
    answerInput(QV_ZPAddDepart_QVViewController::kPosition, "Designer");
    ASSERT_TRUE(client->runUntil([&] { return detail->_job && detail->_job->text() == "Designer"; }));

    // Moved to Ops through the department screen in choose mode.
    ASSERT_TRUE(driver->tap(detail->actionButtons[1]));
    auto chooser = top<NoVek_DepartMentViewController>();
    ASSERT_TRUE(chooser && chooser->ischoose);
    ASSERT_TRUE(client->runUntil([&] { return chooser->models.size() == 2; }));
    ASSERT_TRUE(idle());
    int opsSection = -1;
    for (size_t i = 0; i < chooser->models.size(); ++i)
        if (chooser->models[i]->departName.value_or("") == "Ops") opsSection = static_cast<int>(i);
    ASSERT_GE(opsSection, 0);
    chooser->didSelectRow(*chooser->tableView, {opsSection, 0});
    // A row tap keeps the table's touches off for a while.
    clock->advance(NoVek_DepartMentViewController::kTapGuardSeconds);
    settle();
    ASSERT_TRUE(driver->tap(chooser->doneButton));
    ASSERT_TRUE(client->runUntil([&] { return detail->_departlab && detail->_departlab->text() == "Ops"; }));

    // The stack holds Bob in Ops as a designer.
    EXPECT_EQ(storedOf("SELECT departmentId || ':' || position FROM org_employees WHERE userId = ?",
                       {std::stoll(bob)}),
              opsId + ":Designer");

    // Ops' group chat opens on the room the stack made on Prosody.
    navigation->popToViewController(departments, false);
    ASSERT_TRUE(idle());
    // Back on top the departments come again, Ops now counting Bob.
    ASSERT_TRUE(client->runUntil([&] {
        const int ops = sectionOf("Ops");
        return ops >= 0 && departments->models[ops]->empNum.value_or("") == "1";
    }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(NoVek_DepartMentViewController::rowTitle(*departments->models[sectionOf("Ops")]), "Ops(1)");
    departments->clickChatGroup(static_cast<size_t>(sectionOf("Ops")));
    ASSERT_TRUE(client->runUntil([&] { return top<Chat>() != nullptr; }));
    auto chat = top<Chat>();
    const std::string jid = chat->roomJid.value_or("");
    EXPECT_FALSE(jid.empty());
    EXPECT_EQ(storedOf("SELECT roomId FROM org_departments WHERE id = ?", {std::stoll(opsId)}),
              chat->roomId.value_or(""));
    EXPECT_EQ(chat->title, "Ops");
}

} // namespace
