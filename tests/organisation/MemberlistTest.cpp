// The member list: the employees of a department from the server, the
// on-device search, the badge, and the invitation through the friend
// picker with the company's existing employees left out.

#include "MemberlistTestSupport.h"

#include "Label.h"
#include "NoVek_CompanyListController.h"
#include "NoVek_DepartMentViewController.h"
#include "NoVek_MemberInfoController.h"
#include "NoVek_MemberlistController.h"
#include "NoVek_OrganisationModels.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPTableView.h"

#include <string>
#include <vector>

namespace {

using Employees = std::vector<std::shared_ptr<NoVek_EmployeeModel>>;

// Goes through the models' own JSON mapping, as a server reply would. Ids count from 1 in the
// order of the names, so the second name gets id 2 and userId 40002. The comma keeps the push and
// the increment in one loop body, with id read twice before it grows.
Employees memberlistEmployees(const std::vector<std::string>& nicknames) {
    nlohmann::json list = nlohmann::json::array();
    int id = 1;
    for (const auto& n : nicknames) list.push_back({{"id", id}, {"userId", 40000 + id}, {"nickname", n}}), ++id;
    return NoVek_EmployeeModel::modelsWithArray(list);
}

// An employee without a nickname becomes an empty text instead of being dropped, so the list
// compared is as long as the one found.
std::vector<std::string> memberlistNames(const Employees& found) {
    std::vector<std::string> names;
    for (const auto& e : found) names.push_back(e->nickname.value_or(""));
    return names;
}

// Runs each text through both ways of searching, the prepared one that reset() fills and the
// static one that takes the people with the call. They have to agree on the names and on their
// order, which is that of the list.
TEST(MemberlistSearchTest, ASubstringAfterLowerCasingBothSides) {
    const Employees people =
        memberlistEmployees({"Ann Lee", "JOANNA", "bob", "王小明", "小明", "Éloïse", "élodie", "ÅSA", "Ölaf"});
    NoVek_MemberSearch search;
    search.reset(people);
    struct Case {
        const char* text;
        std::vector<std::string> found;
    };
    // In the first row "ANN" becomes "ann", which stands at the start of "ann lee" and inside
    // "joanna", while "bob" lacks it. Two spaces find nobody because "Ann Lee" holds just a single
    // one.
    const Case cases[] = {
        {"ANN", {"Ann Lee", "JOANNA"}},        // capitals find small letters and the other way round
        {"oann", {"JOANNA"}},                  // a match in the middle counts
        {" ", {"Ann Lee"}},                    // spaces match only names holding them
        {"  ", {}},
        {"小明", {"王小明", "小明"}},           // Chinese as it stands
        {"王", {"王小明"}},
        {"ÉLO", {"Éloïse", "élodie"}},         // Latin letters beyond ASCII
        {"ïs", {"Éloïse"}},
        {"åsa", {"ÅSA"}},
        {"ÖLAF", {"Ölaf"}},
        {"x", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(memberlistNames(search.matches(c.text)), c.found);
        EXPECT_EQ(memberlistNames(NoVek_MemberSearch::matchesFoldingEach(people, c.text)), c.found);
    }
    // Text that is no valid UTF-8 is read without a crash.
    EXPECT_EQ(NoVek_lowercased(std::string("A\xC3", 2)), "a\xEF\xBF\xBD");
    // Small letters do not lie at one fixed distance from their capitals: Д (U+0414) goes to
    // U+0434, 32 further, but Ѐ (U+0400) goes to U+0450, 80 further.
    EXPECT_EQ(NoVek_lowercased("ΑΒΓ ДЖ Ѐ"), "αβγ дж ѐ");
}

class MemberlistScreenTest : public MemberlistTest {
protected:
    // Replies have to be set before this call, since the screen asks for its lists on the way in.
    // The properties are filled before init(), then the requests are waited for and the layout
    // run, so callers can read models and cells at once. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    std::shared_ptr<NoVek_MemberlistController> open() {
        auto screen = std::make_shared<NoVek_MemberlistController>();
        screen->comId = "7";
        screen->comname = "Acme";
        screen->tname = "Design";
        screen->departId = "12";
        screen->createUserId = kMe;
        screen->init();
        pushAndSettle(screen);
        EXPECT_TRUE(waitIdle());
        driver->layout();
        return screen;
    }
    // Calls the change handler itself after setting the text, so the search runs whether or not
    // setText() reports a change. The layout afterwards brings the result rows up to date for
    // cellAt().
    void type(NoVek_MemberlistController& screen, const std::string& text) {
        screen.seekTextField->setText(text);
        screen.textFieldDidChange(*screen.seekTextField);
        driver->layout();
    }
    // The first reply is the department's three members, with the role once as a number, once as
    // text and once left out. The second is the whole company: 40001 in department 11, 40002 and
    // 40003 in 12, and 40009 in 13. As 40009 is missing from the first reply, its presence on the
    // screen proves that the second one was read.
    static void answerEmployees() {
        answer("/org/departmemt/empList",
               nlohmann::json::array({{{"id", 1}, {"userId", 40001}, {"nickname", "Ann"}, {"role", 3}, {"position", "Lead"}},
                                      {{"id", 2}, {"userId", 40002}, {"nickname", "Bob"}, {"role", "2"}},
                                      {{"id", 3}, {"userId", 40003}, {"nickname", "Joanna"}}}));
        answer("/org/department/list",
               nlohmann::json::array({{{"id", 11}, {"departName", "Acme"}, {"employees", {{{"userId", 40001}}}}},
                                      {{"id", 12}, {"parentId", 11}, {"departName", "Design"},
                                       {"employees", {{{"userId", 40002}}, {{"userId", 40003}}}}},
                                      {{"id", 13}, {"parentId", 11}, {"employees", {{{"userId", 40009}}}}}}));
    }
    // Gives null when there is no cell or it is of another class, so callers assert before they
    // use it.
    static std::shared_ptr<NoVek_MemberlistCell> cellAt(ZPTableView& table, int row) {
        return std::dynamic_pointer_cast<NoVek_MemberlistCell>(table.cellForRowAtIndexPath({0, row}));
    }
};

TEST_F(MemberlistScreenTest, LoadsTheDepartmentShowsTheBadgeAndSearchesOnTheDevice) {
    answerEmployees();
    auto screen = open();
    EXPECT_EQ(lastSent("/org/departmemt/empList").formValue("departmentId"), "12");
    const auto departments = lastSent("/org/department/list");
    EXPECT_EQ(departments.formValue("pageIndex"), "0");
    EXPECT_EQ(departments.formValue("companyId"), "7");
    EXPECT_EQ(screen->title(), "Design");
    EXPECT_EQ(screen->colleaguesButton->title(platform::ControlState::Normal), "我的同事");
    EXPECT_EQ(screen->companyButton->title(platform::ControlState::Normal), "Acme");
    EXPECT_EQ(screen->departmentButton->title(platform::ControlState::Normal), "Design");
    // The search field says what it searches: the colleagues, not a chat's history.
    EXPECT_EQ(screen->seekTextField->placeholder(), localized("OrgMember_SearchColleagues"));
    EXPECT_EQ(localized("OrgMember_SearchColleagues"), "搜索同事");

    ASSERT_EQ(screen->models.size(), 3u);
    // Four against three rows: the company's user ids 40001, 40002, 40003 and 40009, gathered over
    // its departments.
    EXPECT_EQ(screen->exits.size(), 4u);
    auto ann = cellAt(*screen->tableView, 0);
    auto bob = cellAt(*screen->tableView, 1);
    ASSERT_TRUE(ann && bob);
    EXPECT_EQ(ann->name->text(), "Ann");
    EXPECT_EQ(ann->job->text(), "Lead");
    // Ann's role is 3, which earns the badge; Bob's "2" does not.
    EXPECT_FALSE(ann->vip->isHidden());
    EXPECT_EQ(ann->vip->text(), "管理");
    EXPECT_TRUE(bob->vip->isHidden());

    EXPECT_TRUE(screen->searchList->isHidden());
    type(*screen, "AN");
    EXPECT_FALSE(screen->searchList->isHidden());
    // "AN" is lower-cased to "an", found in "ann" and "joanna" but not in "bob".
    EXPECT_EQ(memberlistNames(screen->_searchs), (std::vector<std::string>{"Ann", "Joanna"}));
    ASSERT_TRUE(cellAt(*screen->searchList, 1));
    EXPECT_EQ(cellAt(*screen->searchList, 1)->name->text(), "Joanna");
    EXPECT_FALSE(cellAt(*screen->searchList, 1)->name->isTruncated()) << "a reused row is no limit to the next name";
    // A reused cell of someone without the role hides the badge again.
    type(*screen, "joa");
    // For "AN" row 0 was Ann with her badge; "joa" leaves Joanna alone, so the same row now
    // belongs to someone without a role.
    ASSERT_TRUE(cellAt(*screen->searchList, 0));
    EXPECT_TRUE(cellAt(*screen->searchList, 0)->vip->isHidden());
    // The results stay as they are when the list reloads, until the text changes.
    screen->getEmployees();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(memberlistNames(screen->_searchs), (std::vector<std::string>{"Joanna"}));
    type(*screen, "");
    EXPECT_TRUE(screen->searchList->isHidden());
    type(*screen, "b");
    // The text is still "b" and still matches Bob; the end of editing alone hides the results.
    screen->textFieldDidEnd(*screen->seekTextField);
    EXPECT_TRUE(screen->searchList->isHidden());

    // A row opens the member detail with what it needs.
    screen->openEmployee(screen->models[1]);
    auto detail = std::dynamic_pointer_cast<NoVek_MemberInfoController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    // This is the id of the employee record, not Bob's user id 40002.
    EXPECT_EQ(detail->employeeId, "2");
    EXPECT_EQ(detail->comname, "Acme");
    EXPECT_EQ(detail->departname, "Design");
    EXPECT_EQ(detail->createUserId, kMe);
    ASSERT_TRUE(detail->deleteEmploy);
    // Counted now because the opening and the reload above have already asked for the list; the
    // detail's callback must add exactly one request.
    const size_t before = sent("/org/departmemt/empList").size();
    detail->deleteEmploy();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(sent("/org/departmemt/empList").size(), before + 1);
}

TEST_F(MemberlistScreenTest, InvitesThePickedFriendsLeavingOutTheCompanysEmployees) {
    answerEmployees();
    auto screen = open();
    screen->clickInvite();
    auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    // The picker gets the whole company's employees, so 40009 of another department is left out as
    // well, not just the three on show.
    EXPECT_EQ(picker->existSet, (std::set<std::string>{"40001", "40002", "40003", "40009"}));
    navigation->popViewController(false);

    auto friendRow = [](const std::string& id) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = id;
        return user;
    };
    // Stands in for a picker the user has finished with, so the delegate can be called directly
    // with a chosen state.
    QV_ZPSelectFriends_QVVC chosen;
    chosen.existSet = {"40002"};
    chosen.letterResultArr = {{friendRow("50001"), friendRow("40002")}, {friendRow("50003")}};
    // Nothing picked: nothing sent.
    screen->addEmployeeDelegate(chosen);
    // Waiting first gives a request sent by mistake the time to arrive; without it the empty
    // record would prove nothing.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(sent("/org/employee/add").empty());

