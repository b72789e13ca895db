// The chat screen's picks that become messages: the photo library's
// pictures and videos, the camera, a shake, favourites (their files copied
// by the development server) and phone contacts, one copy per receiver in
// a mass send.

#include "ZPChatUploadTestSupport.h"

#include "Canvas.h"
#include "MediaDecoder.h"
#include "MultiPhotoPicker.h"
#include "PhoneContacts.h"
#include "PhotoLibrary.h"
#include "QV_Collect_QVViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSelectAddressBook_QVVC.h"
#include "ZPAddressBook.h"
#include "QV_ZPTipBlackView.h"
#include "VideoClips.h"
#include "WeiboData.h"
#include "WorkerPool.h"
#include "ZPChatSendPipeline.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A favourite's media item: its address, play length and file name.
ObjUrlData picksMedia(std::string url, double timeLen = 0, std::string name = {}) {
    ObjUrlData item;
    item.url = std::move(url);
    item.timeLen = timeLen;
    item.name = std::move(name);
    return item;
}

// A 1 x 1 GIF.
const std::string kPicksGif = std::string(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

// Tests run against an emptied photo library, and a presenter hook catches the picker the chat
// opens instead of showing it. A test fills the library through the helpers, calls a chat action
// and answers the caught picker with the identifiers the helpers returned.
class ChatPicksTest : public ChatUploadTest {
protected:
    // The base fixture is set up first. The library is reset per test, so a count of its assets,
    // such as the single album video, covers this test's saves only.
    void SetUp() override {
        ChatUploadTest::SetUp();
        platform::PhotoLibrary::resetForTesting();
        platform::MultiPhotoPicker::setPresenter([this](const std::shared_ptr<platform::MultiPhotoPicker>& p) {
            shownPicker = p;
        });
    }
    // The presenter is static and captures this fixture, so it is cleared before the fixture goes
    // away. Worker jobs are waited for before the base class takes its own state down.
    void TearDown() override {
        platform::MultiPhotoPicker::setPresenter(nullptr);
        shownPicker.reset();
        platform::WorkerPool::shared().waitIdle();
        ChatUploadTest::TearDown();
    }

    // A PNG of `width` x `height` pixels saved to the photo library; its identifier.
    std::string libraryPhoto(int width, int height) {
        // Scale 1 makes a point one pixel, so libraryPhoto(40, 30) is a picture 40 pixels wide.
        // Tests tell photos apart by that width.
        platform::Canvas canvas(platform::Size(width, height), 1);
        canvas.clear(platform::Color::fromRgb(0x3366CC));
        // Photos share this one scratch file. That works because the bytes are read into a string
        // before the save, so the next photo may overwrite it.
        const std::string file = scratch("pick.png");
        EXPECT_TRUE(canvas.writePng(file));
        const std::string bytes = platform::FileSystem::readFile(file).value_or("");
        return save([&](auto done) { platform::PhotoLibrary::saveImageData(bytes, done); });
    }
    std::string libraryGif() {
        return save([&](auto done) { platform::PhotoLibrary::saveImageData(kPicksGif, done); });
    }
    // A video is saved by its path and not by its bytes, so clips of one test take different
    // names, as v1 and v2 do.
    std::string libraryVideo(const std::string& name) {
        const std::string file = scratch(name + ".mp4");
        EXPECT_TRUE(mediatest::writeVideoClip(file, {}));
        return save([&](auto done) { platform::PhotoLibrary::saveVideo(file, done); });
    }
    // Creates the folder but not the file: the path returned may name nothing yet, which the
    // camera test uses for its lost recording.
    static std::string scratch(const std::string& name) {
        const std::string folder = platform::AppPaths::home() + "/scratch";
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        return folder + "/" + name;
    }
    // Turns the library's completion callback into a plain return value by running the loop until
    // the result is there. Without a result or an asset the identifier is empty. The callers'
    // lambdas capture locals by reference, which works because this waits before returning.
    std::string save(const std::function<void(platform::PhotoLibrary::SaveCompletion)>& start) {
        std::optional<platform::PhotoLibrary::SaveResult> result;
        start([&](const platform::PhotoLibrary::SaveResult& r) { result = r; });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        if (!result || !result->asset) return {};
        return result->asset->identifier;
    }

    // The black tips shown in the window now.
    std::vector<std::string> tips() const {
        // Looks at the window's direct subviews only and keeps their order, so comparing with a
        // one-element vector also proves that no second tip is up.
        std::vector<std::string> found;
        for (const auto& v : window->subviews())
            if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) found.push_back(tip->title());
        return found;
    }

    // The mass-send flag and the receivers are set before init(), so the screen is built as a mass
    // send from the start. The identifiers double as names, which keeps both lists the same
    // length.
    std::shared_ptr<Chat> openMassSend(std::vector<std::string> receivers) {
        auto chat = std::make_shared<Chat>();
        chat->isGroupMessages = true;
        chat->userIds = std::move(receivers);
        chat->userNames = chat->userIds;
        chat->init();
        push(chat);
        return chat;
    }
    // A null message and a message without a file name both give an empty string.
    static std::string fileOf(const MsgRef& m) { return m ? m->fileName().value_or("") : std::string(); }

    // The picker presented last; null until a test calls pickPhoto().
    std::shared_ptr<platform::MultiPhotoPicker> shownPicker;
};

