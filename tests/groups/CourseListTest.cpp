// The course list: its rows, the numbering of a selection (the smallest
// free number, the others kept), opening a course in the chat's course
// mode with its shown messages only, Send with nothing selected, renaming
// (a refusal keeps the old name) and deleting, and a replay into a group
// over Prosody: the collected messages, in the order of the numbers, leave
// half a second apart on the manual clock as new messages, read receipts
// never.

#include "GroupMembersTestSupport.h"
#include "ZPChatRoomTestSupport.h"

#include "AlertController.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "QV_SkinManage.h"
#include "QV_ZPCourseList_QVCell.h"
#include "QV_ZPCourseList_QVVC.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "TextField.h"
#include "ZPLabel.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {

using Json = nlohmann::json;
using Courses = QV_ZPCourseList_QVVC;

// A saved message body as "user/course/get" carries it: JSON text.
Json courseItem(const std::string& id, int type, const std::string& content = "x") {
    // The message is dumped to a string inside the item, so a reader has to parse it a second time
    // after the answer itself. The type decides whether a course shows the item: 1 and 2 are kept,
    // 26 and 201 are left out.
    return {{"message", Json{{"messageId", id}, {"type", type}, {"content", content}, {"fromUserId", "10099"},
                             {"toUserId", "10098"}, {"timeSend", 1700000000}}
                            .dump()}};
}

// The count in a row comes from the length of "messageIds", not from what "user/course/get"
// returns: the two default ids make P read "Pa (2)" although three items are saved for it. A null
// argument leaves the key out altogether.
Json course(const std::string& id, const std::string& name, Json messageIds = Json::array({"a", "b"})) {
    Json c = {{"courseId", id}, {"courseName", name}, {"createTime", 1700000000}};
    if (!messageIds.is_null()) c["messageIds"] = messageIds;
    return c;
}

Json ok(const Json& data) { return {{"resultCode", 1}, {"data", data}}; }

// The courses P, Q, R, S and what each holds: P two texts and a read
// receipt, Q and S nothing shown (read receipts, a typing notice), R four.
struct CourseServer {
    // The tests rely on these sizes: P gives 2 messages, R gives 4, Q and S give 0 once the
    // receipts and the typing notice are dropped. With S numbered 2, an empty course stands in the
    // middle of the replay.
    std::map<std::string, Json> items = {
        {"P", Json::array({courseItem("p1", 1), courseItem("p2", 1), courseItem("p26", 26)})},
        {"Q", Json::array({courseItem("q26", 26), courseItem("q-typing", 201)})},
        {"R", Json::array({courseItem("r1", 1), courseItem("r2", 2, "http://files.test/a.jpg"), courseItem("r3", 1),
                           courseItem("r4", 1)})},
        {"S", Json::array({courseItem("s26", 26)})}};

    // Has to run before openCourses(), which waits for the four rows of this list answer.
    void install(HttpTestServer& http) {
        http.reply("POST", "/user/course/list",
                   TestReply::json(ok(Json::array({course("P", "Pa"), course("Q", "Qu", nullptr), course("R", "Ro"),
                                                   course("S", "Si")}))
                                       .dump()));
        // The handler captures its own copy, so it does not depend on this object's lifetime, and
        // a change to items after install() does not reach the answers.
        auto copy = items;
        http.on("POST", "/user/course/get", [copy](const RecordedRequest& request, TestReply& reply) {
            // An id that is not in the map is answered with success and an empty list, not with an
            // error, so a wrong id would look like a course without messages.
            auto it = copy.find(request.formValue("courseId"));
            reply = TestReply::json(ok(it != copy.end() ? it->second : Json::array()).dump());
        });
    }
};

