// The favourites list and its cards: a reply's favourites as post records
// with their row heights, the file icons, which addresses open a page, and
// over the local stack the chat's own favourites listed, drawn, sent back
// into the chat from pick mode (media copied by "upload/copyFile" first)
// and deleted, each delete taking its own row.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "FileSystem.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_AudioPlayerTool.h"
#include "QV_Collect_QVTableViewCell.h"
#include "QV_Collect_QVViewController.h"
#include "QV_HBShowImageControl.h"
#include "QV_SkinManage.h"
#include "QV_ZPImageView.h"
#include "TableView.h"
#include "QV_webpage_QVVC.h"
#include "TestRun.h"
#include "UIImageView+QV_FileType.h"
#include "UIFactory.h"
#include "VideoClips.h"
#include "WeiboData.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// The first two tests call the list's and the card's static functions directly; the list, the
// cards and the chat come together in the stack test, which signs in a user on a local server.
// There the order of steps matters: five messages are inserted before the chat opens, favourited
// one after another, then listed, sent and deleted. Later checks rest on the positions this gives,
// since the list shows the newest first and the chat appends what it sends. The browse part comes
// last because its deletes shrink the stored set that the earlier steps count on being five.
ZPCHAT_TEST_TIME_LIMIT("FavouritesStackTest", 180);

