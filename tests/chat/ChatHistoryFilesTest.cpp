// The file, link and trade history of one conversation: the rows from the
// real store (icons by file extension, "2.05KB", the link cards, red
// packets and transfers), what a tap opens (the file's details, the web
// page, an app link only after the person confirms and its "downloadUrl"
// when no app opened it, the red packet's details from the loopback API,
// the transfer's details) and a transfer's reminder.

#include "ChatHistoryTestSupport.h"

#include "Application.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPFileDetail_QVViewController.h"
#include "QV_ZPSearchFileLog_QVVC.h"
#include "QV_ZPShareFileObject.h"
#include "QV_ZPTransferDeatil_QVVC.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "QV_webpage_QVVC.h"
#include "ZPJsonRead.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using List = QV_ZPSearchFileLog_QVVC;
using Row = QV_ZPSearchFileLog_QVCell;

// Each test stores its messages first and opens the list afterwards, because the list keeps the
// rows it read when it opened. The helpers then reach the screen in two ways: through `array` for
// what was read and through `row` for what is drawn.
class ChatHistoryFilesTest : public ChatHistoryTest {
protected:
    // Opens the history of the friend's conversation and lets pending work finish before the
    // caller looks at it. The check is EXPECT because gtest's ASSERT macros return without a value
    // and so cannot stand in a function that returns the list.
    std::shared_ptr<List> openList(uint32_t type, bool group = false) {
        auto list = List::open(friendRow(), type, group);
        EXPECT_TRUE(list);
        settle();
        return list;
    }
    // Lays the window out first so that the table has its cells in place. The result is null when
    // there is no cell at the index or it is of another class, so callers assert it before reading
    // labels.
    std::shared_ptr<Row> row(List& list, int index) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<Row>(list.tableView->cellForRowAtIndexPath({0, index}));
    }
    // Compares the pictures themselves, so it cannot tell apart file kinds that share an icon: a
    // .pdf and a .zip both match "QV_file_dir".
    static bool shows(const platform::ImageView& view, const char* name) {
        const auto expected = QV_SkinManage::imageNamed(name);
        return PixelProbe::samePicture(view.image(), expected);
    }
    // Gives "(none)" when no page is shown, so one string comparison covers both a page at an
    // address and no page at all, without touching a null pointer.
    static std::string pageUrl() {
        auto page = ZPChatTapRoutes::shownPage();
        return page ? page->url : "(none)";
    }
};

// Kind 9 is where everything unmatched ends up. Only what follows the last dot of the file's own
// name counts: "a.tar.gz" is judged by "gz", and the dot in "dir.jpg/file" belongs to the folder,
// so that file has no extension.
TEST_F(ChatHistoryFilesTest, FileKindsComeFromTheExactExtensionAndSizesAreThousandsOfBytes) {
    struct Case {
        const char* path;
        int kind;
        const char* icon;
    } cases[] = {
        {"https://cdn.example/a/photo.jpg", 1, "picturefile"}, {"b.jpeg", 1, "picturefile"},
        {"c.png", 1, "picturefile"},  {"d.gif", 1, "picturefile"},  {"e.bmp", 1, "picturefile"},
        {"voice.amr", 2, "music"},    {"song.mp3", 2, "music"},     {"take.wav", 2, "music"},
        {"clip.mp4", 3, "video"},     {"clip.mov", 3, "video"},     {"deck.ppt", 4, "QV_file_dir"},
        {"deck.pptx", 4, "QV_file_dir"}, {"sheet.xls", 5, "QV_file_dir"}, {"sheet.xlsx", 5, "QV_file_dir"},
        {"letter.doc", 6, "QV_file_dir"}, {"letter.docx", 6, "QV_file_dir"}, {"pack.zip", 7, "QV_file_dir"},
        {"pack.rar", 7, "QV_file_dir"}, {"notes.txt", 8, "QV_file_dir"}, {"paper.pdf", 10, "QV_file_dir"},
        // The comparison is exact: capitals are another extension.
        {"PAPER.PDF", 9, "QV_file_dir"}, {"photo.JPG", 9, "QV_file_dir"},
        {"no-extension", 9, "QV_file_dir"}, {"a.tar.gz", 9, "QV_file_dir"}, {"dir.jpg/file", 9, "QV_file_dir"},
    };
    for (const auto& c : cases) {
        // The path is added to each message so that a failure names its table entry, and EXPECT
        // lets the remaining entries run.
        EXPECT_EQ(Row::fileTypeWithExt(c.path), c.kind) << c.path;
        EXPECT_STREQ(Row::fileTypeImage(Row::fileTypeWithExt(c.path)), c.icon) << c.path;
    }
    // Every icon ships.
    for (const char* name : {"picturefile", "music", "video", "QV_file_dir", "unkown", "hongb", "transferAccounts"})
        EXPECT_TRUE(QV_SkinManage::imageNamed(name)) << name;
    // The divisor is 1000: 2048 / 1000 = 2.048, rounded to 2.05, where 1024 would give 2.00. The
    // unit stays KB however large the file is, so 1536000 bytes read 1536.00KB.
    EXPECT_EQ(Row::sizeText(2048), "2.05KB");
    EXPECT_EQ(Row::sizeText(0), "0.00KB");
    EXPECT_EQ(Row::sizeText(1536000), "1536.00KB");
}

