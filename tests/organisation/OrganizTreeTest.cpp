// The organisation tree against a recording loopback server: two companies
// as two roots expanded one level a tenth of a second after the reply, the
// no-company view for a reply without a list, the menus' entries by the
// company's creator, the delete refusals and confirmations, the rows that
// adding employees inserts, overlapping operations each applying their own
// reply and a failure dropping only its own, a move refused before any
// request, and the rows' pixels.

#include "CompanyScreensTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_Employee_QVTableViewCell.h"
#include "QV_OrganizTree_QVViewController.h"
#include "QV_Organiz_QVTableViewCell.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelDepart_QVViewController.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_DownListView.h"
#include "TreeView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using Tree = QV_OrganizTree_QVViewController;
using Entry = Tree::MenuEntry;
// The path that openTree() serves its reply on and whose requests it counts; both must use the
// same text, or the wait in openTree() would run out.
constexpr const char* kTreeListPath = "/org/company/getByUserId";

// The tests call the tree's methods directly or tap its views, then compare three things: the
// nodes, the rows shown and the requests the server recorded. serve() has to come before the step
// that sends the request it answers.
class OrganizTreeTest : public CompanyScreensTest {
protected:
    // Builds employee records for one department. The company follows from the department: "5" is
    // Beta's root and gives company "2", other ids give "1". Ann alone gets a position, "Lead",
    // which the badge test relies on. The user ids stay numbers here, while the tree's sets and
    // request fields hold them as text.
    static nlohmann::json staff(const std::string& departmentId, const std::vector<std::pair<int, std::string>>& people) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [userId, name] : people)
            list.push_back({{"id", "e" + std::to_string(userId)}, {"userId", userId}, {"nickname", name},
                            {"departmentId", departmentId}, {"companyId", departmentId == "5" ? "2" : "1"},
                            {"position", name == "Ann" ? "Lead" : ""}});
        return list;
    }
    // Acme (mine): Design (made by Ann; Ann, Bob, Cat; below it Icons
    // holding me), Sales (Dan), Ops (empty, with Night below). Beta
    // (Eve's): me and Eve.
    static nlohmann::json companies() {
        // A flat list: the first record is the company's root and has no parentId, and the others
        // name their parent's id. Icons hangs below Design and Night below Ops, so both lie two
        // levels under Acme and stay hidden after the first expansion. Changing a person or an id
        // here changes the expected rows, sets and counts in nearly every test below.
        const nlohmann::json acme = nlohmann::json::array({
            {{"id", "1"}, {"departName", "Acme"}, {"companyId", "1"}, {"createUserId", 10050}, {"empNum", 0}},
            {{"id", "2"}, {"parentId", "1"}, {"departName", "Design"}, {"companyId", "1"}, {"createUserId", 20001},
             {"empNum", 3}, {"employees", staff("2", {{20001, "Ann"}, {20002, "Bob"}, {20003, "Cat"}})}},
            {{"id", "3"}, {"parentId", "2"}, {"departName", "Icons"}, {"companyId", "1"}, {"empNum", 1},
             {"employees", staff("3", {{10050, "Me"}})}},
            {{"id", "4"}, {"parentId", "1"}, {"departName", "Sales"}, {"companyId", "1"}, {"createUserId", 10050},
             {"empNum", 1}, {"employees", staff("4", {{20004, "Dan"}})}},
            {{"id", "6"}, {"parentId", "1"}, {"departName", "Ops"}, {"companyId", "1"}, {"empNum", 0}},
            {{"id", "7"}, {"parentId", "6"}, {"departName", "Night"}, {"companyId", "1"}, {"empNum", 0}},
        });
        const nlohmann::json beta = nlohmann::json::array(
            {{{"id", "5"}, {"departName", "Beta"}, {"companyId", "2"}, {"createUserId", 30000}, {"empNum", 2},
              {"employees", staff("5", {{10050, "Me"}, {30000, "Eve"}})}}});
        // The creator's id comes as a number for Acme and as text for Beta, so the menu checks
        // below cover both forms.
        return nlohmann::json::array({{{"id", "1"}, {"companyName", "Acme"}, {"createUserId", 10050}, {"departments", acme}},
                                      {{"id", "2"}, {"companyName", "Beta"}, {"createUserId", "30000"}, {"departments", beta}}});
    }

    // The tree pushed with `reply` as the companies' reply; the 0.1 s
    // expansion is left to the test.
    std::shared_ptr<Tree> openTree(const nlohmann::json& reply) {
        // The reply must be in place before the push, since pushing the screen is what leads to
        // the request.
        serve(kTreeListPath, reply);
        auto tree = std::make_shared<Tree>();
        tree->init();
        navigation->pushViewController(tree, false);
        // Both conditions are needed: an empty rowActionAfterRequestBlock alone cannot tell a
        // request already answered from one not yet sent.
        EXPECT_TRUE(runUntil([&] { return sentTo(kTreeListPath) == 1 && tree->rowActionAfterRequestBlock.empty(); }));
        // Only a layout pass: settleUi() here would let the delayed expansion run, and the first
        // test could no longer see the two collapsed roots.
        window->layoutIfNeeded();
        return tree;
    }
    // Starts from the state most tests need: settleUi() outlasts the 0.1 s delay, so Acme and Beta
    // are open while Design, Sales and Ops are still collapsed.
    std::shared_ptr<Tree> openExpanded() {
        auto tree = openTree(companyOk(companies()));
        settleUi();
        return tree;
    }
    // Names the visible rows from top to bottom. Children of a collapsed node are not rows, so the
    // result shows the expansion state as well as the order. Employees get an "@" to tell them
    // from departments; an item of another kind would be left out without a word.
    static std::vector<std::string> rows(platform::TreeView& tree) {
        std::vector<std::string> names;
        for (int i = 0; i < tree.numberOfRows(); ++i) {
            const auto item = tree.itemForRow(i);
            if (auto d = std::dynamic_pointer_cast<QV_DepartObject>(item)) names.push_back(d->departName.value_or(""));
            else if (auto e = std::dynamic_pointer_cast<QV_EmployeObject>(item)) names.push_back("@" + e->nickName.value_or(""));
        }
        return names;
    }
    // at() throws on a missing index, so a tree built wrongly fails the test instead of reading
    // past the list. Under Acme, 0 is Design, 1 is Sales and 2 is Ops.
    static QV_DepartRef sub(const QV_DepartRef& depart, size_t index) { return depart->departes().at(index); }
    // Counts employees only, not the sub-departments that come before them in children():
    // employee(design, 0) is Ann although children()[0] is Icons.
    static QV_EmployeRef employee(const QV_DepartRef& depart, size_t index) { return depart->employees().at(index); }
    // Runs until every request the tree sent has its answer.
    void answered(const std::shared_ptr<Tree>& tree) {
        // A request keeps its entry until its reply is handled, whether that reply succeeds or
        // fails, so an empty map means nothing is pending. Call this after the operation that
        // sends; before it the map is empty already and the wait ends at once.
        EXPECT_TRUE(runUntil([&] { return tree->rowActionAfterRequestBlock.empty(); }));
        settleUi();
    }
    // Searches the whole list of overlays, not just the latest, so a message counts even when
    // another followed it.
    bool overlaid(const std::string& key) const {
        return std::find(shell.overlays.begin(), shell.overlays.end(), localized(key)) != shell.overlays.end();
    }
};