    // The picks are what counts; the positions checked name whoever the
    // list shows there now (a search came and went since).
    chosen.set = {0, 1, 1000};
    chosen.pickedRows = {friendRow("50004"), friendRow("40002"), friendRow("50006")};
    answer("/org/employee/add", nullptr);
    const size_t lists = sent("/org/departmemt/empList").size();
    screen->addEmployeeDelegate(chosen);
    ASSERT_TRUE(waitIdle());
    const auto add = lastSent("/org/employee/add");
    // Three rows were picked, but 40002 is in existSet and drops out; the other two keep their
    // order and are joined by a comma.
    EXPECT_EQ(add.formValue("userId"), "50004,50006");
    EXPECT_EQ(add.formValue("companyId"), "7");
    EXPECT_EQ(add.formValue("departmentId"), "12");
    EXPECT_FALSE(add.hasHeader("roleArray"));
    EXPECT_EQ(add.formValue("roleArray"), "");
    EXPECT_TRUE(toasted("OrgaVC_AddEmployeeSuccess"));
    EXPECT_EQ(sent("/org/departmemt/empList").size(), lists + 1);

    // A refusal says why in the server's words, and the list is asked
    // again all the same.
    toasts.clear();
    // Replaces the success set for the same path above, so the same picks now meet a refusal.
    refuse("/org/employee/add");
    screen->addEmployeeDelegate(chosen);
    ASSERT_TRUE(waitIdle());
    // Comparing the whole list also shows that no success toast came beside the refusal.
    EXPECT_EQ(toasts, std::vector<std::string>{"refused"});
    // One reload followed the success and one the refusal, both counted from the number taken
    // before the first.
    EXPECT_EQ(sent("/org/departmemt/empList").size(), lists + 2);
}

