// The department chooser: a company's departments fully expanded, no
// employees, the company row inert, a pick handed back after the chooser
// closes.

#include "appShell/ui/ShellTestSupport.h"

#include "AppDelegate.h"
#include "PixelProbe.h"
#include "QV_DepartObject.h"
#include "QV_Organiz_QVTableViewCell.h"
#include "QV_ZPSelDepart_QVViewController.h"
#include "TreeView.h"
#include "ZPNavigation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Pushes a department chooser onto the app's navigator and checks its rows, colours and taps. The
// fixture turns a flat JSON list into a department tree, open() configures and pushes the chooser,
// and a recording delegate collects the picks it hands back. Time moves only when a test calls
// advance(), so the state just after a tap can be told apart from the state once the chooser has
// closed.
class DepartmentChooserPicks : public SelDepartDelegate {
public:
    std::vector<QV_DepartRef> picks;
    void selNewDepartmentWith(const QV_DepartRef& depart) override { picks.push_back(depart); }
};

class DepartmentChooserTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        launchToMainScreen();
        // The company root with departments three levels deep and
        // employees everywhere.
        flat = nlohmann::json::parse(R"([
            {"id": 1, "departName": "Acme", "companyId": 1, "employees": [{"nickname": "Boss", "userId": 1}]},
            {"id": 2, "parentId": 1, "departName": "Design", "employees": [{"nickname": "Ann"}]},
            {"id": 3, "parentId": 2, "departName": "Icons", "employees": [{"nickname": "Bob"}]},
            {"id": 4, "parentId": 3, "departName": "Glyphs"},
            {"id": 5, "parentId": 1, "departName": "Sales"}])");
        // The nesting exists only in the parentId values, so the builder needs the whole list
        // beside the root record: 4 hangs under 3, 3 under 2, while 2 and 5 hang under 1.
        root = QV_DepartObject::QV_departmentObjectWith(flat[0], &flat);
    }

    std::shared_ptr<QV_ZPSelDepart_QVViewController> open(std::vector<QV_DepartRef> top,
                                                          std::shared_ptr<SelDepartDelegate> delegate) {
        auto chooser = std::make_shared<QV_ZPSelDepart_QVViewController>();
        chooser->setQv_dataArray(std::move(top));
        // The previously chosen department is the root's first child, Design with this data; a
        // root without children gives null instead of an out-of-range read.
        chooser->setQv_oldDepart(root->departes().empty() ? nullptr : root->departes()[0]);
        chooser->setDelegate(delegate);
        chooser->init();
        ZPNavigation::push(chooser);
        advance(0.6);
        return chooser;
    }
    // The clock moves first so that timed work falls due, settle() then runs it, and the layout
    // comes last so that frames read afterwards are current.
    void advance(double seconds) {
        clock->advance(seconds);
        driver->settle();
        driver->layout();
    }
    // Reads the rows from top to bottom, so comparing the result checks order as well as content.
    // A row holding anything but a department becomes "not a department" and fails the comparison
    // instead of being skipped.
    static std::vector<std::string> shownNames(platform::TreeView& tree) {
        std::vector<std::string> names;
        for (int i = 0; i < tree.numberOfRows(); ++i) {
            auto depart = std::dynamic_pointer_cast<QV_DepartObject>(tree.itemForRow(i));
            names.push_back(depart ? depart->departName.value_or("") : "not a department");
        }
        return names;
    }
    // Being last in the stack is not enough: a chooser whose view carries kClosedTag counts as
    // closed even while it is still listed there.
    static bool onTop(const std::shared_ptr<QV_ZPSelDepart_QVViewController>& chooser) {
        const auto& stack = ZPNavigation::appNavigator()->subViews();
        return !stack.empty() && stack.back() == chooser && chooser->view()->tag() != ZPNavigation::kClosedTag;
    }

    // A member and not a local of SetUp, so the address passed to the tree builder stays valid for
    // the whole test.
    nlohmann::json flat;
    QV_DepartRef root;
};