// Pictures come first and videos after them, each group in the order picked. Picks 0, 1, 3, 4, 5,
// 7 and 8 become messages 0 to 6; picks 2 and 6, the videos, become messages 7 and 8.
TEST_F(ChatPicksTest, NinePicksWithTwoVideosAndAGifGiveSixJpegsAGifAndTwoVideosInOrder) {
    // Signed in: the send checks start no login of their own.
    ASSERT_TRUE(loginAndWait());
    auto chat = openChat(friendRow());
    // Picked in this order: two photos, a video, the GIF, two photos, a video, two photos.
    const std::vector<std::string> picks = {libraryPhoto(40, 30), libraryPhoto(41, 30), libraryVideo("v1"),
                                            libraryGif(),         libraryPhoto(42, 30), libraryPhoto(43, 30),
                                            libraryVideo("v2"),   libraryPhoto(44, 30), libraryPhoto(45, 30)};
    chat->pickPhoto();
    ASSERT_TRUE(shownPicker);
    EXPECT_EQ(shownPicker->options().maxCount, 9);
    EXPECT_TRUE(shownPicker->options().allowsVideo);
    ASSERT_TRUE(shownPicker->choose(picks));
    // The wait ends as soon as nine messages are there. Settling before the exact count gives a
    // surplus tenth the chance to appear.
    ASSERT_TRUE(runUntil([&] { return chat->array.size() >= 9; }));
    settle();
    ASSERT_EQ(chat->array.size(), 9u);

    // Each photo has its own width, so a swapped pair would show. The GIF at index 2 is expected
    // to carry 0, although it is one pixel wide.
    const std::vector<int> widths = {40, 41, 0, 42, 43, 44, 45};
    for (size_t i = 0; i < widths.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& m = chat->array[i];
        EXPECT_EQ(m->type, Msg::kTypeImage);
        EXPECT_EQ(m->location_x, widths[i]);
        const auto bytes = platform::FileSystem::readFile(fileOf(m)).value_or("");
        // The GIF must arrive byte for byte, while the photos, saved as PNG, must have become JPEG
        // in both extension and leading bytes.
        if (i == 2) {
            EXPECT_EQ(fileOf(m).substr(fileOf(m).size() - 4), ".gif");
            EXPECT_EQ(bytes, kPicksGif);
        } else {
            EXPECT_EQ(fileOf(m).substr(fileOf(m).size() - 4), ".jpg");
            EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF", 3)) << "a JPEG file";
        }
    }
    for (size_t i = 7; i < 9; ++i) {
        SCOPED_TRACE(i);
        const auto& m = chat->array[i];
        EXPECT_EQ(m->type, Msg::kTypeVideo);
        EXPECT_EQ(fileOf(m).substr(fileOf(m).size() - 4), ".mp4");
        // Message 7 belongs to pick 2 and message 8 to pick 6, the two videos in the list above.
        const auto asset = platform::PhotoLibrary::asset(picks[i == 7 ? 2 : 6]);
        ASSERT_TRUE(asset);
        EXPECT_NE(fileOf(m), asset->path) << "a new file";
        // An MPEG-4 copy of the clip's streams.
        auto copy = platform::MediaDecoder::open(fileOf(m));
        auto source = platform::MediaDecoder::open(asset->path);
        ASSERT_TRUE(copy && source);
        EXPECT_TRUE(copy->info().hasVideo);
        EXPECT_NEAR(copy->info().duration, source->info().duration, 0.01);
    }
}