namespace {

using Json = nlohmann::json;

// Feeds hand-made reply entries through recordFromFavourite and prepareLayout and compares the
// outcome with a table. The entries mix number and text forms, such as type 1 and "1", because
// both have to give the same kind of record.
TEST(FavouriteRecordsTest, EachCollectTypeBecomesItsPostKindWithItsRowHeight) {
    const std::string avatar = "http://avatars.test/o/7.jpg";
    // The last five columns are the expected sizes of the record's lists. A video, for instance,
    // gives no large picture but one video and one small picture, its cover; a voice also gets one
    // small picture.
    struct Case {
        const char* name;
        Json item;
        int postType;
        size_t larges, videos, files, audios, smalls;
    } cases[] = {
        {"two pictures", {{"type", 1}, {"url", "http://f.test/a.jpg,http://f.test/b.jpg"}}, 2, 2, 0, 0, 0, 2},
        {"one picture", {{"type", "1"}, {"url", "http://f.test/a.jpg"}, {"collectContent", "a very long text"}}, 2, 1, 0, 0, 0, 1},
        {"video", {{"type", 2}, {"msg", "http://f.test/v.mp4"}, {"fileLength", 12}, {"fileSize", "300"}}, 4, 0, 1, 0, 0, 1},
        {"file", {{"type", 3}, {"msg", "http://f.test/d/report.PDF?x=1"}}, 5, 0, 0, 1, 0, 0},
        {"voice", {{"type", 4}, {"url", "http://f.test/m.amr"}, {"fileLength", -3}}, 3, 0, 0, 0, 1, 1},
        {"text", {{"type", 5}, {"msg", "keep this"}, {"collectContent", "not this"}}, 1, 0, 0, 0, 0, 0},
        {"unknown", {{"type", 9}, {"msg", "?"}}, 0, 0, 0, 0, 0, 0},
    };
    // The checks after this loop pick entries by position (0 pictures, 2 video, 3 file, 5 text),
    // so a new case belongs at the end of the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = QV_Collect_QVViewController::recordFromFavourite(c.item, "7", "Ann", avatar);
        ASSERT_TRUE(record);
        // The layout step has to run before the heights are read, because rowHeight is compared
        // below with the height fields of the prepared record.
        QV_Collect_QVViewController::prepareLayout(*record);
        const WeiboData& r = *record;
        EXPECT_EQ(r.type, c.postType);
        EXPECT_EQ(r.userId, "7");
        EXPECT_EQ(r.userNickName, "Ann");
        EXPECT_EQ(r.larges.size(), c.larges);
        EXPECT_EQ(r.videos.size(), c.videos);
        EXPECT_EQ(r.files.size(), c.files);
        EXPECT_EQ(r.audios.size(), c.audios);
        EXPECT_EQ(r.smalls.size(), c.smalls);
        // The row height as the kind gives it: a single picture and a video
        // fixed, a grid less 40, the rest less 20.
        const double text = r.height;
        // A record without a voice gets a constant added to its height; one with a voice gets
        // nothing here.
        const double extra = r.audios.empty() ? QV_Collect_QVViewController::kNoVoiceExtra : 0;
        double expected = text + r.imageHeight + r.fileHeight + extra - 20;
        // Two or more pictures form a grid and lose 40 instead of 20. The file height is left out
        // of the sum, as a picture record has no files.
        if (c.postType == 2 && c.larges >= 2) expected = text + r.imageHeight + extra - 40;
        // This comes last so that it overrides both sums. The "one picture" case carries a long
        // collectContent and is still expected at 135, so text must not stretch these rows.
        if ((c.postType == 2 && c.larges == 1) || c.postType == 4) expected = 135;
        EXPECT_DOUBLE_EQ(QV_Collect_QVViewController::rowHeight(r), expected);
    }
    auto text = QV_Collect_QVViewController::recordFromFavourite(cases[5].item, "7", "Ann", avatar);
    // The text entry holds both msg and collectContent; the record has to take msg.
    EXPECT_EQ(text->content, "keep this");
    auto video = QV_Collect_QVViewController::recordFromFavourite(cases[2].item, "7", "Ann", avatar);
    EXPECT_EQ(video->videos[0].url, "http://f.test/v.mp4");
    EXPECT_EQ(video->videos[0].timeLen, 12);
    // A video favourite brings no cover of its own here, so the owner's avatar address stands as
    // its small picture.
    EXPECT_EQ(video->smalls[0].url, avatar);
    EXPECT_EQ(video->smalls[0].mime, "image/pic");
    auto file = QV_Collect_QVViewController::recordFromFavourite(cases[3].item, "7", "Ann", avatar);
    QV_Collect_QVViewController::prepareLayout(*file);
    EXPECT_EQ(file->files[0].name, "report.PDF") << "no file name: the address's last component";
    EXPECT_EQ(file->files[0].type, "4");
    EXPECT_EQ(file->fileHeight, WeiboData::kFileBoxHeight);
    // Written out as plain numbers, 150 in total, so the formula is also checked without reading
    // the record's own height fields.
    EXPECT_DOUBLE_EQ(QV_Collect_QVViewController::rowHeight(*file), 90 + 80 - 20);
    auto named = QV_Collect_QVViewController::recordFromFavourite(
        {{"type", 3}, {"msg", "http://f.test/x"}, {"fileName", "/tmp/notes.txt"}}, "7", "Ann", avatar);
    // A given file name wins over the address, and its folders are dropped: "/tmp/notes.txt"
    // becomes "notes.txt", not "x".
    EXPECT_EQ(named->files[0].name, "notes.txt");
    auto pictures = QV_Collect_QVViewController::recordFromFavourite(cases[0].item, "7", "Ann", avatar);
    // The url field holds both addresses joined by a comma; the second has to land at index 1, in
    // the order given.
    EXPECT_EQ(pictures->larges[1].url, "http://f.test/b.jpg");
    EXPECT_EQ(pictures->larges[1].mime, "image/pic");

    // Entries that are no object are dropped; an empty reply makes no records.
    EXPECT_FALSE(QV_Collect_QVViewController::recordFromFavourite(Json("x"), "7", "Ann", avatar));
    EXPECT_TRUE(QV_Collect_QVViewController::recordsFromReply(Json::array()).empty());
    // Of the three entries the number and the string go and the empty object stays, so an object
    // without a single field still makes a record.
    EXPECT_EQ(QV_Collect_QVViewController::recordsFromReply(Json::array({1, Json::object(), "x"})).size(), 1u);
}