TEST_F(OrganizTreeTest, TwoCompaniesAreTwoRootsExpandedOneLevelATenthOfASecondLater) {
    auto screen = openTree(companyOk(companies()));
    auto tree = screen->treeView.lock();
    ASSERT_TRUE(tree);
    // The reply has been applied but the delay has not passed, so only the roots are rows.
    EXPECT_EQ(rows(*tree), (std::vector<std::string>{"Acme", "Beta"}));
    settleUi();
    EXPECT_EQ(tree->lastRowAnimation(), platform::TreeViewRowAnimation::Automatic);
    // One level only: Icons and Night are missing because Design and Ops stay collapsed. Acme has
    // no employees of its own, while Beta has nothing but employees.
    EXPECT_EQ(rows(*tree), (std::vector<std::string>{"Acme", "Design", "Sales", "Ops", "Beta", "@Me", "@Eve"}));
    // Every member of a company is known, however deep.
    EXPECT_EQ(screen->employeesDict["1"], (std::set<std::string>{"10050", "20001", "20002", "20003", "20004"}));
    EXPECT_EQ(screen->employeesDict["2"], (std::set<std::string>{"10050", "30000"}));
    // Seven is the number of department records, roots included: 1, 2, 3, 4, 6 and 7 from Acme's
    // list and 5 from Beta's.
    EXPECT_EQ(screen->allDataDict.size(), 7u);
    EXPECT_FALSE(screen->noCompanyView);
    EXPECT_EQ(fieldOf(http.requestsTo(kTreeListPath).back(), "userId"), kMe);
}

