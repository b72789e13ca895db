// The announcement list opened from the information page: the rows of the
// room record, publishing through the editor with the strong-reminder box,
// the swipe delete for managers only, and what the page learns back.

#include "AnnounceTestSupport.h"

#include "Label.h"
#include "QV_ZPAnnounce_QVCell.h"
#include "QV_ZPAnnounce_QVViewController.h"
#include "QV_ZPInputValue_QVVC.h"
#include "TextView.h"
#include "ZPTableView.h"

namespace {

using AnnounceList = QV_ZPAnnounce_QVViewController;

// Every test reaches the list through the information page, never by building it alone, so the
// page can also be checked for what the list hands back.
class AnnounceTest : public AnnounceScreensTest {
protected:
    // Only id and text vary. The ids matter to the deletion test, which looks for them in the
    // request it sends.
    static Json notice(int id, const std::string& text) {
        return {{"id", id},     {"roomId", kRoomId}, {"userId", 10060},
                {"nickname", "Ann"}, {"time", 1700000000}, {"text", text}};
    }
    // A null `notices` leaves the key out of the record altogether, a different case from an empty
    // array, where the key is there with no rows.
    void replyNotices(const Json& notices) {
        Json room = {{"id", kRoomId}, {"jid", kGroupJid}, {"name", "Team"}};
        if (!notices.is_null()) room["notices"] = notices;
        http.reply("POST", "/room/get", ok(room));
    }
    // The information page, then its announcement row.
    std::shared_ptr<AnnounceList> openFromPage(int myRole, const Json& notices, std::shared_ptr<Page>* pageOut = nullptr) {
        // Registered before the row is opened, because the list asks /room/get for itself as it
        // opens.
        replyNotices(notices);
        auto page = openPage(teamWithMe(myRole));
        // The page's copy has one row whose text no server reply uses, so a test can tell whether
        // the list still shows this copy or already the fetched record.
        page->noticeArr = Json::array({notice(1, "Old copy")});
        page->onNewNote();
        settle();
        if (pageOut) *pageOut = page;
        return top<AnnounceList>();
    }
    // Publishes `text` through the editor, the box ticked or not.
    void publish(AnnounceList& list, const std::string& text, bool box) {
        // The caller registers the /room/update reply first, since the tap on the confirm button
        // sends the request.
        list.onSave();
        settle();
        auto editor = top<QV_ZPInputValue_QVVC>();
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
        // own waits.
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->title(), localized("Quvo_ZPRoomMember_QuvoVC_UpdateExplain"));
        editor->textView->insertText(text);
        if (box) {
            ASSERT_TRUE(driver->tap(editor->checkButton));
        }
        ASSERT_TRUE(driver->tap(editor->confirmButton));
        settle();
    }
    // Reads the list's data and not its cells, so carriage returns are still in the texts; a row
    // without text counts as an empty string.
    static std::vector<std::string> rowTexts(const AnnounceList& list) {
        std::vector<std::string> texts;
        for (const auto& row : list.dataArray) texts.push_back(row.value("text", ""));
        return texts;
    }
};

TEST_F(AnnounceTest, TheRoomRecordsNoticesReplaceTheOpenersCopyAndShowWithoutCarriageReturns) {
    auto list = openFromPage(2, Json::array({notice(7, "Line one\r\nline two"), notice(8, "Second")}));
    ASSERT_TRUE(list);
    // Two rows can only be the server's, as the opener's copy has one.
    ASSERT_TRUE(runUntil([&] { return list->dataArray.size() == 2; }));
    EXPECT_EQ(http.requestsTo("/room/get").back().formValue("roomId"), kRoomId);
    EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"Line one\r\nline two", "Second"}));
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QV_ZPAnnounce_QVCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->content->text(), "Line one\nline two");
    EXPECT_EQ(cell->name->text(), "Ann");
    const double textHeight = QV_ZPAnnounce_QVCell::textHeight("Line one\nline two");
    // The height is measured on the text as shown, without the carriage return. The row is 15
    // points taller than the cell's base view: 88 against 73 on top of the text.
    EXPECT_DOUBLE_EQ(list->heightForRow(*list->tableView, {0, 0}), textHeight + 88);
    EXPECT_DOUBLE_EQ(cell->baseView->frame().height(), textHeight + 73);
    EXPECT_DOUBLE_EQ(cell->content->frame().y(), 72);

    // A record without notices empties the list, the opener's copy too.
    auto again = openFromPage(2, nullptr);
    ASSERT_TRUE(again);
    EXPECT_TRUE(runUntil([&] { return again->dataArray.empty(); }));
}