// Both lists are refused: nothing is filled in, no toast appears, and the loading flag is down
// again afterwards.
TEST_F(MemberlistScreenTest, AFailedListKeepsTheScreenAsItIs) {
    refuse("/org/departmemt/empList");
    refuse("/org/department/list");
    auto screen = open();
    EXPECT_TRUE(screen->models.empty());
    EXPECT_TRUE(screen->exits.empty());
    EXPECT_TRUE(toasts.empty());
    EXPECT_FALSE(screen->_isLoading);
}

// The stack is built as companies, departments, member list, so each crumb has an existing screen
// to return to. The checks compare the very objects pushed here; a new screen of the same class
// would fail them.
TEST_F(MemberlistScreenTest, TheBreadcrumbsGoBackToTheDepartmentsAndTheCompanies) {
    answerEmployees();
    auto companies = std::make_shared<NoVek_CompanyListController>();
    companies->init();
    pushAndSettle(companies);
    auto departments = std::make_shared<NoVek_DepartMentViewController>();
    departments->comId = "7";
    departments->init();
    pushAndSettle(departments);
    auto screen = open();
    // The department's own button stays where it is.
    ASSERT_TRUE(driver->tap(screen->departmentButton));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), screen);
    ASSERT_TRUE(driver->tap(screen->companyButton));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), departments);
    // The company crumb took the first member list off the stack, so the second crumb needs a new
    // one. From there the tap passes over the departments to the companies.
    auto again = open();
    ASSERT_TRUE(driver->tap(again->colleaguesButton));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), companies);
}