// Puts the same screen helpers on either fixture. Members of the base are reached through this->
// because the base depends on the template parameter, and plain names would not be looked up in
// it.
template <class Fixture>
class CourseScreen : public Fixture {
protected:
    std::shared_ptr<Courses> openCourses() {
        auto screen = std::make_shared<Courses>();
        screen->init();
        this->navigation->pushViewController(screen, false);
        // An ASSERT returns without a value, so it cannot stand in a function that returns the
        // screen. If the list does not fill, the failure is recorded and the test goes on.
        EXPECT_TRUE(this->runUntil([&] { return screen->array.size() == 4; }));
        this->window->layoutIfNeeded();
        return screen;
    }
    // Null when the table has no such cell or it is of another class. Tests fetch the cell again
    // after a change instead of keeping it, so they read what the row shows now.
    std::shared_ptr<QV_ZPCourseList_QVCell> cellOf(Courses& screen, int row) {
        this->window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZPCourseList_QVCell>(screen.tableView->cellForRowAtIndexPath({0, row}));
    }
    void tapRow(Courses& screen, int row) {
        auto cell = cellOf(screen, row);
        ASSERT_TRUE(cell) << row;
        ASSERT_TRUE(this->driver->tap(cell));
        // The clock moves only by hand here, so without this step a second tap would come at the
        // same instant as the first, inside the guard interval.
        this->clock->advance(Courses::kTapGuardSeconds);
        this->window->layoutIfNeeded();
    }
    bool tipShown(const std::string& key) { return this->driver->findByText(localized(key)) != nullptr; }
};

class CourseListTest : public CourseScreen<GroupMembersTest> {
protected:
    void SetUp() override {
        // The base fixture is set up first, then install() registers its answers on the fixture's
        // HTTP server.
        CourseScreen<GroupMembersTest>::SetUp();
        courses.install(http);
    }
    CourseServer courses;
};

TEST_F(CourseListTest, RowsShowNameCountAndTime) {
    auto screen = openCourses();
    auto p = cellOf(*screen, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->nameLabel->text(), localized("ZP_CourseName") + "：Pa (2)");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the time after the label is not compared.
    EXPECT_EQ(p->timeLabel->text().rfind(localized("ZP_RecordingTime") + "：", 0), 0u);
    EXPECT_FALSE(p->nextImage->isHidden());
    EXPECT_TRUE(p->multiselectBtn->isHidden());
    // No "messageIds": the count 0.
    EXPECT_EQ(cellOf(*screen, 1)->nameLabel->text(), localized("ZP_CourseName") + "：Qu (0)");
}

TEST_F(CourseListTest, SelectionTakesTheSmallestFreeNumber) {
    auto screen = openCourses();
    // The same call switches the selection mode on here and off again at the end of the test.
    screen->multiselect(*screen->multiselectLabel);
    EXPECT_FALSE(screen->sendBtn->isHidden());
    window->layoutIfNeeded();
    // Reads the numbers from the cells, by row, with an empty title for a row that is not
    // selected. The steps compare them beside selCourseIds, so display and state are checked
    // separately.
    const auto numbers = [&] {
        std::vector<std::string> shown;
        for (int row = 0; row < 4; ++row) shown.push_back(cellOf(*screen, row)->multiselectBtn->title());
        return shown;
    };
    struct Step {
        int row;       // tapped
        bool onButton; // the round button, else the row
        std::vector<std::string> shown;
        std::vector<std::string> ids;
    };
    // The shown numbers go by row, the ids by number. After the last step the rows show 1, none,
    // 3, 2, so the ids read P, S, R although S was tapped last. While 2 is free, R keeps its 3.
    const std::vector<Step> steps = {
        {0, false, {"1", "", "", ""}, {"P"}},
        {1, true, {"1", "2", "", ""}, {"P", "Q"}},
        {2, false, {"1", "2", "3", ""}, {"P", "Q", "R"}},
        {1, false, {"1", "", "3", ""}, {"P", "R"}},   // Q dropped frees 2
        {3, true, {"1", "", "3", "2"}, {"P", "S", "R"}}, // S takes it
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        // The button and the row must change the same selection, so the steps mix them: Q is taken
        // with its button and dropped with its row.
        if (step.onButton) {
            ASSERT_TRUE(driver->tap(cellOf(*screen, step.row)->multiselectBtn));
            window->layoutIfNeeded();
        } else {
            tapRow(*screen, step.row);
        }
        EXPECT_EQ(numbers(), step.shown);
        EXPECT_EQ(screen->selCourseIds, step.ids);
    }
    // Seen: the numbered round buttons in the theme colour, the Send bar below
    // the rows (the screen's view fills the window).
    window->layoutIfNeeded();
    driver->writeSnapshot("numbered");
    const PixelProbe probe(window->snapshot());
    const auto theme = QV_SkinManage::sharedInstance().themeColor();
    // Snapshot positions are window positions; converting to the screen's view gives the same
    // numbers only because that view fills the window.
    const auto inWindow = [&](const platform::View& v) { return v.convertRectTo(v.bounds(), screen->view().get()); };
    const platform::Rect first = inWindow(*cellOf(*screen, 0)->multiselectBtn);
    // The sample lies 5 in from the left edge at half height, so that it reads the button's fill
    // and not the digit.
    EXPECT_TRUE(PixelProbe::near(probe.at({first.x() + 5, first.midY()}), theme, 0.1));
    const platform::Rect none = inWindow(*cellOf(*screen, 1)->multiselectBtn);
    // Row 1 is Q, which was dropped, so its button must have lost the theme colour again.
    EXPECT_FALSE(PixelProbe::near(probe.at({none.x() + 5, none.midY()}), theme, 0.1));
    const platform::Rect send = screen->sendBtn->frame();
    EXPECT_TRUE(PixelProbe::near(probe.at({send.x() + 4, send.midY()}), theme, 0.1));
    EXPECT_LE(screen->tableView->frame().maxY(), send.y());
    // Redrawn rows keep their numbers; leaving the mode clears them.
    screen->updateCourseList();
    EXPECT_EQ(numbers(), steps.back().shown);
    screen->multiselect(*screen->multiselectLabel);
    EXPECT_TRUE(screen->sendBtn->isHidden());
    EXPECT_TRUE(screen->selCourseIds.empty());
    EXPECT_TRUE(cellOf(*screen, 0)->multiselectBtn->isHidden());
    // Selecting alone fetches no course; the contents are asked for when a course is opened or
    // sent.
    EXPECT_TRUE(http.requestsTo("/user/course/get").empty());
}