// Covers two static rules: the number a file name maps to for its icon, and the test an address
// must pass before a page opens for it.
TEST(FavouriteRecordsTest, FileIconsGoByExtensionInAnyCaseAndOnlyWebAddressesOpen) {
    // The number is the icon type. Names with an unlisted extension, no extension or no characters
    // at all share 9, while PDF has 10, so 9 is the fallback although it is not the highest
    // number.
    const struct {
        const char* name;
        int type;
    } icons[] = {
        {"a.jpg", 1}, {"A.JPEG", 1}, {"b.Png", 1}, {"c.gif", 1}, {"d.BMP", 1}, {"e.amr", 2}, {"f.MP3", 2},
        {"g.wav", 2}, {"h.mp4", 3}, {"i.MOV", 3}, {"j.ppt", 4}, {"k.PPTX", 4}, {"l.xls", 5}, {"m.XLSX", 5},
        {"n.doc", 6}, {"o.Docx", 6}, {"p.zip", 7}, {"q.RAR", 7}, {"r.txt", 8}, {"s.TXT", 8}, {"t.pdf", 10},
        {"u.PDF", 10}, {"v.exe", 9}, {"noextension", 9}, {"", 9},
    };
    for (const auto& icon : icons)
        EXPECT_EQ(QV_Collect_QVTableViewCell::fileTypeForName(icon.name), icon.type) << icon.name;

    // An address opens when it starts with http or https, in any case. A bare host such as
    // "f.test/a.pdf" is refused because it has no scheme.
    const struct {
        const char* url;
        bool opens;
    } addresses[] = {
        {"http://f.test/a.pdf", true}, {"HTTPS://f.test/a.pdf", true}, {"file:///etc/passwd", false},
        {"/etc/passwd", false},         {"f.test/a.pdf", false},         {"javascript:alert(1)", false},
        {"", false},
    };
    for (const auto& a : addresses) EXPECT_EQ(QV_Collect_QVViewController::opensInWebPage(a.url), a.opens) << a.url;

    // A "file:" favourite opens no page.
    auto list = std::make_shared<QV_Collect_QVViewController>();
    // The record itself is still made from such an address; the refusal comes later, in
    // fileAction, which leaves qv_webPage null.
    auto record = QV_Collect_QVViewController::recordFromFavourite(
        {{"type", 3}, {"msg", "file:///etc/passwd"}}, "7", "Ann", "");
    list->fileAction(record);
    EXPECT_FALSE(list->qv_webPage);
}

// Adds to the group stack fixture what the favourites need: files the server can hand out,
// messages from Bob in the local store, and short ways to the list on top, its cards and the
// server's count.
class FavouritesStackTest : public GroupStackTest {
protected:
    // Moves the test clock on by 0.6 seconds first, so that timed steps such as screen changes can
    // finish, then lets the work drain, and lays out last so that frames read afterwards are
    // current.
    void settleUi() {
        clock->advance(0.6);
        settle();
        window->layoutIfNeeded();
    }
    // A file the stack stores; its address.
    std::string storedFile(const std::string& name, const std::string& bytes) {
        // The file is written straight into the server's upload folder, without an upload request.
        // The folder name must be the same as in the address returned below, or the server would
        // not find the file.
        const std::string folder = stack->dataFolder() + "/uploads/files/00112233445566aa";
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        EXPECT_TRUE(platform::FileSystem::writeAtomically(folder + "/" + name, bytes));
        return stack->api().baseUrl() + "files/00112233445566aa/" + name;
    }
    // A message from Bob in his chat with me.
    MsgRef fromBob(const std::string& id, int type, const std::string& content, double ago) {
        // Puts the message straight into the local store, so it has to be called before the chat
        // is opened and after bobId is set. The ago argument counts seconds back from now: 100 is
        // older than 60, which gives the order of the chat's rows.
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        m->fromUserId = bobId;
        m->fromUserName = "Bob";
        m->toUserId = annId;
        m->isSend = 1;
        m->isRead = 1;
        m->timeSend = clock->wallNow() - ago;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    // Gives null when the top screen is something else; the sending loop uses that to see whether
    // the list must be opened again.
    std::shared_ptr<QV_Collect_QVViewController> topList() const {
        return std::dynamic_pointer_cast<QV_Collect_QVViewController>(navigation->topViewController());
    }
    // Each favourite is a section with a single row, so the section number is the index in
    // qv_listArray. The layout pass comes first so that the table has cells to give; callers must
    // still check for null.
    std::shared_ptr<QV_Collect_QVTableViewCell> card(QV_Collect_QVViewController& list, int section) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_Collect_QVTableViewCell>(
            list.qv_listTable->cellForRowAtIndexPath({section, 0}));
    }
    // Counts Ann's favourites in the server's own table, not in the app, limited to the five
    // collect types. The query result comes back as text, hence the conversion.
    int favouritesStored() const {
        return std::stoi(stored("SELECT COUNT(*) FROM favourites WHERE userId = ? AND type BETWEEN 1 AND 5",
                                {platform::SqlValue(std::stoll(annId))}));
    }