TEST_F(OrganizTreeTest, AReplyWithoutAListShowsTheNoCompanyViewAndItsButtonAsksForAName) {
    // The reply succeeds but its data is an object where the list of companies should be, so this
    // is the empty case and not the failure case.
    auto screen = openTree(companyOk(nlohmann::json::object()));
    settleUi();
    ASSERT_TRUE(screen->noCompanyView);
    // Having a superview shows that the view was really put on screen and not just created.
    EXPECT_TRUE(screen->noCompanyView->superview());
    EXPECT_EQ(screen->treeView.lock()->numberOfRows(), 0);
    std::shared_ptr<platform::Button> button;
    for (const auto& v : screen->noCompanyView->subviews())
        if (auto b = std::dynamic_pointer_cast<platform::Button>(v)) button = b;
    // The loop above keeps the last button it finds; stop here if there is none, as the next lines
    // use it.
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title(), localized("OrgaVC_CompanyListCreate"));
    ASSERT_TRUE(driver->tap(button));
    settleUi();
    auto input = topAs<QV_ZPAddDepart_QVViewController>();
    ASSERT_TRUE(input);
    // The same input screen serves several questions, and its type decides which operation the
    // entered text leads to.
    EXPECT_EQ(input->type, QV_ZPAddDepart_QVViewController::kCreateCompany);
}

TEST_F(OrganizTreeTest, MenuEntriesAreEnabledForTheCreatorAndThePositionOnTheOwnRow) {
    auto screen = openExpanded();
    // A reference into the screen's own list, good for as long as the screen lives and the list is
    // not replaced; the nodes taken from it next are shared pointers of their own.
    const auto& top = screen->dataArray;
    const auto acme = top[0], beta = top[1], design = sub(acme, 0);
    // An entry is a text key and whether it is enabled. Disabled entries stay in the menu, so the
    // lists for creator and member have the same keys in the same order and differ only in the
    // flags.
    const std::vector<Entry> creatorCompany = {{"OrgaVC_CreateDepart", true}, {"OrgaVC_UpdateCompany", true},
                                               {"OrgaVC_QuitCompany", true}};
    const std::vector<Entry> memberCompany = {{"OrgaVC_CreateDepart", false}, {"OrgaVC_UpdateCompany", false},
                                              {"OrgaVC_QuitCompany", true}};
    const std::vector<Entry> creatorDepart = {{"OrgaVC_CreateDepart", true}, {"OrgaVC_CreateEmployee", true},
                                              {"OrgaVC_UpdaeDepart", true}, {"ZP_Delete", true}};
    const std::vector<Entry> creatorEmployee = {{"OrgaVC_EmployeeDetail", true}, {"OrgaVC_EmployeeChangeDepart", true},
                                                {"OrgaVC_ModifyEmployeePosition", true}, {"ZP_Delete", true}};
    const std::vector<Entry> memberEmployee = {{"OrgaVC_EmployeeDetail", true}, {"OrgaVC_EmployeeChangeDepart", false},
                                               {"OrgaVC_ModifyEmployeePosition", false}, {"ZP_Delete", false}};
    const std::vector<Entry> ownRow = {{"OrgaVC_EmployeeDetail", true}, {"OrgaVC_EmployeeChangeDepart", false},
                                       {"OrgaVC_ModifyEmployeePosition", true}, {"ZP_Delete", false}};
    EXPECT_EQ(screen->departMenu(acme), creatorCompany);
    EXPECT_EQ(screen->departMenu(beta), memberCompany);
    EXPECT_EQ(screen->departMenu(design), creatorDepart);
    EXPECT_EQ(screen->employeeMenu(employee(design, 1)), creatorEmployee);
    // Index 1 in Beta is Eve, a colleague, and index 0 on the next line is me, so the two calls
    // differ only in whose row it is.
    EXPECT_EQ(screen->employeeMenu(employee(beta, 1)), memberEmployee);
    EXPECT_EQ(screen->employeeMenu(employee(beta, 0)), ownRow);
    EXPECT_EQ(screen->moreMenu(), (std::vector<Entry>{{"OrgaVC_CreateNewCompany", true}}));

    // Beta's add button opens its menu; a disabled entry only says so.
    auto tree = screen->treeView.lock();
    auto cell = std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree->cellForItem(beta));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->qv_additionButton));
    ASSERT_TRUE(screen->downList);
    // Opening a menu records the node it belongs to, and the operations chosen afterwards act on
    // that node. This is why later tests open a menu before they call a delegate method.
    EXPECT_EQ(screen->currentOrgObj, beta);
    EXPECT_EQ(screen->downList->qv_listContents,
              (std::vector<std::string>{localized("OrgaVC_CreateDepart"), localized("OrgaVC_UpdateCompany"),
                                        localized("OrgaVC_QuitCompany")}));
    // The same icon three times, one for each entry, so the lists of images and of texts stay
    // equally long.
    EXPECT_EQ(screen->downList->qv_listImages, (std::vector<std::string>(3, Tree::kMenuIcon)));
    settleUi();
    // Option 1 is the rename, disabled for a member. It still takes the tap, and the answer is a
    // message instead of the input screen.
    ASSERT_TRUE(driver->tap(screen->downList->optionButtons()[1]));
    settleUi();
    EXPECT_TRUE(toasted("OrgaVC_PermissionDenied"));
    EXPECT_FALSE(topAs<QV_ZPAddDepart_QVViewController>());

    // An employee row opens the employee's menu; a childless department
    // only says it is empty.
    ASSERT_TRUE(driver->tap(tree->cellForItem(employee(beta, 1))));
    // The new menu has replaced Beta as the current node.
    EXPECT_EQ(screen->currentOrgObj, employee(beta, 1));
    // The flags of memberEmployee above, now as the list view received them.
    EXPECT_EQ(screen->downList->qv_listEnables, (std::vector<bool>{true, false, false, false}));
    // The node is Night, which has neither employees nor sub-departments. Its parent Ops is
    // collapsed, so there is no row to tap and the selection is called directly.
    screen->didSelectItem(*tree, sub(acme, 2)->departes()[0]);
    EXPECT_TRUE(overlaid("OrgaVC_DepartNoChild"));
}