TEST_F(AnnounceTest, PublishingWithTheBoxSendsTheNoticeRefetchesAndHandsBackTheText) {
    std::shared_ptr<Page> page;
    auto list = openFromPage(2, Json::array(), &page);
    ASSERT_TRUE(list);
    http.reply("POST", "/room/update", ok());
    publish(*list, "Fire drill at ten", true);
    // The list's value is set only once the update has succeeded, so this waits for the reply and
    // not just for the request.
    ASSERT_TRUE(runUntil([&] { return list->value.has_value(); }));
    const auto sent = http.requestsTo("/room/update").back();
    EXPECT_EQ(sent.formValue("roomId"), kRoomId);
    EXPECT_EQ(sent.formValue("notice"), "Fire drill at ten");
    EXPECT_EQ(sent.formValue("allowForceNotice"), "1");
    EXPECT_EQ(top<AnnounceList>(), list) << "the editor closed, the list stays";
    EXPECT_TRUE(runUntil([&] { return http.requestsTo("/room/get").size() >= 2; })) << "refetched after the publish";
    // The refetch still gets the empty notices array registered at the start, so the checks below
    // also prove that an empty record does not wipe the text handed back.
    settle();
    EXPECT_EQ(list->value.value_or(""), "Fire drill at ten");
    EXPECT_EQ(page->qv_room->note.value_or(""), "Fire drill at ten");
    EXPECT_EQ(page->noticeLabel->text(), "Fire drill at ten");

    // Without the box, "0".
    publish(*list, "Plain", false);
    // The count is 2 because the publish with the box was the first; only then is the last request
    // the one without it.
    ASSERT_TRUE(answered("/room/update", 2));
    EXPECT_EQ(http.requestsTo("/room/update").back().formValue("allowForceNotice"), "0");
}

TEST_F(AnnounceTest, ARefusedPublishLeavesTheRoomsNoteAndCallsNobody) {
    std::shared_ptr<Page> page;
    auto list = openFromPage(1, Json::array(), &page);
    ASSERT_TRUE(list);
    page->qv_room->note = std::string("Before");
    http.reply("POST", "/room/update", refused());
    publish(*list, "Never", true);
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); })) << "the server's message";
    EXPECT_EQ(page->qv_room->note.value_or(""), "Before");
    EXPECT_FALSE(list->value);
    // The one request is from opening the list: a refused publish does not refetch.
    EXPECT_EQ(http.requestsTo("/room/get").size(), 1u);
}

TEST_F(AnnounceTest, OnlyManagersSwipeAndPublish) {
    struct Case {
        int role;
        bool manager;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.role);
        auto list = openFromPage(c.role, Json::array({notice(7, "One")}));
        ASSERT_TRUE(list);
        // The row count alone would be met at once by the opener's copy, which also has one row,
        // so the text is compared too.
        ASSERT_TRUE(runUntil([&] { return list->dataArray.size() == 1 && list->dataArray[0].value("text", "") == "One"; }));
        settle();
        EXPECT_EQ(list->isAdmin, c.manager);
        const auto actions = list->tableView->actionsForRow({0, 0});
        if (c.manager) {
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0].title, localized("ZP_Delete"));
        } else {
            EXPECT_TRUE(actions.empty());
        }
        // Toasts pile up over the three roles, and the exact count below is for this role's
        // attempt alone.
        toasts.clear();
        list->onSave();
        settle();
        EXPECT_EQ(top<QV_ZPInputValue_QVVC>() != nullptr, c.manager);
        EXPECT_EQ(toasts.size(), c.manager ? 0u : 1u);
        if (!c.manager) {
            EXPECT_EQ(toasts[0], localized("Quvo_ZPRoomMember_QuvoVC_NotAdminCannotDoThis"));
        }
        // The next role starts from the root again, without this pass's list or editor on the
        // stack and without its requests in the record.
        navigation->popToRootViewController(false);
        http.clearRequests();
    }
}

TEST_F(AnnounceTest, DeletingSendsTheRowsIdsAndTheLastDeletedHandsBackNoValue) {
    std::shared_ptr<Page> page;
    auto list = openFromPage(2, Json::array({notice(7, "First"), notice(8, "Second")}), &page);
    ASSERT_TRUE(list);
    ASSERT_TRUE(runUntil([&] { return list->dataArray.size() == 2 && list->dataArray[0].value("text", "") == "First"; }));
    settle();
    http.reply("POST", "/room/notice/delete", ok());
    ASSERT_TRUE(list->tableView->performRowAction({0, 0}, localized("ZP_Delete")));
    ASSERT_TRUE(runUntil([&] { return list->dataArray.size() == 1; }));
    settle();
    const auto sent = http.requestsTo("/room/notice/delete").back();
    EXPECT_EQ(sent.formValue("roomId"), kRoomId);
    // The id is a number in the record but goes out as form text.
    EXPECT_EQ(sent.formValue("noticeId"), "7");
    EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"Second"}));
    EXPECT_EQ(list->value.value_or(""), "Second");
    EXPECT_EQ(page->noticeLabel->text(), "Second");
    // The registered record still holds both notices, so a refetch would bring the deleted row
    // back.
    EXPECT_EQ(http.requestsTo("/room/get").size(), 1u) << "a deletion does not refetch";

    // "Second" has moved up to row 0, and the deletion reply registered above answers this request
    // as well.
    ASSERT_TRUE(list->tableView->performRowAction({0, 0}, localized("ZP_Delete")));
    ASSERT_TRUE(runUntil([&] { return list->dataArray.empty(); }));
    settle();
    EXPECT_TRUE(list->dataArray.empty());
    // With no row left the value is unset, not an empty string, and the page falls back to its
    // text for no announcement.
    EXPECT_FALSE(list->value);
    EXPECT_EQ(page->noticeLabel->text(), text("ZP_NotAch"));

    // A refused deletion keeps the row.
    list->dataArray = Json::array({notice(9, "Kept")});
    http.reply("POST", "/room/notice/delete", refused());
    // A toast left from before would end the wait below before the refusal has come.
    toasts.clear();
    // The row was put straight into the data with no reload of the table here, so the list is
    // called directly instead of through the swipe action.
    list->deleteRow(0);
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); })) << "the server's message";
    EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"Kept"}));
}

} // namespace