TEST_F(ChatHistoryFilesTest, FilesListNewestFirstAndATapOpensTheFilesDetails) {
    // The number after the sender flag is the message's age in seconds, so a larger one is older:
    // f1 at 300 sorts below f2 at 200. The flag is true for a message of mine.
    storeMsg("f1", Msg::kTypeFile, "https://cdn.example/x/report.pdf", false, 300,
             [](Msg& m) { m.fileSize = 2048; });
    // Its age lies between those of the two files, so it would appear in the middle of the list if
    // the type filter let it through.
    storeMsg("t", Msg::kTypeText, "not a file", false, 250);
    storeMsg("f2", Msg::kTypeFile, "https://cdn.example/y/holiday.mp4", true, 200, [](Msg& m) { m.fileSize = 0; });
    auto list = openList(List::kTypeFiles);
    EXPECT_EQ(list->qv_headerTitle->text(), localized("ZP_File"));
    ASSERT_EQ(idsOf(list->array), (std::vector<std::string>{"f2", "f1"}));
    EXPECT_DOUBLE_EQ(list->tableView->rectForRow({0, 0}).height(), Row::kHeight);

    auto first = row(*list, 0);
    auto second = row(*list, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->userName->text(), "Me");
    EXPECT_EQ(first->fileName->text(), "holiday.mp4");
    EXPECT_EQ(first->tip->text(), "0.00KB");
    EXPECT_TRUE(shows(*first->fileImageView, "video"));
    EXPECT_EQ(second->userName->text(), kFriendName);
    EXPECT_EQ(second->fileName->text(), "report.pdf");
    EXPECT_EQ(second->tip->text(), "2.05KB");
    EXPECT_TRUE(shows(*second->fileImageView, "QV_file_dir"));
    EXPECT_FALSE(second->sendTime->text().empty());

    list->didSelectRow(*list->tableView, {0, 1});
    settle();
    auto detail = top<QV_ZPFileDetail_QVViewController>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->shareFile);
    EXPECT_EQ(detail->shareFile->url, "https://cdn.example/x/report.pdf");
    // The details get the raw byte count as text, not the rounded "2.05KB" of the row.
    EXPECT_EQ(detail->shareFile->size, "2048");
}