TEST_F(DepartmentChooserTest, ShowsEveryDepartmentExpandedAndIndentedWithoutEmployees) {
    auto picks = std::make_shared<DepartmentChooserPicks>();
    auto chooser = open({root}, picks);
    auto tree = chooser->treeView.lock();
    ASSERT_TRUE(tree);
    EXPECT_EQ(shownNames(*tree), (std::vector<std::string>{"Acme", "Design", "Icons", "Glyphs", "Sales"}));
    EXPECT_EQ(tree->lastRowAnimation(), platform::TreeViewRowAnimation::Right);

    // Each level 20 points further in, the add button hidden.
    const std::vector<std::pair<std::string, int>> levels = {{"Acme", 0}, {"Design", 1}, {"Icons", 2}, {"Glyphs", 3}};
    for (const auto& [name, level] : levels) {
        SCOPED_TRACE(name);
        auto label = driver->findByText(name);
        ASSERT_TRUE(label);
        // The level doubles as the row index, which works because the first four rows form one
        // chain. Sales would break it: it is row 4 but level 1.
        auto cell = std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree->cellForItem(tree->itemForRow(level)));
        ASSERT_TRUE(cell);
        // Icons, at level 2, must start 2 * 20 + 22 = 62 points from the cell's left edge.
        EXPECT_DOUBLE_EQ(label->frameInWindow().x() - cell->frameInWindow().x(), level * 20 + 22);
        EXPECT_TRUE(cell->qv_additionButton->isHidden());
        // Glyphs, at level 3, has no departments below it and so shows no expanded arrow.
        EXPECT_EQ(cell->qv_arrowExpand(), level < 3);
    }
    EXPECT_FALSE(driver->findByText("Ann"));

    // The company row is grey, a department row white.
    PixelProbe window(AppDelegate::shared().window->snapshot());
    auto company = tree->cellForItem(root)->frameInWindow();
    auto design = tree->cellForItem(root->departes()[0])->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(window.at({company.x() + 150, company.y() + 10}), platform::Color::fromRgb(0xE3E6E8)))
        << PixelProbe::describe(window.at({company.x() + 150, company.y() + 10}));
    EXPECT_TRUE(PixelProbe::near(window.at({design.x() + 150, design.y() + 10}), platform::Color::whiteColor()));
    driver->writeSnapshot();

    // A tap on the company neither chooses nor collapses.
    ASSERT_TRUE(driver->tap(tree->cellForItem(root)));
    advance(0.1);
    EXPECT_EQ(tree->numberOfRows(), 5);
    EXPECT_TRUE(picks->picks.empty());
    EXPECT_TRUE(onTop(chooser));

    // A department is handed back once the chooser has closed.
    ASSERT_TRUE(driver->tap(tree->cellForItem(root->departes()[0]->departes()[0])));
    EXPECT_TRUE(picks->picks.empty()); // queued
    advance(0.6);
    ASSERT_EQ(picks->picks.size(), 1u);
    EXPECT_EQ(picks->picks[0]->departName, "Icons");
    EXPECT_FALSE(onTop(chooser));
}

TEST_F(DepartmentChooserTest, WithoutADelegateOrDepartmentsNothingHappens) {
    auto chooser = open({root}, nullptr);
    // Sales is an ordinary department row, so only the null delegate can keep the chooser open
    // here.
    ASSERT_TRUE(driver->tap(chooser->treeView.lock()->cellForItem(root->departes()[1])));
    advance(0.6);
    EXPECT_TRUE(onTop(chooser));

    auto empty = open({}, std::make_shared<DepartmentChooserPicks>());
    auto tree = empty->treeView.lock();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->numberOfRows(), 0);
    EXPECT_EQ(tree->tableView()->numberOfRows(0), 0);
}

} // namespace
