// The organisation tree over the local stack's directory: every operation
// of the tree's menus goes to the stack and changes the tree only once the
// stack has confirmed it; a member's forged creator request (an entry the
// menu shows disabled) is refused by the stack and changes nothing; a move
// updates the employee's department, so that removing him afterwards names
// the department he is in now, which the stack checks.

#include "OrganisationStackTestSupport.h"
#include "QV_OrganizTree_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelDepart_QVViewController.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TestRun.h"
#include "TreeView.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("OrganizTreeStackTest", 120);

namespace {

using Tree = QV_OrganizTree_QVViewController;

class OrganizTreeStackTest : public OrganisationStackTest {
protected:
    std::string apiKey() const override { return "organisation-tree-stack-key"; }
    void TearDown() override {
        screen.reset();
        OrganisationStackTest::TearDown();
    }

    static std::string idOf(const nlohmann::json& record, const char* key = "id") {
        const auto& v = record.is_object() && record.contains(key) ? record[key] : nlohmann::json();
        return v.is_number_integer() ? std::to_string(v.get<int64_t>()) : v.is_string() ? v.get<std::string>() : "";
    }
    nlohmann::json as(const LocalStack::SignedInUser& who, const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& fields) {
        auto reply = stack->requestAs(who, path, fields);
        EXPECT_EQ(reply.value("resultCode", 0), 1) << path << ": " << reply.dump();
        return reply.value("data", nlohmann::json());
    }
    // I sign in on the app with the account the stack made.
    void signInAs(const LocalStack::SignedInUser& who, const std::string& phone) {
        ASSERT_TRUE(client->signIn(phone, who.password).ok());
    }
    void openTree(size_t companies) {
        screen = std::make_shared<Tree>();
        screen->init();
        navigation->pushViewController(screen, false);
        ASSERT_TRUE(client->runUntil([&] { return screen->dataArray.size() == companies && screen->rowActionAfterRequestBlock.empty(); }));
        client->settle(0.4);
    }
    // Runs until every request the tree sent has its answer.
    void confirmed() {
        ASSERT_TRUE(client->runUntil([&] { return screen->rowActionAfterRequestBlock.empty(); }));
        client->settle(0.2);
    }
    bool toasted(const std::string& key) const {
        return std::find(toasts.begin(), toasts.end(), localized(key)) != toasts.end();
    }
    QV_DepartRef company(const std::string& name) const {
        for (const auto& root : screen->dataArray)
            if (root->departName == name) return root;
        return nullptr;
    }
    static QV_DepartRef named(const QV_DepartRef& parent, const std::string& name) {
        for (const auto& d : parent->departes())
            if (d->departName == name) return d;
        return nullptr;
    }

    std::shared_ptr<Tree> screen;
};

TEST_F(OrganizTreeStackTest, EveryOperationChangesTheTreeOnlyOnceTheStackConfirmsIt) {
    const auto bob = stack->signedInUser("13900000791", "Bob");
    const auto me = stack->signedInUser("13900000790", "Ann");
    const std::string bobId = std::to_string(bob.userId), myId = std::to_string(me.userId);
    // Bob's company, with me as a member.
    const auto bobCo = as(bob, "org/company/create", {{"companyName", "BobCo"}, {"createUserId", bobId}});
    const std::string bobCoId = idOf(bobCo);
    as(bob, "org/employee/add", {{"userId", myId}, {"companyId", bobCoId}, {"departmentId", idOf(bobCo["departments"][0])}});
    signInAs(me, "13900000790");
    openTree(1);
    auto bobs = company("BobCo");
    ASSERT_TRUE(bobs);
    EXPECT_FALSE(screen->isCreatorOf(bobs->companyId));

    // A member's forged rename and new department: refused, nothing changes.
    screen->showDepartDownListView(bobs, {});
    screen->updateCompanyNameDelegate("Mine");
    screen->addDepartDelegate("Forged");
    confirmed();
    EXPECT_EQ(bobs->departName, "BobCo");
    EXPECT_TRUE(bobs->departes().empty());
    EXPECT_FALSE(toasted("OrgaVC_UpdateCompanyNameSuccess"));
    EXPECT_FALSE(toasted("OrgaVC_CreateDepartSuccess"));

    // A company of my own, then two departments in it.
    screen->addCompanyDelegate("Acme");
    ASSERT_TRUE(client->runUntil([&] { return company("Acme") != nullptr; }));
    confirmed();
    auto acme = company("Acme");
    EXPECT_TRUE(screen->isCreatorOf(acme->companyId));
    EXPECT_TRUE(toasted("OrgaVC_CreateCompanySuccess"));
    ASSERT_EQ(acme->employees().size(), 1u);
    EXPECT_EQ(acme->employees()[0]->userId, myId);
    for (const char* name : {"Ops", "Design"}) {
        screen->showDepartDownListView(acme, {});
        screen->addDepartDelegate(name);
        confirmed();
    }
    auto design = named(acme, "Design"), ops = named(acme, "Ops");
    ASSERT_TRUE(design && ops);
    EXPECT_EQ(acme->departes()[0], design); // the newest first
    auto tree = screen->treeView.lock();
    EXPECT_EQ(tree->parentForItem(design), acme);

    // Renamed.
    screen->showDepartDownListView(design, {});
    screen->updateDepartmentNameDelegate("Studio");
    confirmed();
    EXPECT_EQ(design->departName, "Studio");

    // Bob joins Studio through the friend picker's choice.
    screen->showDepartDownListView(design, {});
    screen->QV_chooseEmployeeWithParent(design);
    client->settle(0.6);
    auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->existSet, std::set<std::string>{myId});
    auto bobRow = std::make_shared<QV_ZPUserObject>();
    bobRow->userId = bobId;
    picker->pickedRows = {bobRow};
    screen->addEmployeeDelegate(*picker);
    picker->actionQuit();
    confirmed();
    ASSERT_EQ(design->employees().size(), 1u);
    auto bobNode = design->employees()[0];
    EXPECT_EQ(bobNode->userId, bobId);
    EXPECT_EQ(tree->parentForItem(bobNode), design);
    EXPECT_EQ(screen->employeesDict[acme->companyId.value_or("")].count(bobId), 1u);