    // Filled by the test body before the first fromBob call, which reads it as the sender.
    std::string bobId;
};

// Runs the whole life of five favourites in one test, because each part uses what the part before
// it left on the server and on the screen stack.
TEST_F(FavouritesStackTest, TheChatsFavouritesAreListedSentBackFromPickModeAndDeletedOneByOne) {
    makeUser("13900000960", "Ann", false);
    bobId = makeUser("13900000961", "Bob");
    signInAsAnn("13900000960");
    // A clip of one flat colour, so that a single pixel of the drawn cover can later prove that it
    // came from the video.
    mediatest::VideoClip clip;
    clip.color = [](int, int, int) { return platform::Color::fromRgb(0x22AA44); };
    const std::string clipFile = AppHomeTest::home() + "/clip.mp4";
    ASSERT_TRUE(mediatest::writeVideoClip(clipFile, clip));
    const std::string picture = storedFile("pic.png", "not decoded here");
    // Just the header of an AMR file, with no sound after it; the test reads the player's address
    // and length and does not play it.
    const std::string voice = storedFile("memo.amr", "#!AMR\n");
    const std::string document = storedFile("Report.PDF", "pdf bytes");
    const std::string video = storedFile("clip.mp4", platform::FileSystem::readFile(clipFile).value_or(""));

    // Bob's five messages, each favourited with the chat's own action, in
    // the collect types the chat's cells give.
    fromBob("b1", Msg::kTypeText, "keep this", 100);
    fromBob("b2", Msg::kTypeImage, picture, 90);
    fromBob("b3", Msg::kTypeVoice, voice, 80);
    fromBob("b4", Msg::kTypeFile, document, 70);
    fromBob("b5", Msg::kTypeVideo, video, 60);
    auto bob = QV_ZPUserObject::sharedUserInstance()->getUserById(bobId);
    ASSERT_TRUE(bob);
    auto chat = openChat(bob);
    ASSERT_EQ(chat->array.size(), 5u);
    // One entry per chat row, in the order b1 to b5: text 5, picture 1, voice 4, file 3, video 2.
    // These are the type numbers the records test uses in its entries.
    const uint64_t collectTypes[] = {5, 1, 4, 3, 2};
    for (int row = 0; row < 5; ++row) {
        auto c = cellAt(*chat, row);
        ASSERT_TRUE(c) << row;
        chat->chatCellFavoritIndexNumType(*c, row, collectTypes[row]);
        // Waits for each request to be served before the next is made, so the favourites are
        // stored in row order. The newest-first order checked below depends on it: the video,
        // favourited last, comes out on top.
        ASSERT_TRUE(client->runUntil([&] { return served({"user/emoji/add"}).size() == size_t(row + 1); }));
    }
    EXPECT_EQ(favouritesStored(), 5);

    // Pick mode from the chat's favourites button: the list, newest first.
    chat->onCollection();
    auto list = topList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isSend);
    // The list fills from a server reply after the screen is already there, so its size has to be
    // waited for before a row is read.
    ASSERT_TRUE(client->runUntil([&] { return list->qv_listArray.size() == 5; }));
    settleUi();
    std::vector<int> kinds;
    for (const auto& r : list->qv_listArray) kinds.push_back(r->type);
    EXPECT_EQ(kinds, (std::vector<int>{WeiboData::kTypeVideo, WeiboData::kTypeFile, WeiboData::kTypeVoice,
                                       WeiboData::kTypeImages, WeiboData::kTypeText}));
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        const auto& r = *list->qv_listArray[size_t(s)];
        // The records carry Ann's id although Bob wrote the messages: a favourite is shown under
        // the person who keeps it.
        EXPECT_EQ(r.userId, annId);
        EXPECT_DOUBLE_EQ(list->heightForRow(*list->qv_listTable, {s, 0}), QV_Collect_QVViewController::rowHeight(r));
    }
    // Positions follow the newest-first order: 0 video, 1 file, 2 voice, 3 picture, 4 text.
    EXPECT_EQ(list->qv_listArray[1]->files[0].name, "Report.PDF");
    EXPECT_EQ(list->qv_listArray[3]->larges[0].url, picture);
    EXPECT_EQ(list->qv_listArray[4]->content, "keep this");

    // The cards: no delete button in pick mode; the voice without a length
    // plays as one second; the file's icon is the PDF one.
    auto voiceCard = card(*list, 2);
    ASSERT_TRUE(voiceCard);
    EXPECT_TRUE(voiceCard->qv_delBtn->isHidden());
    EXPECT_EQ(list->qv_listArray[2]->audios[0].timeLen, 1);
    EXPECT_EQ(voiceCard->qv_audioPlayer->qv_timeLen(), 1);
    EXPECT_EQ(voiceCard->qv_audioPlayer->qv_audioFile(), voice);
    auto fileCard = card(*list, 1);
    ASSERT_TRUE(fileCard);
    EXPECT_FALSE(fileCard->qv_fileView->isHidden());
    EXPECT_EQ(fileCard->qv_fileTitleLabel->text(), "Report.PDF");
    // 10 is the number fileTypeForName gives for a PDF name in the icon test above.
    EXPECT_EQ(fileCard->qv_typeView->image(), QV_SkinManage::imageNamed(UIImageView_QV_FileType::fileTypeImage(10)));

    // The video's cover: the avatar does not load, so the first frame of
    // the real MP4 and the play button come instead.
    auto videoCard = card(*list, 0);
    const auto placeholder = QV_SkinManage::imageNamed(QV_Collect_QVTableViewCell::kCoverPlaceholderImage);
    ASSERT_TRUE(videoCard);
    // A cover that merely exists is not enough: it may still be the placeholder. The wait ends
    // when the play button is there and the image shown is a different one, as wide as the clip.
    ASSERT_TRUE(client->runUntil([&] {
        // The first frame is made off the main thread. Draining the pool on each pass lets its
        // result reach the card while runUntil goes on turning the loop.
        platform::WorkerPool::shared().waitIdle();
        const auto shown = videoCard->qv_imagePlayer ? videoCard->qv_imagePlayer->image() : nullptr;
        return videoCard->qv_playBtn && shown && shown != placeholder && shown->pixelWidth() == clip.width;
    }));
    EXPECT_EQ(videoCard->qv_playBtn->image(), QV_SkinManage::imageNamed(QV_Collect_QVTableViewCell::kVideoPlayImage));
    settleUi();
    driver->writeSnapshot("favourites");
    {
        const PixelProbe probe(window->snapshot());
        const auto frame = driver->frameInWindow(*videoCard->qv_imagePlayer);
        // Despite the variable's name the point lies 4 points in from the top left corner, away
        // from the middle of the cover. The tolerance is wider than usual because video coding
        // shifts colours a little.
        const auto centre = probe.at({frame.minX() + 4, frame.minY() + 4});
        EXPECT_TRUE(PixelProbe::near(centre, platform::Color::fromRgb(0x22AA44), 0.15)) << PixelProbe::describe(centre);
        const auto cardFrame = driver->frameInWindow(*fileCard);
        const auto inside = probe.at({cardFrame.maxX() - 6, cardFrame.midY()});
        EXPECT_TRUE(PixelProbe::near(inside, platform::Color::whiteColor())) << PixelProbe::describe(inside);
        // Half a section gap above the file card falls between it and the video card, where the
        // page colour must show through.
        const auto gap = probe.at({cardFrame.midX(), cardFrame.minY() - QV_Collect_QVViewController::kSectionGap / 2});
        EXPECT_TRUE(PixelProbe::near(gap, UIFactory::sharedUIFactory().globalBgColor)) << PixelProbe::describe(gap);
    }

    // Each kind sent from pick mode: asked, confirmed, the list closes and
    // the chat sends it; media go as the stack's copies.
    const struct {
        // Sections run from the bottom of the list up, so the kinds go out in the order text,
        // picture, voice, file, video. The last field tells whether a server copy is expected; the
        // picture goes out with its first address.
        int section;
        int msgType;
        bool copied;
    } sends[] = {{4, Msg::kTypeText, false},
                 {3, Msg::kTypeImage, false},
                 {2, Msg::kTypeVoice, true},
                 {1, Msg::kTypeFile, true},
                 {0, Msg::kTypeVideo, true}};
    // The expected running total of copy requests; over the five rounds it is 0, 0, 1, 2, 3.
    size_t copies = 0;
    for (const auto& s : sends) {
        SCOPED_TRACE(s.section);
        // In the first round the list opened above is still on top. Each confirmed send closes it,
        // so later rounds open a fresh one.
        if (!topList()) chat->onCollection();
        auto pick = topList();
        ASSERT_TRUE(pick);
        ASSERT_TRUE(client->runUntil([&] { return pick->qv_listArray.size() == 5; }));
        // Taken before the alert is confirmed; the sent message is recognised by the chat growing
        // by exactly one.
        const size_t before = chat->array.size();
        // Selecting the row must not send anything yet; it puts up the question, and the send
        // follows from the tap on the confirming button.
        pick->didSelectRow(*pick->qv_listTable, {s.section, 0});
        ASSERT_TRUE(pick->qv_sendAlert);
        EXPECT_EQ(pick->qv_sendAlert->message, localized("ZPWantSendCollectionMessage"));
        pick->qv_sendAlert->tap(QV_Collect_QVViewController::kSendConfirmIndex);
        settleUi();
        EXPECT_EQ(navigation->topViewController(), chat);
        ASSERT_TRUE(client->runUntil([&] { return chat->array.size() == before + 1; }));
        const auto sent = chat->array.back();
        EXPECT_EQ(sent->type, s.msgType);
        if (s.copied) ++copies;
        EXPECT_EQ(served({"upload/copyFile"}).size(), copies);
        if (s.copied) {
            EXPECT_NE(sent->content.value_or(""), "");
            // rfind with start 0 matches at the very beginning or not at all, so this checks that
            // the address starts with the server's files folder.
            EXPECT_EQ(sent->content.value_or("").rfind(stack->api().baseUrl() + "files/", 0), 0u);
        }
    }
    // Bob's five messages hold 0 to 4, so the first two sends, text and picture, are at 5 and 6.
    EXPECT_EQ(chat->array[5]->content, "keep this");
    EXPECT_EQ(chat->array[6]->content, picture);

    // Browse mode (as the me tab opens it): a cancelled pick does nothing;
    // delete buttons show, and two deletes in a row each take their own row.
    auto browse = std::make_shared<QV_Collect_QVViewController>();
    browse->init();
    navigation->pushViewController(browse, false);
    ASSERT_TRUE(client->runUntil([&] { return browse->qv_listArray.size() == 5; }));
    settleUi();
    browse->didSelectRow(*browse->qv_listTable, {0, 0});
    EXPECT_FALSE(browse->qv_sendAlert) << "no pick outside pick mode";
    auto textCard = card(*browse, 4);
    ASSERT_TRUE(textCard);
    EXPECT_FALSE(textCard->qv_delBtn->isHidden());
    // Both records are held here because their indexes go stale once rows are removed; the checks
    // below compare by identity.
    const auto text = browse->qv_listArray[4];
    const auto image = browse->qv_listArray[3];
    ASSERT_TRUE(tapWhenFree(*textCard->qv_delBtn));
    // Called without waiting for the first delete's reply, so two requests overlap. Each reply has
    // to remove its own record: a remembered row number could be wrong once the other row has
    // gone.
    browse->collectDelect(image);
    ASSERT_TRUE(client->runUntil([&] { return browse->qv_listArray.size() == 3; }));
    EXPECT_EQ(served({"user/emoji/delete"}), (std::vector<std::string>{"user/emoji/delete ok", "user/emoji/delete ok"}));
    for (const auto& r : browse->qv_listArray) {
        EXPECT_NE(r, text);
        EXPECT_NE(r, image);
    }
    EXPECT_EQ(favouritesStored(), 3);
    // The record's messageId holds the favourite's id on the server, which is the key of the
    // deleted row.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM favourites WHERE emojiId = ?", {platform::SqlValue(std::stoll(text->messageId))}),
              "0");

    // A file at a web address opens its page over the screens.
    browse->fileAction(browse->qv_listArray[1]);
    // The two deleted rows were at 3 and 4, so index 1 is still the PDF, and its http address
    // passes the rule tested earlier.
    ASSERT_TRUE(browse->qv_webPage);
    EXPECT_EQ(browse->qv_webPage->titleString, "Report.PDF");
}

} // namespace
