// The company list: the header texts and the one create button over an
// empty list (however often it reloads), the empty state for a reply
// without a list, a refusal keeping what was shown, the companies' cards,
// and creating a company through the name input (the toast, the reload
// only with an id).

#include "CompanyScreensTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NoVek_CompanyCell.h"
#include "NoVek_CompanyListController.h"
#include "NoVek_DepartMentViewController.h"
#include "NoVek_OrganisationModels.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPFriend_QVViewController.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "TextField.h"
#include "ZPLabel.h"

namespace {

using CompanyList = NoVek_CompanyListController;
constexpr const char* kListPath = "/org/company/getByUserId";
constexpr const char* kCreatePath = "/org/company/create";

class CompanyListTest : public CompanyScreensTest {
protected:
    // The list pushed as the colleagues row pushes it, its first reply in.
    std::shared_ptr<CompanyList> openList(size_t requestsBefore = 0) {
        auto screen = std::make_shared<CompanyList>();
        screen->init();
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(waitForRequests(kListPath, requestsBefore + 1));
        EXPECT_TRUE(runUntil([&] { return !screen->QV_isLoading(); }));
        settleUi();
        return screen;
    }
    // The list asked for again, as each appearance asks, and answered.
    void reappear(CompanyList& screen) {
        const size_t before = sentTo(kListPath);
        screen.viewWillAppear(false);
        EXPECT_TRUE(waitForRequests(kListPath, before + 1));
        EXPECT_TRUE(runUntil([&] { return !screen.QV_isLoading(); }));
        settleUi();
    }
    size_t createButtons(CompanyList& screen) const {
        size_t n = 0;
        for (const auto& v : screen.qv_tableHeader->subviews())
            if (v->tag() == CompanyList::kCreateButtonTag) ++n;
        return n;
    }
    static bool emptyStateShown(CompanyList& screen) {
        return screen._noCompanyView && screen._noCompanyView->superview();
    }
    static nlohmann::json company(int id, const nlohmann::json& name) {
        nlohmann::json c = {{"id", id}, {"createUserId", kMe}, {"rootDpartId", {id * 10}}};
        if (!name.is_null()) c["companyName"] = name;
        return c;
    }
};

TEST_F(CompanyListTest, AnEmptyListShowsTheHeaderAndOneCreateButtonHoweverOftenItReloads) {
    serve(kListPath, companyOk(nlohmann::json::array()));
    auto screen = openList();
    EXPECT_EQ(fieldOf(*http.lastRequest(), "userId"), kMe);
    EXPECT_EQ(screen->qv_headerTitle->text(), localized("ZPContacts_Colleagues"));
    EXPECT_EQ(screen->tableView->tableHeaderView(), screen->_head);
    EXPECT_TRUE(driver->findByText(localized("OrgaVC_CompanyListJoined")));
    EXPECT_TRUE(driver->findByText(localized("OrgaVC_CompanyListTogether")));
    EXPECT_FALSE(emptyStateShown(*screen));
    EXPECT_EQ(screen->numberOfSections(*screen->tableView), 0);
    EXPECT_EQ(createButtons(*screen), 1u);
    for (int i = 0; i < 3; ++i) reappear(*screen);
    EXPECT_EQ(createButtons(*screen), 1u);
    // The button sits at the header's right end and shows its picture.
    auto button = screen->qv_tableHeader->viewWithTag(CompanyList::kCreateButtonTag);
    EXPECT_EQ(button->frame(), platform::Rect(platform::Screen::width() - 38, 52, 28, 28));
}

TEST_F(CompanyListTest, AReplyWithoutAListShowsTheEmptyStateAndARefusalKeepsWhatWasShown) {
    serve(kListPath, companyOk(nlohmann::json::object()));
    auto screen = openList();
    EXPECT_TRUE(emptyStateShown(*screen));
    EXPECT_FALSE(screen->tableView->tableHeaderView());
    EXPECT_EQ(createButtons(*screen), 0u);
    EXPECT_TRUE(driver->findByText(localized("OrgaVC_CompanyListNone")));
    auto create = driver->findByText(localized("OrgaVC_CompanyListCreate"));
    ASSERT_TRUE(create);
    // The button's theme colour, drawn where it stands.
    window->layoutIfNeeded();
    driver->writeSnapshot("empty-state");
    const PixelProbe probe(window->snapshot());
    const auto frame = driver->frameInWindow(*create);
    EXPECT_TRUE(PixelProbe::near(probe.at({frame.minX() + 4, frame.midY()}),
                                 QV_SkinManage::sharedInstance().themeColor()))
        << PixelProbe::describe(probe.at({frame.minX() + 4, frame.midY()}));
    const auto built = screen->_noCompanyView;

    // A list: the empty state leaves, the header and the cards come.
    serve(kListPath, companyOk(nlohmann::json::array({company(1, "Acme"), company(2, nullptr)})));
    reappear(*screen);
    EXPECT_FALSE(emptyStateShown(*screen));
    EXPECT_EQ(screen->tableView->tableHeaderView(), screen->_head);
    EXPECT_EQ(screen->numberOfSections(*screen->tableView), 2);
    auto acme = std::dynamic_pointer_cast<NoVek_CompanyCell>(screen->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(acme);
    EXPECT_EQ(acme->name->text(), "Acme");
    auto unnamed = std::dynamic_pointer_cast<NoVek_CompanyCell>(screen->tableView->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->name->text(), "");
    driver->writeSnapshot("cards");

    // A refusal: no alert, the cards stay.
    serve(kListPath, {{"resultCode", 0}, {"resultMsg", "no"}});
    reappear(*screen);
    EXPECT_TRUE(shell.alerts.empty());
    EXPECT_EQ(screen->models.size(), 2u);
    EXPECT_EQ(screen->numberOfSections(*screen->tableView), 2);

    // No list again: the same empty state comes back.
    serve(kListPath, companyOk(nullptr));
    reappear(*screen);
    EXPECT_TRUE(emptyStateShown(*screen));
    EXPECT_EQ(screen->_noCompanyView, built);
    EXPECT_TRUE(screen->models.empty());
}

TEST_F(CompanyListTest, CreatingSendsTheNameToastsAndReloadsOnlyWithAnId) {
    serve(kListPath, companyOk(nlohmann::json::object()));
    auto screen = openList();
    ASSERT_TRUE(driver->tap(driver->findByText(localized("OrgaVC_CompanyListCreate"))));
    auto input = topAs<QV_ZPAddDepart_QVViewController>();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->type, QV_ZPAddDepart_QVViewController::kCreateCompany);
    settleUi();

    serve(kCreatePath, companyOk(nlohmann::json::object({{"id", "77"}})));
    serve(kListPath, companyOk(nlohmann::json::array({company(77, "Nova")})));
    input->nameField()->setText("Nova");
    ASSERT_TRUE(driver->tap(input->confirmButton()));
    ASSERT_TRUE(waitForRequests(kCreatePath, 1));
    const auto create = http.requestsTo(kCreatePath).front();
    EXPECT_EQ(fieldOf(create, "companyName"), "Nova");
    EXPECT_EQ(fieldOf(create, "createUserId"), kMe);
    ASSERT_TRUE(runUntil([&] { return screen->models.size() == 1; }));
    // The toast and the reload both follow the reply, in no promised order.
    EXPECT_TRUE(runUntil([&] { return toasted("OrgaVC_CreateCompanySuccess"); }));
    EXPECT_FALSE(emptyStateShown(*screen));
    EXPECT_EQ(createButtons(*screen), 1u);

    // A reply without an id: the toast, no reload; other forms are ignored.
    shell.toasts.clear();
    serve(kCreatePath, companyOk(nlohmann::json::object({{"id", ""}})));
    const size_t lists = sentTo(kListPath);
    screen->inputDelegateType(QV_ZPAddDepart_QVViewController::kCreateCompany, "Quiet");
    ASSERT_TRUE(waitForRequests(kCreatePath, 2));
    ASSERT_TRUE(runUntil([&] { return toasted("OrgaVC_CreateCompanySuccess"); }));
    screen->inputDelegateType(QV_ZPAddDepart_QVViewController::kSearchCompany, "Other");
    settle(0.1);
    EXPECT_EQ(sentTo(kListPath), lists);
    EXPECT_EQ(sentTo(kCreatePath), 2u);
}

TEST_F(CompanyListTest, TheHeaderCreateButtonOpensTheNameInputAndACardItsDepartments) {
    serve(kListPath, companyOk(nlohmann::json::array({company(1, "Acme")})));
    auto screen = openList();
    ASSERT_TRUE(driver->tap(screen->qv_tableHeader->viewWithTag(CompanyList::kCreateButtonTag)));
    auto input = topAs<QV_ZPAddDepart_QVViewController>();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->delegate.lock().get(), static_cast<AddDepartDelegate*>(screen.get()));
    input->actionQuit();
    settleUi();
    EXPECT_EQ(navigation->topViewController(), screen);
    // The card: logo, name and arrow where the layout puts them.
    auto card = std::dynamic_pointer_cast<NoVek_CompanyCell>(screen->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->icon->frame(), platform::Rect(20, 22, 46, 46));
    EXPECT_TRUE(card->icon->image());
    EXPECT_EQ(card->frame().height(), CompanyList::kRowHeight);
    clock->advance(CompanyList::kTapGuardSeconds);
    ASSERT_TRUE(driver->tap(card));
    auto departments = topAs<NoVek_DepartMentViewController>();
    ASSERT_TRUE(departments);
    EXPECT_EQ(departments->comId, "1");
    EXPECT_EQ(departments->companyName, "Acme");
    EXPECT_EQ(departments->tname, "Acme");
    EXPECT_EQ(departments->parentId, "10");
    EXPECT_FALSE(departments->ischoose);
    // Leaving the company there asks the list again.
    const size_t before = http.requestsTo(kListPath).size();
    ASSERT_TRUE(departments->deleteCom);
    departments->deleteCom();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo(kListPath).size() > before; }));
}

TEST_F(CompanyListTest, TheContactsColleaguesRowPushesTheList) {
    serve(kListPath, companyOk(nlohmann::json::array()));
    auto friends = std::make_shared<QV_ZPFriend_QVViewController>();
    friends->clickFuncButton(QV_ZPFriend_QVViewController::kColleagueTag);
    auto screen = topAs<CompanyList>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitForRequests(kListPath, 1));
    EXPECT_TRUE(runUntil([&] { return !screen->QV_isLoading(); }));
}

} // namespace