// One receiver's failed upload must leave the other messages with their own receivers, both on the
// screen and in the stored chats.
TEST_F(ChatPicksTest, AMassSendGivesEachReceiverItsOwnFileAndAFailedUploadShiftsNoReceiver) {
    ASSERT_TRUE(loginAndWait());
    startUploads(true);
    // The fallback refuses the first file it gets and stores the others.
    fallbackFailingUpload(1, "");
    auto chat = openMassSend({"10061", "10062", "10063"});
    const std::string photo = libraryPhoto(20, 10);
    chat->pickPhoto();
    ASSERT_TRUE(shownPicker && shownPicker->choose({photo}));
    ASSERT_TRUE(runUntil([&] { return chat->array.size() >= 3; }));
    // A set drops duplicates, so three entries mean that no two receivers share a path.
    std::set<std::string> files;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chat->array[i]->toUserId, chat->userIds[i]);
        files.insert(fileOf(chat->array[i]));
    }
    EXPECT_EQ(files.size(), 3u) << "a file per receiver";
    // The messages appear before the uploads end, so the completion tip must not be up yet. It
    // comes later, once for the whole send, even though one upload fails.
    EXPECT_TRUE(tips().empty());
    ASSERT_TRUE(runUntil([&] { return !tips().empty(); }));
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZP_SendComplete")});
    int failed = 0;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(chat->userIds[i]);
        const auto& m = chat->array[i];
        auto row = storedRow(chat->userIds[i], idOf(m));
        ASSERT_TRUE(row) << "stored in its own receiver's chat";
        EXPECT_EQ(row->toUserId, chat->userIds[i]);
        // Failures are counted instead of tied to a receiver, so the test does not depend on whose
        // upload reaches the fallback first. A message that went through holds an address starting
        // with the file host.
        if (m->isSend == -2) ++failed;
        else EXPECT_EQ(m->content.value_or("").rfind("http://files.test/", 0), 0u);
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(chat->groupMessagesIndex, 0);
}

TEST_F(ChatPicksTest, ACameraVideoInAMassSendGoesToEachReceiverAndOnceToTheAlbum) {
    auto chat = openMassSend({"10061", "10062", "10063"});
    // The chat's camera takes photos and videos both.
    chat->onCamera();
    // The camera is presented by the outermost controller and not by the chat itself, so the
    // parents are climbed first.
    platform::ViewControllerRef root = chat;
    while (root->parentViewController()) root = root->parentViewController();
    auto opened = std::dynamic_pointer_cast<QV_ZPCamera_QVVC>(root->presentedViewController());
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->isPhoto);
    EXPECT_FALSE(opened->isVideo);
    EXPECT_EQ(opened->cameraDelegate.lock(), std::dynamic_pointer_cast<QV_ZPCamera_QVVCDelegate>(chat));
    opened->dismissViewController(false);
    settle();

    // From here the delegate method is called directly with a fresh camera object, so no recording
    // has to be made on the screen.
    auto camera = std::make_shared<QV_ZPCamera_QVVC>();
    // A recording whose file is gone sends nothing.
    chat->cameraVCDidFinishWithVideoPath(*camera, scratch("gone.mp4"), 2);
    EXPECT_TRUE(chat->array.empty());

    const std::string recorded = scratch("recorded.mp4");
    ASSERT_TRUE(mediatest::writeVideoClip(recorded, {}));
    chat->cameraVCDidFinishWithVideoPath(*camera, recorded, 2);
    ASSERT_EQ(chat->array.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chat->array[i]->type, Msg::kTypeVideo);
        EXPECT_EQ(chat->array[i]->toUserId, chat->userIds[i]);
        // Unlike the picked photo above, which is copied per receiver, the three video messages
        // name the same recorded file.
        EXPECT_EQ(fileOf(chat->array[i]), recorded);
    }
    // The album save finishes later than the messages. Waiting for the first video and then
    // settling lets a second or third save show up before the count must be exactly one.
    ASSERT_TRUE(runUntil([&] { return !platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos).empty(); }));
    settle();
    EXPECT_EQ(platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos).size(), 1u);
}