TEST_F(CourseListTest, OpeningShowsTheShownMessagesOnly) {
    auto screen = openCourses();
    tapRow(*screen, 0);
    // The messages come from the server, so the chat is waited for and not expected straight after
    // the tap.
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<Chat>(navigation->topViewController()) != nullptr; }));
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    EXPECT_EQ(chat->courseId, "P");
    EXPECT_EQ(chat->title, localized("ZP_CourseDetails"));
    ASSERT_EQ(chat->array.size(), 2u) << "the read receipt is left out";
    EXPECT_EQ(chat->array[0]->messageId.value_or(""), "p1");
    EXPECT_EQ(http.requestsTo("/user/course/get").at(0).formValue("courseId"), "P");
}

TEST_F(CourseListTest, SendWithNothingToSendSaysSo) {
    auto screen = openCourses();
    screen->multiselect(*screen->multiselectLabel);
    ASSERT_TRUE(driver->tap(screen->sendBtn));
    window->layoutIfNeeded();
    EXPECT_TRUE(tipShown("ZP_ThisCourseEmpty"));
    // The tip comes from the empty selection itself, before any course is asked for.
    EXPECT_TRUE(http.requestsTo("/user/course/get").empty());
    // Q shows nothing: collected, nothing to send, no picker.
    tapRow(*screen, 1);
    screen->sendCourseAction();
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/user/course/get").size() == 1; }));
    // The request is counted when it reaches the server, which can be before the screen has
    // handled the answer. Settling first gives a wrongly opened picker time to appear, so the
    // checks below mean something.
    settle();
    EXPECT_TRUE(screen->allCourseArray.empty());
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(CourseListTest, RenameAndDelete) {
    auto screen = openCourses();
    // Renames row 0 through the dialog, as a user would. The ASSERTs in here leave only the
    // lambda, so the test goes on after a failure and checks the outcome through the requests and
    // the label.
    const auto rename = [&](const std::string& text) {
        ASSERT_TRUE(screen->tableView->performRowAction({0, 0}, localized("ZP_ModifyName")));
        auto alert = std::dynamic_pointer_cast<platform::AlertController>(platform::PresentationList::shared().topAnswerableItem());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), localized("ZP_CourseName"));
        alert->textFields().at(0)->setText(text);
        ASSERT_TRUE(alert->answer(localized("ZP_Confirm")));
        settle();
    };
    // Empty: a toast, nothing sent.
    rename("");
    EXPECT_TRUE(std::find(toasts.begin(), toasts.end(), localized("ZP_InputCourseName")) != toasts.end());
    EXPECT_TRUE(http.requestsTo("/user/course/update").empty());
    // Refused: the old name stays.
    http.reply("POST", "/user/course/update", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    rename("Later");
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/user/course/update").size() == 1; }));
    ASSERT_TRUE(runUntil([&] { return screen->array[0]["courseName"] == "Pa"; }));
    EXPECT_EQ(cellOf(*screen, 0)->nameLabel->text(), localized("ZP_CourseName") + "：Pa (2)");
    const auto sent = http.requestsTo("/user/course/update")[0];
    EXPECT_EQ(sent.formValue("courseId"), "P");
    EXPECT_EQ(sent.formValue("courseName"), "Later");
    // A rename carries the id and the name without the list of messages, so the course's contents
    // are no part of the request.
    EXPECT_EQ(sent.body.find("messageIds"), std::string::npos);
    // Agreed: the new name.
    http.reply("POST", "/user/course/update", TestReply::json(R"({"resultCode":1})"));
    // Registering the path again has replaced the refusal. The label keeps its count of 2, since
    // only the name changes.
    rename("Now");
    ASSERT_TRUE(runUntil([&] { return cellOf(*screen, 0)->nameLabel->text() == localized("ZP_CourseName") + "：Now (2)"; }));

    http.reply("POST", "/user/course/delete", TestReply::json(R"({"resultCode":1})"));
    ASSERT_TRUE(screen->tableView->performRowAction({0, 1}, localized("ZP_Delete")));
    ASSERT_TRUE(runUntil([&] { return screen->array.size() == 3; }));
    EXPECT_EQ(http.requestsTo("/user/course/delete").at(0).formValue("courseId"), "Q");
    // The table's own row count has to follow the array, 4 - 1 = 3; the two are separate and must
    // agree after a delete.
    EXPECT_EQ(screen->tableView->numberOfRows(0), 3);
}