TEST_F(ChatHistoryFilesTest, LinksOpenTheirPagesAndAnAppLinkWaitsForConsentThenFallsBackToItsDownload) {
    // A plain link carries its JSON in the message content, while the share cards below leave the
    // content empty and carry theirs in objectId. The list has to read each type from its own
    // field.
    storeMsg("l1", Msg::kTypeLink,
             Json{{"title", "Docs"}, {"url", "https://example.com/docs"}, {"img", http.url("/l.png")}}.dump(), false, 400);
    // Builds the edit that storeMsg applies to a message. The inner lambda copies the two
    // pointers, which stay valid because the callers pass string literals.
    const auto card = [](const char* url, const char* download) {
        return [=](Msg& m) {
            m.objectId = Json{{"title", "Partner"}, {"subTitle", "Get the app"}, {"imageUrl", "https://cdn.example/p.png"},
                              {"url", url}, {"downloadUrl", download}}
                             .dump();
        };
    };
    storeMsg("s-app", Msg::kTypeShareLink, "", false, 300, card("partnerapp://open?id=9", "https://example.com/get"));
    storeMsg("s-none", Msg::kTypeShareLink, "", false, 200, card("otherapp://x", "https://example.com/other"));
    storeMsg("s-bad", Msg::kTypeShareLink, "", false, 100, card("otherapp://y", "javascript:alert(1)"));
    auto list = openList(List::kTypeLinks);
    EXPECT_EQ(list->qv_headerTitle->text(), localized("ZPLink"));
    // The later steps pick items by these positions: 0 is the card with the unusable download, 1
    // the one no app handles, 2 the one with a registered handler, 3 the plain link.
    ASSERT_EQ(idsOf(list->array), (std::vector<std::string>{"s-bad", "s-none", "s-app", "l1"}));
    auto shared = row(*list, 1);
    auto link = row(*list, 3);
    ASSERT_TRUE(shared && link);
    EXPECT_EQ(shared->fileName->text(), "Partner");
    EXPECT_EQ(shared->tip->text(), "Get the app");
    EXPECT_EQ(link->fileName->text(), "Docs");
    EXPECT_EQ(link->tip->text(), "");
    EXPECT_TRUE(shows(*link->fileImageView, Row::kLinkPlaceholder)); // while its picture loads

    // A link: its page over the screens, titled by it.
    list->openItem(list->array[3]);
    ASSERT_EQ(pageUrl(), "https://example.com/docs");
    auto page = ZPChatTapRoutes::shownPage();
    EXPECT_TRUE(page->qv_isGotoBack);
    EXPECT_TRUE(page->isSend);
    EXPECT_EQ(page->title(), "Docs");
    EXPECT_TRUE(page->view()->isDescendantOf(*navigation->navigationView()));
    // Clears the shown page. Otherwise the "(none)" expected while the question is open would meet
    // this page's address instead.
    ZPChatTapRoutes::resetForTesting();

    // An app link: nothing opens before the person confirms.
    std::vector<std::string> asked;
    auto& app = platform::Application::shared();
    // The handler is registered on the shared application and writes to a local vector by
    // reference, so it has to be removed at the end of the test, before that vector goes away.
    app.registerUrlHandler("partnerapp", [&](const std::string& url) {
        asked.push_back(url);
        return false; // the app could not take it
    });
    list->openItem(list->array[2]);
    settle();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message, localized("ZPChatTaps_OpenAppLink"));
    EXPECT_TRUE(app.openedURLs().empty());
    EXPECT_EQ(pageUrl(), "(none)");
    // Button 0 declines and button 1 confirms. Declining leaves nothing remembered, so the second
    // tap on the same card asks again and brings the alert count to 2.
    alerts[0]->tap(0);
    settle();
    EXPECT_TRUE(app.openedURLs().empty());
    list->openItem(list->array[2]);
    settle();
    ASSERT_EQ(alerts.size(), 2u);
    alerts[1]->tap(1);
    settle();
    // The attempt is recorded although the handler returned false; `asked` shows that the handler
    // itself was called once with the full address. That refusal is what leads to the download
    // page.
    ASSERT_EQ(app.openedURLs().size(), 1u);
    EXPECT_EQ(app.openedURLs()[0].url, "partnerapp://open?id=9");
    EXPECT_EQ(asked, std::vector<std::string>{"partnerapp://open?id=9"});
    // It could not: the download page, titled by the card.
    ASSERT_EQ(pageUrl(), "https://example.com/get");
    EXPECT_EQ(ZPChatTapRoutes::shownPage()->titleString, "Partner");
    EXPECT_TRUE(ZPChatTapRoutes::shownPage()->qv_isGotoBack);
    ZPChatTapRoutes::resetForTesting();

    // No app for it at all: the download page without asking.
    list->openItem(list->array[1]);
    settle();
    // The count is still 2 from the card before, which shows that no new question was raised for a
    // scheme without a handler.
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(pageUrl(), "https://example.com/other");
    ZPChatTapRoutes::resetForTesting();
    // A download address that is no web address opens nothing.
    list->openItem(list->array[0]);
    settle();
    EXPECT_EQ(pageUrl(), "(none)");
    app.unregisterUrlHandler("partnerapp");
}