TEST_F(ChatPicksTest, AShakeInAGroupOnlyTipsAndAMassShakeReachesEveryReceiverOnce) {
    ASSERT_TRUE(loginAndWait());
    auto room = friendRow(kRoomJid, "Team");
    auto group = openGroupChat(room);
    // The room is joined and marked connected, so the tip below comes from the chat being a group
    // and not from a lost connection.
    group->chatRoom = ZPXMPP::sharedInstance().roomPool().joinRoom(kRoomJid, "Team", false);
    group->chatRoom->isConnected = true;
    group->QV_onShake();
    EXPECT_EQ(tips(), std::vector<std::string>{localized("ZPChatPicks_GroupNotSupported")});
    EXPECT_TRUE(group->array.empty());
    EXPECT_FALSE(Msg::sharedInstance()->fetchAllMessageListWithUser(kRoomJid));
    group->actionQuit();
    settle();

    auto chat = openMassSend({"10061", "10062", "10063"});
    // Cleared so that the comparison below covers the shake's own toast alone: one for three
    // receivers.
    shell.toasts.clear();
    chat->QV_onShake();
    for (const auto& receiver : chat->userIds) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(receiver);
        ASSERT_TRUE(list) << receiver;
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front()->type, Msg::kTypeShake);
    }
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_SendComplete")});
    EXPECT_EQ(chat->groupMessagesIndex, 0);
    // The shakes are stored in the receivers' chats, yet the mass-send screen itself lists none.
    EXPECT_TRUE(chat->array.empty());
}

TEST_F(ChatPicksTest, AFavouriteFileIsCopiedByTheServerFirstAndFavouritePicturesAreNot) {
    auto chat = openOnline();
    startUploads(false);
    server().config->apiUrl = dev->configUrl();
    server().config->fileValidTime = "7";
    // A file the server stores, as a favourite names it.
    const std::string stored = "files/0123456789abcdef/notes.txt";
    // The same relative path serves twice: under the uploads folder on disk and behind the
    // server's base address in the favourite.
    ASSERT_TRUE(platform::FileSystem::createDirectories(devFolder + "/uploads/files/0123456789abcdef"));
    ASSERT_TRUE(platform::FileSystem::writeAtomically(devFolder + "/uploads/" + stored, "my notes"));
    auto favourite = std::make_shared<WeiboData>();
    favourite->type = WeiboData::kTypeFile;
    favourite->files = {picksMedia(dev->baseUrl() + stored, 0, "notes.txt")};

    chat->onCollection();
    auto list = std::dynamic_pointer_cast<QV_Collect_QVViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isSend);
    // The list's own reply is not waited for: the favourite is given, tapped
    // and confirmed at once.
    list->qv_listArray = {favourite};
    // Selecting a row only raises the alert. The favourite goes to the chat once the confirm
    // button is tapped, and the list then leaves the screen.
    list->didSelectRow(*list->qv_listTable, platform::IndexPath(0, 0));
    ASSERT_TRUE(list->qv_sendAlert);
    EXPECT_EQ(list->qv_sendAlert->tag, QV_Collect_QVViewController::kSendAlertTag);
    list->qv_sendAlert->tap(QV_Collect_QVViewController::kSendConfirmIndex);
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
    // The message is added after the server has answered with the copy's address, so it has to be
    // waited for.
    ASSERT_TRUE(runUntil([&] { return chat->array.size() == 1; }));
    const auto m = chat->array.back();
    EXPECT_EQ(m->type, Msg::kTypeFile);
    EXPECT_EQ(m->fileName(), "notes.txt");
    const std::string copy = m->content.value_or("");
    // The copy lies on the same server under files/, but its address must differ from the
    // favourite's. The stanza sent must carry the copy's address too.
    EXPECT_EQ(copy.rfind(dev->baseUrl() + "files/", 0), 0u) << copy;
    EXPECT_NE(copy, dev->baseUrl() + stored);
    ASSERT_TRUE(waitForStanzas(idOf(m), 1));
    EXPECT_EQ(bodyOf(stanzasWithId(idOf(m))[0])->content, copy);

    // A voice and a video favourite are copied too, and keep their kind.
    const std::string voiceStored = "files/0123456789abcdef/memo.amr";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(devFolder + "/uploads/" + voiceStored, "#!AMR\n"));
    auto voice = std::make_shared<WeiboData>();
    voice->type = WeiboData::kTypeVoice;
    voice->audios = {picksMedia(dev->baseUrl() + voiceStored, 7)};
    // Later favourites are handed straight to the delegate method, skipping the list and its
    // alert.
    chat->collectVC(*list, voice);
    ASSERT_TRUE(runUntil([&] { return chat->array.size() == 2; }));
    EXPECT_EQ(chat->array[1]->type, Msg::kTypeVoice);
    EXPECT_EQ(chat->array[1]->timeLen, 7);
    EXPECT_NE(chat->array[1]->content, dev->baseUrl() + voiceStored);
    auto video = std::make_shared<WeiboData>();
    video->type = WeiboData::kTypeVideo;
    // The voice file is reused here: the message's kind follows the favourite's type, not the
    // file's extension.
    video->videos = {picksMedia(dev->baseUrl() + voiceStored)};
    chat->collectVC(*list, video);
    ASSERT_TRUE(runUntil([&] { return chat->array.size() == 3; }));
    EXPECT_EQ(chat->array[2]->type, Msg::kTypeVideo);
    // The file name of the video message stays the favourite's original address.
    EXPECT_EQ(chat->array[2]->fileName(), dev->baseUrl() + voiceStored);
    EXPECT_EQ(http.requestsTo("/upload/copyFile").size(), 0u) << "the copies are the server's";

    // Four pictures go out as they are stored: no copy.
    auto pictures = std::make_shared<WeiboData>();
    pictures->type = WeiboData::kTypeImages;
    for (int i = 0; i < 4; ++i) pictures->larges.push_back(picksMedia("http://files.test/p" + std::to_string(i) + ".jpg"));
    chat->collectVC(*list, pictures);
    // Three copied favourites plus four pictures make seven. There is no wait, because pictures
    // need no answer from the server; picture i sits at index 3 + i.
    ASSERT_EQ(chat->array.size(), 7u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chat->array[3 + i]->type, Msg::kTypeImage);
        EXPECT_EQ(chat->array[3 + i]->content, "http://files.test/p" + std::to_string(i) + ".jpg");
    }
}