    // His position, then his profile.
    screen->QV_showEmployeeDownListView(bobNode, {});
    screen->modifyEmployeePositionDelegate("Lead");
    confirmed();
    EXPECT_EQ(bobNode->position, "Lead");
    screen->employeeDetailWith(bobNode);
    client->settle(0.6);
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, bobId);
    EXPECT_EQ(profile->qv_fromAddType, 6);
    profile->actionQuit();
    client->settle(0.6);

    // Moved to Ops through the chooser, then removed: the stack takes the
    // removal only with the department he is in now.
    screen->QV_showEmployeeDownListView(bobNode, {});
    screen->employChangeDepartWith(bobNode);
    client->settle(0.6);
    auto chooser = std::dynamic_pointer_cast<QV_ZPSelDepart_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    chooser->chooesDepartment(ops);
    client->settle(0.6);
    confirmed();
    EXPECT_TRUE(toasted("OrgaVC_ModifyEmployeeSuccess"));
    EXPECT_TRUE(design->employees().empty());
    ASSERT_EQ(ops->employees().size(), 1u);
    EXPECT_EQ(ops->employees()[0], bobNode);
    EXPECT_EQ(bobNode->departmentId, ops->departId);
    EXPECT_EQ(tree->parentForItem(bobNode), ops);
    screen->QV_showEmployeeDownListView(bobNode, {});
    screen->deleteNodeWithItem(bobNode);
    confirmed();
    EXPECT_TRUE(toasted("OrgaVC_DelEmployeeSuccess"));
    EXPECT_TRUE(ops->employees().empty());
    EXPECT_EQ(tree->levelForItem(bobNode), -1);

    // The company renamed, Studio (empty now) deleted without a question.
    screen->showDepartDownListView(acme, {});
    screen->updateCompanyNameDelegate("Acme Two");
    confirmed();
    EXPECT_EQ(acme->departName, "Acme Two");
    screen->showDepartDownListView(design, {});
    screen->deleteNodeWithItem(design);
    confirmed();
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(acme->departes(), std::vector<QV_DepartRef>{ops});
    const auto left = as(me, "org/department/list", {{"pageIndex", "0"}, {"companyId", *acme->companyId}});
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].value("departName", ""), "Acme Two");
    EXPECT_EQ(left[1].value("departName", ""), "Ops");
    EXPECT_TRUE(left[1]["employees"].empty());

    // Leaving (and so dissolving) it, after the question.
    screen->quitCompanyWith(acme);
    ASSERT_TRUE(client->runUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts[0]->tag, Tree::kQuitAlertTag);
    alerts[0]->tap(1);
    confirmed();
    EXPECT_TRUE(toasted("OrgaVC_CompanyQuitSuccess"));
    ASSERT_EQ(screen->dataArray.size(), 1u);
    EXPECT_EQ(screen->dataArray[0], bobs);
    EXPECT_EQ(tree->levelForItem(acme), -1);
}

} // namespace