TEST_F(ChatHistoryFilesTest, TradesShowPacketsAndTransfersAndOpenTheirDetails) {
    // A packet keeps its greeting in the content and its id in objectId. The id is what the
    // details request sends later, so the two packets need different ones.
    storeMsg("rp", Msg::kTypeRedPacket, "Happy new year", false, 400, [](Msg& m) { m.objectId = "p-1"; });
    storeMsg("ex", Msg::kTypeExclusiveRedPacket, "Just for you", false, 300, [](Msg& m) { m.objectId = "p-2"; });
    // The content is the amount, the file name holds the note and objectId the transfer's id. An
    // age of 1200 puts it last, at row 2, and the returned message is kept for the reminder at the
    // end.
    auto transfer = storeMsg("tr", Msg::kTypeTransfer, "12.50", true, 1000 + 200, [](Msg& m) {
        m.setFileName(std::string("rent"));
        m.objectId = "t-1";
    });
    auto list = openList(List::kTypeTrades, true);
    EXPECT_EQ(list->qv_headerTitle->text(), localized("ZP_Trading"));
    ASSERT_EQ(idsOf(list->array), (std::vector<std::string>{"ex", "rp", "tr"}));
    for (int i = 0; i < 2; ++i) {
        auto packet = row(*list, i);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->fileName->text(), i == 0 ? "Just for you" : "Happy new year");
        EXPECT_EQ(packet->tip->text(), "");
        EXPECT_TRUE(shows(*packet->fileImageView, Row::kRedPacketImage));
    }
    auto money = row(*list, 2);
    ASSERT_TRUE(money);
    EXPECT_EQ(money->fileName->text(), "\xEF\xBF\xA5 12.50");
    EXPECT_EQ(money->tip->text(), "rent");
    EXPECT_TRUE(shows(*money->fileImageView, Row::kTransferImage));
    {
        // As seen: the red packet's envelope, the transfer's orange tile.
        const std::string path = driver->writeSnapshot("chat_history_trades");
        ASSERT_FALSE(path.empty());
        std::printf("trades snapshot: %s\n", path.c_str());
        const PixelProbe probe(window->snapshot());
        const auto packetIcon = driver->visibleFrame(*row(*list, 0)->fileImageView);
        const auto transferIcon = driver->visibleFrame(*money->fileImageView);
        // More than a third of the icon's area must match: a 30 by 30 icon gives 900 / 3 = 300, so
        // at least 301 hits. The two colour tests cannot accept the same pixel, since red needs
        // green below 0.4 and orange needs it above 0.5.
        EXPECT_GT(probe.count(packetIcon, [](platform::Color c) { return c.red > 0.8 && c.green < 0.4 && c.blue < 0.4; }),
                  static_cast<int>(packetIcon.width() * packetIcon.height() / 3));
        EXPECT_GT(probe.count(transferIcon, [](platform::Color c) { return c.red > 0.9 && c.green > 0.5 && c.green < 0.75 && c.blue < 0.35; }),
                  static_cast<int>(transferIcon.width() * transferIcon.height() / 3));
    }

    // A packet that cannot be had: its details with the server's reply, no toast.
    const Json refused = {{"resultCode", 0}, {"resultMsg", "the packet has expired"}};
    // The reply must be in place before the tap, because selecting the row sends the request at
    // once.
    http.reply("POST", "/redPacket/getRedPacket", TestReply::json(refused.dump()));
    list->didSelectRow(*list->tableView, {0, 1});
    // The details appear only after the server has answered, so the test waits for the screen
    // instead of settling once.
    ASSERT_TRUE(runUntil([&] { return top<QV_ZPredPacketDetail_QVVC>() != nullptr; }));
    settle();
    const auto requests = http.requestsTo("/redPacket/getRedPacket");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].formValue("id"), "p-1");
    auto detail = top<QV_ZPredPacketDetail_QVVC>();
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(detail->qv_dataDict, "resultMsg")), "the packet has expired");
    EXPECT_TRUE(detail->isGroup);
    EXPECT_TRUE(toasts.empty());
    // Without going back, the next wait for the same class of screen would be met at once by this
    // one.
    navigation->popViewController(false);
    settle();
    // A packet that can be had: its details too (it is opened in its chat).
    const Json packet = {{"id", "p-2"}, {"userId", kFriend}, {"userName", kFriendName}, {"over", 3.5}};
    http.reply("POST", "/redPacket/getRedPacket", TestReply::json(Json{{"resultCode", 1}, {"data", {{"packet", packet}}}}.dump()));
    list->openItem(list->array[0]);
    ASSERT_TRUE(runUntil([&] { return top<QV_ZPredPacketDetail_QVVC>() != nullptr; }));
    settle();
    EXPECT_EQ(http.requestsTo("/redPacket/getRedPacket").back().formValue("id"), "p-2");
    // "packet" is read from the top of the dictionary although the reply nests it under "data": on
    // success the details get the data part, while after a refusal they get "resultMsg" from the
    // reply itself.
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(top<QV_ZPredPacketDetail_QVVC>()->qv_dataDict, "packet", "id")), "p-2");
    navigation->popViewController(false);
    settle();

    // A transfer: its details, whose reminder sends a new copy of mine.
    list->didSelectRow(*list->tableView, {0, 2});
    settle();
    auto transferDetail = top<QV_ZPTransferDeatil_QVVC>();
    ASSERT_TRUE(transferDetail);
    EXPECT_EQ(transferDetail->qv_msg, list->array[2]);
    // In a group history no reminder goes out.
    list->QV_onResend(transfer);
    EXPECT_EQ(Msg::sharedInstance()->fetchAllMessageListWithUserWithTypes(kFriend, {Msg::kTypeTransfer})->size(), 1u);
    list->isGroup = false;
    list->QV_onResend(transfer);
    const auto transfers = Msg::sharedInstance()->fetchAllMessageListWithUserWithTypes(kFriend, {Msg::kTypeTransfer});
    ASSERT_EQ(transfers->size(), 2u);
    // The fetch gives the newest first, so the front is the copy and not the original, which is
    // 1200 seconds old.
    const auto& copy = transfers->front();
    EXPECT_NE(copy->messageId, "tr");
    EXPECT_EQ(copy->content, "12.50");
    EXPECT_EQ(copy->fromUserId, kMe);
    EXPECT_EQ(copy->toUserId, kFriend);
    EXPECT_EQ(copy->isReadDel.value_or(0), 0);
    // The list itself stays as it was read.
    EXPECT_EQ(list->array.size(), 3u);
}

// A stored file makes the empty list meaningful: it is the unknown type 7 that matches nothing,
// not an empty store. Such a type still opens a screen, with a blank title and no rows.
TEST_F(ChatHistoryFilesTest, AnotherKindListsNothingAndHasNoTitle) {
    storeMsg("f", Msg::kTypeFile, "https://cdn.example/a.txt", false, 10);
    auto list = openList(7);
    EXPECT_TRUE(list->array.empty());
    EXPECT_EQ(list->qv_headerTitle->text(), "");
    EXPECT_EQ(list->tableView->numberOfRows(0), 0);
}

} // namespace