// The first crumb keeps the panel's margin from the screen's edge, like
// the search field above it, in every language.
TEST_F(MemberlistScreenTest, TheFirstCrumbStandsOffTheEdge) {
    answerEmployees();
    for (const char* language : {"zh", "en", "malay", "th", "big5"}) {
        SCOPED_TRACE(language);
        // The language has to be stored and the texts reset before open(), as the screen takes its
        // titles while it is built.
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        auto screen = open();
        const auto title = driver->frameInWindow(*screen->colleaguesButton->titleLabel());
        const auto field = driver->frameInWindow(*screen->seekTextField);
        // Compares the label inside the button, not the button's own frame, and in window
        // coordinates, so the two views need not share a parent.
        EXPECT_GE(title.minX(), field.minX());
        EXPECT_EQ(screen->colleaguesButton->titleLabel()->text(), localized("OrgMember_MyColleagues"));
        driver->writeSnapshot(std::string("crumbs-") + language);
        navigation->popViewController(false);
        advance(1);
    }
    // Keeps the last round's "big5" from reaching later tests. The cast gives the bare nullptr a
    // type, which settles the overload of set().
    platform::UserDefaults::standard().set("kLocalLanguage", static_cast<const char*>(nullptr));
    QV_ZPConstant::resetForTesting();
}

} // namespace
