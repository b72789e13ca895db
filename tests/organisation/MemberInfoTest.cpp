// The member detail: the employee and the person from the server, the
// manager's actions (position, removal) and the permission by the
// department's creator, and the first button's checks.

#include "MemberlistTestSupport.h"

#include "AlertController.h"
#include "Button.h"
#include "Label.h"
#include "NoVek_DepartMentViewController.h"
#include "NoVek_MemberInfoController.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "NoVek_OrganisationModels.h"
#include "PixelProbe.h"
#include "Window.h"
#include "ZPXMPP.h"

#include <functional>
#include <string>

namespace {

// Opens the member detail on canned server replies and checks what it shows, sends and reports
// back. Each test prepares replies, opens the screen, then taps its buttons or calls its handlers
// directly, and waits for the network to go idle before reading requests, toasts and labels.
// Whether the department's creator is the signed-in user, kMe, decides if the management buttons
// act. The reload counter and the toast list are shared within a test, so they are cleared
// wherever a later step must be judged alone.
class MemberInfoScreenTest : public MemberlistTest {
protected:
    void SetUp() override {
        MemberlistTest::SetUp();
        // The chat session is a singleton that outlives a test, and some tests here write its
        // isLogined flag. Resetting it before and after keeps that flag from leaking into another
        // test.
        ZPXMPP::resetForTesting();
    }
    void TearDown() override {
        ZPXMPP::resetForTesting();
        MemberlistTest::TearDown();
    }
    // The detail of employee 71 (user `userId`) in "Design" of "Acme", the
    // department made by `creator`.
    std::shared_ptr<NoVek_MemberInfoController> open(const std::string& creator, const std::string& userId = "40002",
                                                     int status = 0) {
        // Both replies must be in place before init() and the push, because the screen fetches
        // them while opening. It is given only the employee id; the user id for /user/get comes
        // out of this first reply.
        answer("/org/employee/get", {{"id", 71},
                                     {"userId", std::stoll(userId)},
                                     {"nickname", "Bob"},
                                     {"position", "Designer"},
                                     {"companyId", 7},
                                     {"departmentId", 12}});
        answer("/user/get", {{"userId", std::stoll(userId)}, {"nickname", "Bob"}, {"status", status}});
        auto screen = std::make_shared<NoVek_MemberInfoController>();
        screen->employeeId = "71";
        screen->comname = "Acme";
        screen->departname = "Design";
        screen->createUserId = creator;
        // Position changes and department moves run this callback too, not only removals, so one
        // counter covers all three. It captures the fixture, which must therefore outlive the
        // screen.
        screen->deleteEmploy = [this] { ++reloads; };
        screen->init();
        pushAndSettle(screen);
        EXPECT_TRUE(waitIdle());
        driver->layout();
        return screen;
    }
    int reloads = 0;
};

TEST_F(MemberInfoScreenTest, ShowsTheEmployeeAndOnlyTheCreatorManages) {
    struct Case {
        const char* who;
        std::string creator;
        bool manager;
    };
    // The empty creator guards against a missing id being taken for a match: it must leave the
    // viewer without management rights, just like a stranger's id.
    for (const Case& c : {Case{"the department's creator", kMe, true}, Case{"another member", "39999", false},
                          Case{"nobody named", "", false}}) {
        SCOPED_TRACE(c.who);
        // Without this, the removal sent in the creator's round would still be counted in the two
        // rounds after it, which expect none.
        server_->clearRequests();
        auto screen = open(c.creator);
        EXPECT_EQ(lastSent("/org/employee/get").formValue("employeeId"), "71");
        EXPECT_EQ(lastSent("/user/get").formValue("userId"), "40002");
        ASSERT_TRUE(screen->model && screen->_job && screen->_send);
        EXPECT_EQ(screen->nameLabel->text(), "Bob");
        EXPECT_EQ(screen->_job->text(), "Designer");
        EXPECT_EQ(screen->_departlab->text(), "Design");
        EXPECT_EQ(screen->isManager(), c.manager);
        EXPECT_EQ(screen->_send->tag(), NoVek_MemberInfoController::kSendTag);
        EXPECT_EQ(screen->actionLabels[0]->text(), "添加好友");
        // The removal label is there for everybody; the cases differ in the button's picture and
        // in what a tap does.
        EXPECT_EQ(screen->actionLabels[3]->text(), "移出团队");
        // The department button's picture: red for the creator, dark grey
        // for everybody else (the dimmed set).
        window->layoutIfNeeded();
        const PixelProbe probe(window->snapshot());
        const auto& department = screen->actionButtons[1];
        // The snapshot covers the whole window, so the button's bounds are converted to window
        // coordinates before a pixel is picked.
        const platform::Rect disc = department->convertRectTo(department->bounds(), window.get());
        const platform::Color edge = probe.at({disc.x() + 4, disc.y() + disc.height() / 2});
        // Comparing with c.manager tests both directions: the creator's button must be red and not
        // grey, everybody else's grey and not red.
        EXPECT_EQ(PixelProbe::near(edge, platform::Color::fromRgb(0xEF3C34), 0.1), c.manager)
            << PixelProbe::describe(edge);
        EXPECT_EQ(PixelProbe::near(edge, platform::Color::fromRgb(0x4A4F5A), 0.1), !c.manager)
            << PixelProbe::describe(edge);
        if (c.manager) {
            EXPECT_FALSE(driver->writeSnapshot("manager").empty());
        }
        // The management buttons act for the creator alone.
        ASSERT_TRUE(driver->tap(screen->actionButtons[3]));
        // For a viewer who is not the creator the tap must leave no alert at all, so the block
        // below is skipped and no removal can be sent.
        EXPECT_EQ(screen->removeAlert != nullptr, c.manager);
        // Its confirmation removes the employee.
        if (screen->removeAlert) {
            advance(1);
            // Answer 1 is the confirming choice; the request count below shows that it sends
            // exactly one removal.
            EXPECT_TRUE(screen->removeAlert->answer(1));
            advance(1);
        }
        // Type 1 is not the position input's type, so even the creator's screen must send no
        // position change for it. The local pointer keeps the screen alive for this call although
        // the removal may already have closed it.
        screen->inputDelegateType(1, "ignored");
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(sent("/org/employee/modifyPosition").empty());
        EXPECT_EQ(sent("/org/employee/delete").size(), c.manager ? 1u : 0u);
        EXPECT_EQ(reloads, c.manager ? 1 : 0);
        reloads = 0;
        navigation->popToRootViewController();
        advance(1);
    }
}

TEST_F(MemberInfoScreenTest, ThePositionChangesByTheReplyAndTheListReloads) {
    auto screen = open(kMe);
    // Taken while the badge still reads "Designer", to show later that the longer text widened it.
    const double narrow = screen->_job->frame().width();
    answer("/org/employee/modifyPosition", {{"position", "Chief designer"}});
    screen->inputDelegateType(NoVek_MemberInfoController::kPositionInputType, "Chief designer");
    ASSERT_TRUE(waitIdle());
    const auto sentPosition = lastSent("/org/employee/modifyPosition");
    EXPECT_EQ(sentPosition.formValue("position"), "Chief designer");
    // The company and user ids were never set on the screen by the test; they come from the
    // employee record loaded at opening.
    EXPECT_EQ(sentPosition.formValue("companyId"), "7");
    EXPECT_EQ(sentPosition.formValue("userId"), "40002");
    EXPECT_TRUE(toasted("OrgMember_PositionChanged"));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(screen->_job->text(), "Chief designer");
    EXPECT_EQ(screen->model->position, "Chief designer");
    EXPECT_GT(screen->_job->frame().width(), narrow);
    // The badge holds the whole new position and its margin.
    auto measured = std::make_shared<platform::Label>();
    // Measuring with the badge's own font keeps the expected width right whatever font the screen
    // uses. The badge must be that width plus 30 points of margin in total.
    measured->setFont(screen->_job->font());
    measured->setText("Chief designer");
    measured->sizeToFit();
    EXPECT_EQ(screen->_job->frame().width(), measured->frame().width() + 30);
    EXPECT_EQ(screen->_job->frame().height(), 30);

    // An empty position goes as it is; the label shows what the server says.
    answer("/org/employee/modifyPosition", {{"position", ""}});
    screen->inputDelegateType(NoVek_MemberInfoController::kPositionInputType, "");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(lastSent("/org/employee/modifyPosition").formValue("position"), "");
    EXPECT_EQ(screen->_job->text(), "");
    // Without a position no empty badge sits under the name.
    EXPECT_TRUE(screen->_job->isHidden());
    driver->writeSnapshot("no-position");
    // Hiding must not be one-way: a new position after an empty one has to bring the badge back.
    answer("/org/employee/modifyPosition", {{"position", "Lead"}});
    screen->inputDelegateType(NoVek_MemberInfoController::kPositionInputType, "Lead");
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(screen->_job->isHidden());
}

TEST_F(MemberInfoScreenTest, TheRemovalSendsTheDepartmentAndUserAndClosesOrShowsTheServersReason) {
    auto screen = open(kMe);
    // The refusal comes first because it must leave the screen open; the same screen then serves
    // the successful removal. Calling confirmRemove() directly skips the alert.
    refuse("/org/employee/delete", {{"resultMsg", "not yours"}});
    screen->confirmRemove();
    ASSERT_TRUE(waitIdle());
    auto removal = lastSent("/org/employee/delete");
    EXPECT_EQ(removal.formValue("departmentId"), "12");
    EXPECT_EQ(removal.formValue("userIds"), "40002");
    EXPECT_EQ(toasts, (std::vector<std::string>{"not yours"}));
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(navigation->topViewController(), screen);

    // Replaces the refusal for the same path. The reply carries null data, so success must not
    // depend on any payload.
    answer("/org/employee/delete", nullptr);
    screen->confirmRemove();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(toasted("OrgMember_RemoveSucceeded"));
    EXPECT_EQ(reloads, 1);
    // Gives the closing time to finish before the top of the navigation stack is read.
    advance(1);
    EXPECT_NE(navigation->topViewController(), screen);
}

// A refused position change, removal or friend request says why in the
// server's words and changes nothing on the screen.
TEST_F(MemberInfoScreenTest, ARefusalShowsTheServersMessage) {
    auto screen = open(kMe);
    // The friend request needs a running chat session; with isLogined at 0 it is never sent, and
    // the last case would see no request.
    ZPXMPP::sharedInstance().isLogined = 1;
    struct Case {
        const char* path;
        std::function<void()> tap;
    };
    const std::vector<Case> cases = {
        {"/org/employee/modifyPosition",
         [&] { screen->inputDelegateType(NoVek_MemberInfoController::kPositionInputType, "Chief"); }},
        {"/org/employee/delete", [&] { screen->confirmRemove(); }},
        {"/friends/attention/add", [&] { screen->actionAddFriend(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The toasts are compared as a whole list, so a message left from the previous case would
        // fail this one.
        toasts.clear();
        refuse(c.path);
        // Counting from here shows that the action really sent its request, so an unchanged screen
        // cannot simply mean that nothing happened.
        const size_t before = sent(c.path).size();
        c.tap();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(sent(c.path).size(), before + 1);
        EXPECT_EQ(toasts, std::vector<std::string>{"refused"});
        EXPECT_EQ(screen->_job->text(), "Designer");
        EXPECT_EQ(reloads, 0);
        EXPECT_EQ(navigation->topViewController(), screen);
    }
}

TEST_F(MemberInfoScreenTest, TheFirstButtonRefusesOneselfAndAnOfflineSession) {
    // The employee's user id is the signed-in user's own, and the creator is someone else, so the
    // check is reached without management rights.
    auto mine = open("39999", kMe);
    ASSERT_TRUE(driver->tap(mine->_send));
    EXPECT_TRUE(toasted("OrgMember_NotWithYourself"));
    navigation->popToRootViewController();
    advance(1);

    toasts.clear();
    auto other = open("39999");
    // Set after opening and right before the tap, so this is the session state the button meets.
    ZPXMPP::sharedInstance().isLogined = 0;
    ASSERT_TRUE(driver->tap(other->_send));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(sent("/friends/attention/add").empty());
    // The toasts were cleared above, so this proves that the offline refusal is not mistaken for
    // the one about oneself.
    EXPECT_FALSE(toasted("OrgMember_NotWithYourself"));
}

TEST_F(MemberInfoScreenTest, AMalformedEmployeeReplyBuildsNothing) {
    // An array where an object is expected. open() cannot be used here because it would register a
    // well-formed employee reply over this one.
    answer("/org/employee/get", nlohmann::json::array({1, 2}));
    auto screen = std::make_shared<NoVek_MemberInfoController>();
    screen->employeeId = "71";
    screen->init();
    pushAndSettle(screen);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(screen->model);
    EXPECT_FALSE(screen->_send);
    // With no employee record there is no user id to ask for, so the second request must not go
    // out.
    EXPECT_TRUE(sent("/user/get").empty());
}

} // namespace

TEST_F(MemberInfoScreenTest, TheCreatorsButtonsOpenTheDepartmentChooserAndThePositionInput) {
    for (const bool manager : {true, false}) {
        SCOPED_TRACE(manager ? "the department's creator" : "another member");
        auto screen = open(manager ? kMe : "39999");
        ASSERT_TRUE(driver->tap(screen->actionButtons[1]));
        auto chooser = std::dynamic_pointer_cast<NoVek_DepartMentViewController>(navigation->topViewController());
        // For a viewer who is not the creator the tap pushes nothing: the detail stays on top, the
        // cast gives null, and null is the expected result.
        ASSERT_EQ(chooser != nullptr, manager);
        if (chooser) {
            EXPECT_TRUE(chooser->ischoose);
            EXPECT_EQ(chooser->comId, "7");
            EXPECT_EQ(chooser->userId, "40002");
            EXPECT_EQ(chooser->tname, "Design");
            EXPECT_EQ(chooser->companyName, "Acme");
            // The chooser's answer names the new department here and
            // reloads the list behind.
            ASSERT_TRUE(chooser->updateDepart);
            // Calls the callback directly in place of a pick in the chooser, so no server reply is
            // needed for the move.
            chooser->updateDepart("Sales");
            EXPECT_EQ(screen->_departlab->text(), "Sales");
            EXPECT_EQ(reloads, 1);
            // The detail must be on top again before its next button can be tapped.
            navigation->popToViewController(screen, false);
            advance(1);
        }
        ASSERT_TRUE(driver->tap(screen->actionButtons[2]));
        auto input = std::dynamic_pointer_cast<QV_ZPAddDepart_QVViewController>(navigation->topViewController());
        ASSERT_EQ(input != nullptr, manager);
        if (input) {
            EXPECT_EQ(input->type, NoVek_MemberInfoController::kPositionInputType);
            EXPECT_EQ(input->oldName, "Designer");
            // The cast brings the screen to the delegate base class, so both sides compare the
            // address of the same base part of the object.
            EXPECT_EQ(input->delegate.lock().get(), static_cast<AddDepartDelegate*>(screen.get()));
        }
        reloads = 0;
        navigation->popToRootViewController();
        advance(1);
    }
}