// The same helpers on the chat room fixture, where messages travel through Prosody to a second
// member. There is no SetUp here, so the test calls courses.install() itself, before opening the
// screen.
class CourseSendTest : public CourseScreen<ZPChatRoomTest> {
protected:
    CourseServer courses;
    // The bodies of mine the member received in the room, in arrival order.
    std::vector<MsgRef> atMember() const {
        std::vector<MsgRef> out;
        for (const auto& s : member->messages) {
            // Stanzas of another type or without a body are passed over before parsing; of the
            // rest only those whose body names kMe as the sender count.
            if (s.type() != "groupchat" || s.body().empty()) continue;
            auto m = std::make_shared<Msg>();
            m->fromBodyText(s.body());
            if (m->fromUserId.value_or("") == kMe) out.push_back(m);
        }
        return out;
    }
};

TEST_F(CourseSendTest, CollectedMessagesReachTheGroupHalfASecondApartAsNewOnes) {
    enterRoom();
    courses.install(http);
    auto screen = openCourses();
    screen->multiselect(*screen->multiselectLabel);
    // Q is tapped twice: it takes 2 and gives it back, and S, tapped last, gets it. The order is
    // therefore P, S, R and not the order of the taps.
    for (int row : {0, 1, 2, 1, 3}) tapRow(*screen, row); // P 1, R 3, S 2
    ASSERT_EQ(screen->selCourseIds, (std::vector<std::string>{"P", "S", "R"}));
    screen->sendCourseAction();
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<QV_ZPRelay_QVVC>(navigation->topViewController()) != nullptr; }));
    std::vector<std::string> asked;
    for (const auto& r : http.requestsTo("/user/course/get")) asked.push_back(r.formValue("courseId"));
    // The courses are fetched in the order of their numbers, S among them although it adds
    // nothing.
    EXPECT_EQ(asked, (std::vector<std::string>{"P", "S", "R"}));
    ASSERT_EQ(screen->allCourseArray.size(), 6u) << "2 + 0 + 4, no read receipt";
    auto picker = std::dynamic_pointer_cast<QV_ZPRelay_QVVC>(navigation->topViewController());
    EXPECT_TRUE(picker->isCourse);
    navigation->popViewController(false);

    // The picker is already closed; its choice is handed over by calling the screen directly, with
    // the room's row as the receiver.
    screen->relayMsgAndUserObject(*picker, QV_ZPMsgAndUserObject::unionWithMessage(nullptr, roomRow));
    const auto stored = [&] { return Msg::sharedInstance()->fetchAllMessageListWithUser(kRoomJid).value_or(std::vector<MsgRef>{}); };
    // The checks count from here, so messages the room already held do not matter.
    const size_t before = stored().size();
    const double chosen = clock->wallNow();
    std::vector<double> sentAt;
    const auto caption = [] { return QV_ZPProgressIndicator::sharedInstance()->caption(); };
    // The caption starts at 1/6 before anything is sent and still reads 1/6 after the first tick;
    // from then on it follows the tick, up to 5/6.
    EXPECT_EQ(caption(), localized("ZP_SendNow") + "：1/6");
    for (int tick = 1; tick <= 6; ++tick) {
        // Everything due runs (the session's traffic among it), the clock
        // standing still.
        const auto drain = [] {
            // runOnce(0) does not wait, and the loop ends once it reports nothing more to run. The
            // limit of 1000 keeps a source that is always ready from hanging the test.
            for (int i = 0; i < 1000 && platform::RunLoop::main().runOnce(0); ++i) {
            }
        };
        // Steps a double holds exactly, so the sum lands on the tick.
        clock->advance(Courses::kSendSeconds - 0.125);
        // An eighth of a second before the tick: for tick 1 that is 0.375 s after the choice, and
        // nothing may have been stored yet. The last 0.125 s then brings exactly one more message.
        drain();
        EXPECT_EQ(stored().size(), before + static_cast<size_t>(tick - 1)) << "not before its tick " << tick;
        clock->advance(0.125);
        drain();
        ASSERT_EQ(stored().size(), before + static_cast<size_t>(tick)) << tick;
        if (tick < 6) {
            EXPECT_EQ(caption(), localized("ZP_SendNow") + "：" + std::to_string(tick) + "/6");
        }
        sentAt.push_back(clock->wallNow());
    }
    // Six waits of half a second make 3 s, so the first message waits too; had it left at once,
    // the last would come after 2.5 s.
    EXPECT_NEAR(sentAt.back() - chosen, 3, 1e-6);
    EXPECT_FALSE(screen->timer);
    EXPECT_TRUE(tipShown("ZPAlert_SendOK"));

    // The local store was filled by the manual clock, but delivery passes through a real server,
    // so the arrivals are waited for.
    ASSERT_TRUE(runUntil([&] { return atMember().size() >= 6; })) << prosody().logText();
    const auto received = atMember();
    ASSERT_EQ(received.size(), 6u);
    // S has nothing to send, so R's messages follow P's directly. This is also the order of
    // allCourseArray, which lets one index serve both in the loop.
    const std::vector<std::string> saved = {"p1", "p2", "r1", "r2", "r3", "r4"};
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(received[i]->typeValue(), Msg::kTypeReadReceipt);
        // What is sent must be a copy with an id of its own: giving new ids to the loaded records
        // would break the comparison at the end of this loop.
        EXPECT_NE(received[i]->messageId.value_or(""), saved[i]);
        EXPECT_FALSE(received[i]->messageId.value_or("").empty());
        EXPECT_EQ(received[i]->toUserId.value_or(""), kRoomJid);
        // The course's own records are as they were.
        EXPECT_EQ(screen->allCourseArray[i]->messageId.value_or(""), saved[i]);
    }
    // Index 3 is r2, after p1, p2 and r1: the type 2 message, whose content goes over unchanged.
    EXPECT_EQ(received[3]->content.value_or(""), "http://files.test/a.jpg");
    // Both were saved with the time 1700000000, so an old time carried along would give a
    // difference of 0. The half second also shows that fractions of a second survive the trip.
    EXPECT_NEAR(received[1]->timeSend.value_or(0) - received[0]->timeSend.value_or(0), 0.5, 1e-3);
}

} // namespace