TEST_F(OrganizTreeTest, DeletionsAreRefusedConfirmedOrSentAtOnceByWhatIsBelow) {
    auto screen = openExpanded();
    const auto acme = screen->dataArray[0];
    const auto design = sub(acme, 0), sales = sub(acme, 1), ops = sub(acme, 2);
    struct Refusal {
        platform::TreeViewItemRef node;
        const char* toast;
    };
    // Design holds me (the company's creator) in Icons; Ann made Design.
    for (const auto& refusal : {Refusal{design, "ZP_YouCannotDelete"}, Refusal{employee(design, 0), "ZP_Can'tDelete"}}) {
        // Adds the expected message to a failure, which otherwise would not tell which of the two
        // refusals went wrong.
        SCOPED_TRACE(refusal.toast);
        screen->deleteNodeWithItem(refusal.node);
        EXPECT_TRUE(overlaid(refusal.toast));
    }
    settleUi();
    // A refusal comes before the question as well as before the request: no alert and, on the next
    // line, nothing sent to either path.
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_EQ(sentTo("/org/department/delete") + sentTo("/org/employee/delete"), 0u);

    // Sales has an employee: asked first, and cancelling sends nothing.
    screen->deleteNodeWithItem(sales);
    settleUi();
    // Stop here without exactly one alert, since the next lines index into the list.
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts[0]->tag, Tree::kDeleteAlertTag);
    EXPECT_EQ(shell.alerts[0]->message, localized("ZP_ConfirmToBeDeleted"));
    // Button 0 cancels.
    shell.alerts[0]->tap(0);
    settleUi();
    EXPECT_EQ(sentTo("/org/department/delete"), 0u);

    // Ops has a sub-department but nobody: sent at once, its row goes.
    serve("/org/department/delete", {{"resultCode", 1}});
    screen->deleteNodeWithItem(ops);
    answered(screen);
    // Still the one alert from Sales: a sub-department alone does not call for the question, only
    // people below do.
    EXPECT_EQ(shell.alerts.size(), 1u);
    ASSERT_EQ(sentTo("/org/department/delete"), 1u);
    EXPECT_EQ(fieldOf(http.requestsTo("/org/department/delete")[0], "departmentId"), "6");
    EXPECT_TRUE(overlaid("OrgaVC_DelDepartSuccess"));
    auto tree = screen->treeView.lock();
    // Ops is gone and Sales, whose deletion was cancelled, is still there. Night was never a row,
    // so just one row disappears.
    EXPECT_EQ(rows(*tree), (std::vector<std::string>{"Acme", "Design", "Sales", "Beta", "@Me", "@Eve"}));
    EXPECT_EQ(tree->lastRowAnimation(), platform::TreeViewRowAnimation::None); // the parent's reload

    // Removing Sales's last employee deletes the row and empties Sales.
    serve("/org/employee/delete", {{"resultCode", 1}});
    // Sales must be open for Dan to have a row; otherwise the removal would change the data
    // without deleting a row.
    tree->expandItem(sales);
    screen->deleteNodeWithItem(employee(sales, 0));
    answered(screen);
    ASSERT_EQ(sentTo("/org/employee/delete"), 1u);
    // The removal names its user in "userIds", whereas adding uses "userId" even for several
    // people.
    EXPECT_EQ(fieldOf(http.requestsTo("/org/employee/delete")[0], "userIds"), "20004");
    EXPECT_EQ(fieldOf(http.requestsTo("/org/employee/delete")[0], "departmentId"), "4");
    EXPECT_TRUE(sales->employees().empty());
    // The count came from the server as 1 and has to follow the removal.
    EXPECT_EQ(sales->empNum, 0);
    // The same rows as before Sales was expanded: Dan's row is gone, and Sales itself stays
    // although it is empty now.
    EXPECT_EQ(rows(*tree), (std::vector<std::string>{"Acme", "Design", "Sales", "Beta", "@Me", "@Eve"}));
    // Dan was in no other department of Acme, so the company's set must lose him too.
    EXPECT_EQ(screen->employeesDict["1"].count("20004"), 0u);
}