TEST_F(ChatPicksTest, AContactBecomesItsNameANewlineAndItsNumberAfterTheSendChecks) {
    ASSERT_TRUE(loginAndWait());
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::library()));
    // One contact per line, tab-separated: the number, then two name parts that the message joins
    // with a space, as in "Han Meimei".
    ASSERT_TRUE(platform::FileSystem::writeAtomically(platform::PhoneContacts::filePath(),
                                                      "13800000001\tLi\tLei\n13800000002\tHan\tMeimei\n"));
    // A partner who blocked me: the picker does not open.
    auto blocked = friendRow("10101", "Eve");
    auto refused = openChat(blocked);
    refused->isBeenBlack = 1;
    refused->onAddressBook();
    EXPECT_EQ(navigation->topViewController(), refused);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("TO_BLACKLIST")});
    refused->actionQuit();
    settle();

    auto chat = openChat(friendRow());
    chat->onAddressBook();
    settle();
    auto picker = std::dynamic_pointer_cast<QV_ZPSelectAddressBook_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    // The names are sorted off the main loop.
    ASSERT_TRUE(runUntil([&] { return picker->isGrouped(); }));
    settle();
    // Two sections, H and L, one contact each.
    ASSERT_EQ(picker->indexArray, (std::vector<std::string>{"H", "L"}));
    shell.toasts.clear();
    // Confirming with nothing selected only shows a toast. The picker stays open, and the same one
    // is used for the real choice below.
    picker->QV_select_QVBtnAction();
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_PleaseSelectContactPerson")});
    // The first row of section H is Han, the second contact in the file, so the sorted order
    // counts and not the file's.
    ASSERT_TRUE(driver->tap(picker->tableView->cellForRowAtIndexPath({0, 0})));
    ASSERT_TRUE(picker->selectBtn && driver->tap(*picker->selectBtn));
    settle();
    // The expected number goes through the address book's own normalization with the current area
    // code, so the test does not fix a prefix.
    const std::string number = ZPAddressBook::normalizedNumber("13800000002", ZPAddressBook::myAreaCode());
    EXPECT_EQ(navigation->topViewController(), chat);
    ASSERT_EQ(chat->array.size(), 1u);
    EXPECT_EQ(chat->array[0]->type, Msg::kTypeText);
    EXPECT_EQ(chat->array[0]->content, "Han Meimei\n" + number);
    EXPECT_EQ(storedRow(kFriend, idOf(chat->array[0]))->content, "Han Meimei\n" + number);
}

} // namespace