TEST_F(OrganizTreeTest, AddingTwoEmployeesInsertsTheirRowsAtChildPositionsFourAndFive) {
    auto screen = openExpanded();
    const auto design = sub(screen->dataArray[0], 0);
    // Makes Design the current node, as a tap on its add button would.
    screen->showDepartDownListView(design, {});
    screen->QV_chooseEmployeeWithParent(design);
    settleUi();
    auto picker = topAs<QV_ZPSelectFriends_QVVC>();
    ASSERT_TRUE(picker);
    // Bob is already a member, and the picker is told so through existSet.
    EXPECT_EQ(picker->existSet.count("20002"), 1u);
    auto tree = screen->treeView.lock();
    // openExpanded() leaves Design collapsed, so the steps above have opened it, and the new
    // employees can appear as rows.
    EXPECT_TRUE(tree->isItemExpanded(design));
    // Fills the list with two other users, 20007 and 20008, one in each section. If the screen
    // read the picks from list positions, these ids would turn up in the request below.
    picker->letterResultArr.clear();
    picker->letterResultArr.resize(2);
    for (const auto& [section, id] : std::vector<std::pair<size_t, const char*>>{{0, "20007"}, {1, "20008"}}) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = id;
        picker->letterResultArr[section].push_back(user);
    }
    // The picks are what counts; the positions checked name whoever the
    // list shows there now (a search came and went since).
    picker->set = {0, 1000};
    for (const char* id : {"20005", "20006"}) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = id;
        picker->pickedRows.push_back(user);
    }
    // The reply lists the whole department and not just the new people: of its five, Ann, Bob and
    // Cat have nodes already and only Fay and Gus may be inserted.
    nlohmann::json all = staff("2", {{20001, "Ann"}, {20002, "Bob"}, {20003, "Cat"}, {20005, "Fay"}, {20006, "Gus"}});
    serve("/org/employee/add", companyOk(all));
    // Kept from before the reply, so that the later comparison is between nodes and not between
    // equal fields.
    const auto ann = employee(design, 0);
    screen->addEmployeeDelegate(*picker);
    answered(screen);
    const auto request = http.requestsTo("/org/employee/add").at(0);
    // One request for all picks, their ids joined by commas in the order they were picked.
    EXPECT_EQ(fieldOf(request, "userId"), "20005,20006");
    EXPECT_EQ(fieldOf(request, "companyId"), "1");
    EXPECT_EQ(fieldOf(request, "departmentId"), "2");
    EXPECT_TRUE(overlaid("OrgaVC_AddEmployeeSuccess"));
    // Sub-departments come first: Icons is 0, Ann, Bob and Cat are 1 to 3, so the new employees
    // land on 4 and 5.
    ASSERT_EQ(design->children().size(), 6u);
    EXPECT_EQ(std::dynamic_pointer_cast<QV_EmployeObject>(design->children()[4])->nickName, "Fay");
    EXPECT_EQ(std::dynamic_pointer_cast<QV_EmployeObject>(design->children()[5])->nickName, "Gus");
    // Was 3. Only Design's own employees count, so I, in Icons, am not included.
    EXPECT_EQ(design->empNum, 5);
    EXPECT_EQ(employee(design, 0), ann); // the shown rows keep their nodes
    EXPECT_EQ(rows(*tree), (std::vector<std::string>{"Acme", "Design", "Icons", "@Ann", "@Bob", "@Cat", "@Fay", "@Gus",
                                                     "Sales", "Ops", "Beta", "@Me", "@Eve"}));
    EXPECT_EQ(screen->employeesDict["1"].count("20006"), 1u);
}

TEST_F(OrganizTreeTest, OverlappingOperationsEachApplyTheirOwnReplyAndAFailureDropsOnlyItsOwn) {
    auto screen = openExpanded();
    const auto acme = screen->dataArray[0];
    const auto design = sub(acme, 0), sales = sub(acme, 1);
    // Two operations succeed and the third is turned down by its result code, so one run shows
    // both outcomes side by side.
    serve("/org/department/modify", companyOk({{"departName", "Studio"}}));
    serve("/org/employee/modifyPosition", companyOk({{"position", "Chief"}}));
    serve("/org/company/modify", {{"resultCode", 0}, {"resultMsg", "no"}});
    // Each operation first opens a menu and so changes the current node. By the time the replies
    // are handled that node is Acme, so a reply applied to the current node instead of its own
    // would rename the wrong one.
    screen->showDepartDownListView(design, {});
    screen->inputDelegateType(QV_ZPAddDepart_QVViewController::kRenameDepartment, "Studio");
    screen->QV_showEmployeeDownListView(employee(design, 1), {});
    screen->inputDelegateType(QV_ZPAddDepart_QVViewController::kPosition, "Chief");
    screen->showDepartDownListView(acme, {});
    screen->inputDelegateType(QV_ZPAddDepart_QVViewController::kRenameCompany, "Acme Two");
    // One entry for each request. Nothing has waited since the first was sent, so none has been
    // answered yet.
    EXPECT_EQ(screen->rowActionAfterRequestBlock.size(), 3u);
    answered(screen);
    EXPECT_EQ(design->departName, "Studio");
    EXPECT_EQ(employee(design, 1)->position, "Chief");
    // The name changes with a successful reply and not when the request is sent, so a refusal
    // leaves nothing to undo.
    EXPECT_EQ(acme->departName, "Acme");
    // Sales took part in none of the three operations and shows that no reply strayed to a
    // neighbour.
    EXPECT_EQ(sales->departName, "Sales");
    const auto rename = http.requestsTo("/org/department/modify").at(0);
    // The field's name is spelled this way in the request, and the lookup needs the same spelling.
    EXPECT_EQ(fieldOf(rename, "dpartmentName"), "Studio");
    EXPECT_EQ(fieldOf(rename, "departmentId"), "2");
    const auto position = http.requestsTo("/org/employee/modifyPosition").at(0);
    // Bob, employee 1 of Design, although Acme became the current node after his request.
    EXPECT_EQ(fieldOf(position, "userId"), "20002");
    EXPECT_EQ(fieldOf(position, "companyId"), "1");
    EXPECT_TRUE(overlaid("OrgaVC_UpdateDepartNameSuccess"));
    EXPECT_FALSE(overlaid("OrgaVC_UpdateCompanyNameSuccess"));
    auto tree = screen->treeView.lock();
    // Row 1 is the first row below Acme, where Design stood.
    EXPECT_EQ(rows(*tree)[1], "Studio");

    // A reply echoing an empty name says so and changes nothing.
    serve("/org/department/modify", companyOk({{"departName", ""}}));
    screen->showDepartDownListView(sales, {});
    screen->inputDelegateType(QV_ZPAddDepart_QVViewController::kRenameDepartment, "");
    answered(screen);
    // The reply is a success, but an empty name must not replace the old one.
    EXPECT_EQ(sales->departName, "Sales");
}

TEST_F(OrganizTreeTest, AMoveIsRefusedBeforeAnyRequestIntoTheSameDepartmentOrWithoutACompany) {
    auto screen = openExpanded();
    const auto acme = screen->dataArray[0];
    const auto design = sub(acme, 0);
    // Makes Bob the current node, which the move started on the next line concerns.
    screen->QV_showEmployeeDownListView(employee(design, 1), {});
    screen->employChangeDepartWith(employee(design, 1));
    settleUi();
    auto chooser = topAs<QV_ZPSelDepart_QVViewController>();
    ASSERT_TRUE(chooser);
    // The chooser offers just the employee's own company, so Beta is not among the targets.
    ASSERT_EQ(chooser->qv_dataArray.size(), 1u);
    EXPECT_EQ(chooser->qv_dataArray[0], acme);
    // The chooser knows the department he comes from, against which the choice can be compared.
    EXPECT_EQ(chooser->qv_oldDepart, design);
    chooser->chooesDepartment(design);
    settleUi();
    EXPECT_TRUE(overlaid("OrgaVC_MoveSameDepart"));
    // The message comes from the app itself; nothing went to the server.
    EXPECT_EQ(sentTo("/org/employee/modifyDpart"), 0u);

    // An employee outside the tree: no companyId is set, and no company here has a department
    // "99".
    auto stray = std::make_shared<QV_EmployeObject>();
    stray->departmentId = "99";
    screen->showChooseDepartCurrent(stray);
    settleUi();
    EXPECT_TRUE(overlaid("OrgaVC_MoveNoCompany"));
    // No chooser is open: the first one closed after its choice, and the stray employee did not
    // open another.
    EXPECT_FALSE(topAs<QV_ZPSelDepart_QVViewController>());
}

TEST_F(OrganizTreeTest, RowsShowTheCompanyGreyAndThePositionAsAnOrangeBadge) {
    auto screen = openExpanded();
    const auto design = sub(screen->dataArray[0], 0);
    auto tree = screen->treeView.lock();
    // A tap expands it and turns its arrow.
    ASSERT_TRUE(driver->tap(tree->cellForItem(design)));
    settleUi();
    // Frames must be final before the snapshot, since the points sampled below are computed from
    // them.
    driver->layout();
    EXPECT_TRUE(tree->isItemExpanded(design));
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree->cellForItem(design))->qv_arrowExpand());
    // One picture serves both colour checks, so nothing may scroll or expand between here and the
    // last of them.
    PixelProbe shot(window->snapshot());
    const auto company = tree->cellForItem(screen->dataArray[0])->frameInWindow();
    // A point inside Acme's row, 150 from its left edge and 10 from its top; near() allows a small
    // difference in colour.
    EXPECT_TRUE(PixelProbe::near(shot.at({company.x() + 150, company.y() + 10}), platform::Color::fromRgb(0xE3E6E8)))
        << PixelProbe::describe(shot.at({company.x() + 150, company.y() + 10}));
    auto ann = std::dynamic_pointer_cast<QV_Employee_QVTableViewCell>(tree->cellForItem(employee(design, 0)));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->qv_positionLabel->text(), "Lead");
    const auto badge = ann->qv_positionLabel->frameInWindow();
    const auto avatar = ann->qv_headImageView->frameInWindow();
    // Ann is two levels below the root, through Design. Each level indents by 20 and the avatar
    // starts 11 further in: 2 * 20 + 11 = 51 from the row's left edge.
    EXPECT_DOUBLE_EQ(avatar.x() - ann->frameInWindow().x(), 2 * 20 + 11);
    // The badge follows the end of the name at a distance of 2, so it moves with the name's width
    // instead of standing in a fixed column.
    EXPECT_DOUBLE_EQ(badge.x(), ann->qv_customTitleLabel->frameInWindow().maxX() + 2);
    // One point inside the left edge at half height, to hit the badge's fill and not the row
    // beside it.
    EXPECT_TRUE(PixelProbe::near(shot.at({badge.x() + 1, badge.y() + badge.height() / 2}),
                                 QV_Employee_QVTableViewCell::badgeColor()))
        << PixelProbe::describe(shot.at({badge.x() + 1, badge.y() + badge.height() / 2}));
    driver->writeSnapshot("organisation-tree");
}

} // namespace
