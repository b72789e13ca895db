// The chat screen's location, business-card and file messages: a place's
// map picture uploaded to the development server and the location sent to
// a raw peer over Prosody, uploads that go to their own messages whatever
// the location's picture does, and the room switches and size limit that
// refuse cards and files.

#include "ZPChatUploadTestSupport.h"

#include "Geocoder.h"
#include "Image.h"
#include "LocationService.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMyFile.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "groups/GroupsTestSupport.h"
#include "ZPChatSendPipeline.h"
#include "ZPLocationVC.h"
#include "ZPMapData.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Drives a chat screen through places, cards and files, then checks the result in up to three
// spots: the in-memory message list, the stored rows and the stanzas that reach the peer. A chosen
// place first has its picture uploaded, and its message joins the list only once that upload has
// given an address. Cards and files start from the picker screens the chat opens, or from the file
// handler called directly. Tests that look at stanzas begin with openOnline, while the others need
// only a login. Most steps finish asynchronously, so the tests wait on a condition before they
// read results.
class ChatLocationTest : public ChatUploadTest {
protected:
    // A place with a map picture in the user's temporary folder.
    ZPMapData place(const std::string& picture = "map.jpg") {
        ZPMapData m;
        m.latitude = "22.543096";
        m.longitude = "114.057865";
        m.title = "Civic Centre";
        m.subtitle = "Futian, Shenzhen";
        // imageUrl holds a local file path at this stage; the sent message carries the uploaded
        // address instead.
        m.imageUrl = chatFile(picture, std::string("\xFF\xD8\xFF", 3) + "map picture");
        return m;
    }
    // A group chat of mine whose room is joined.
    std::shared_ptr<Chat> openJoinedGroup(bool allowCards, bool allowFiles) {
        // The switches are set on the row before the chat is opened from it, so the chat starts
        // out with them.
        auto row = friendRow(kRoomJid, "Team");
        row->allowSendCard = allowCards ? 1 : 0;
        row->allowUploadFile = allowFiles ? 1 : 0;
        auto chat = openGroupChat(row);
        // The room object is filled in by hand and marked connected, so no real join has to happen
        // before sending.
        chat->chatRoom = std::make_shared<QV_ZPRoomObject>();
        chat->chatRoom->roomJid = kRoomJid;
        chat->chatRoom->isConnected = true;
        return chat;
    }
};

TEST_F(ChatLocationTest, APlaceIsUploadedWithItsPictureAndThePeerGetsItsPositionTimedOnce) {
    auto chat = openOnline();
    startUploads(false);
    // The server's clock is 90 s ahead.
    const double typedAt = serverClockAhead(90);

    // No position known yet: the default place. The device is there too,
    // and the geocoder does not answer: the centre goes with the address.
    server().latitude = 0;
    server().longitude = 0;
    server().address = "Futian, Shenzhen";
    // These coordinates differ from those in place(), so the checks below can only pass with the
    // device's position. The shared server object must hold them as soon as onLocation returns,
    // since nothing waits in between.
    platform::LocationService::configure(
        {true, platform::LocationAuthorizationStatus::AuthorizedWhenInUse, platform::LocationCoordinate{22.6, 114.04}});
    // A loopback port where no geocoder is expected to answer, which leaves the address set above
    // as the only source for the subtitle.
    platform::Geocoder::setServiceUrl("http://127.0.0.1:1");
    chat->onLocation();
    auto map = std::dynamic_pointer_cast<ZPLocationVC>(navigation->topViewController());
    ASSERT_TRUE(map);
    EXPECT_DOUBLE_EQ(server().latitude, 22.6);
    EXPECT_DOUBLE_EQ(server().longitude, 114.04);
    ASSERT_TRUE(map->sendButton);
    // The button starts hidden or may do so; tapping or sampling it before it shows would test
    // nothing.
    ASSERT_TRUE(runUntil([&] { return !map->sendButton->isHidden(); }));
    settle();
    // The send button's green title where it stands.
    const platform::Rect button = map->sendButton->frameInWindow();
    const PixelProbe probe(window->snapshot());
    bool green = false;
    // Walks along the button's middle line one point at a time and stops at the first green hit.
    // Glyph strokes are thin and blended at their edges, so one fixed sample could fall between
    // letters, hence also the wide tolerance.
    for (double x = button.x(); x < button.maxX() && !green; x += 1)
        green = PixelProbe::near(probe.at({x, button.midY()}), platform::Color::fromRgb(0x00FF00), 0.35);
    EXPECT_TRUE(green);
    ASSERT_TRUE(driver->tap(*map->sendButton));
    settle();
    // Both services are configured through static calls, so their settings would otherwise carry
    // over into later tests in the same process.
    platform::Geocoder::resetForTesting();
    platform::LocationService::resetForTesting();
    EXPECT_EQ(navigation->topViewController(), chat);
    ASSERT_TRUE(chat->mapData);
    // The numeric position has become text with six decimals, so 22.6 reads "22.600000".
    EXPECT_EQ(chat->mapData->latitude, "22.600000");
    EXPECT_EQ(chat->mapData->subtitle, "Futian, Shenzhen");
    // The map's snapshot: a screen's width by width / 2.2, the red pin in
    // the middle.
    auto picture = platform::Image::fromFile(chat->mapData->imageUrl);
    ASSERT_TRUE(picture);
    // The size follows from the window's width: 375 / 2.2 is 170.45, cut to 170 whole pixels.
    EXPECT_EQ(picture->pixelWidth(), 375);
    EXPECT_EQ(picture->pixelHeight(), 170);
    // Column 187 is the exact middle of 375, with 187 columns on either side.
    const platform::Color pin = picture->pixel(187, 24);
    EXPECT_GT(pin.red, 0.75);
    EXPECT_LT(pin.green, 0.45);

    // The message shows up only after the picture is uploaded, so its arrival also marks the end
    // of the upload.
    ASSERT_TRUE(runUntil([&] { return chat->array.size() == 1; }));
    const auto m = chat->array.back();
    EXPECT_EQ(m->type, Msg::kTypeLocation);
    ASSERT_TRUE(waitForStanzas(idOf(m), 1));
    const auto body = bodyOf(stanzasWithId(idOf(m))[0]);
    EXPECT_EQ(body->type, Msg::kTypeLocation);
    EXPECT_DOUBLE_EQ(*body->location_x, 22.6);
    EXPECT_DOUBLE_EQ(*body->location_y, 114.04);
    const std::string url = body->content.value_or("");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // the address must belong to the development server.
    EXPECT_EQ(url.rfind(dev->baseUrl(), 0), 0u) << url;
    EXPECT_EQ(body->fileName(), url);
    EXPECT_EQ(body->fromUserName, "Me");
    // Typed at 1000 on the local clock, the message must carry about 1090, give or take 2 s.
    // Applying the server's lead twice would give 1180 and fail.
    EXPECT_NEAR(*body->timeSend, typedAt + 90, 2);
    auto row = storedRow(kFriend, idOf(m));
    ASSERT_TRUE(row);
    // Exact equality, unlike the tolerance above: the stored row, the sent body and the listed
    // message must share one time, not each take a fresh reading.
    EXPECT_DOUBLE_EQ(*row->timeSend, *body->timeSend);
    EXPECT_DOUBLE_EQ(*m->timeSend, *body->timeSend);
    EXPECT_EQ(row->content, url);
}

TEST_F(ChatLocationTest, UploadsGoToTheirOwnMessagesWhilePictureIsPendingAndAfterItFailed) {
    auto chat = openOnline();
    startUploads(false);
    auto& pipeline = chat->sendPipeline();

    // The picture's upload is held; an audio file is sent meanwhile.
    signer->hold = true;
    chat->onSelLocation(place());
    ASSERT_TRUE(runUntil([&] { return !signer->held.empty(); }));
    // Holding must end before the audio is sent, or its upload would wait too. The completions
    // already held stay pending until they are called below.
    signer->hold = false;
    pipeline.sendMedia(chatFile("memo.amr", "#!AMR\nvoice"), false);
    auto audio = chat->array.back();
    ASSERT_TRUE(waitForStanzas(idOf(audio), 1));
    EXPECT_EQ(bodyOf(stanzasWithId(idOf(audio))[0])->type, Msg::kTypeAudio);
    EXPECT_NE(audio->content.value_or("").find("memo.amr"), std::string::npos);
    EXPECT_EQ(chat->array.size(), 1u) << "no location yet";

    platform::CosSignature signature;
    signature.authorization = "q-sign-algorithm=sha1&q-ak=local";
    // Answering the held requests with a signature and no error lets the picture's upload carry on
    // from where it stopped.
    for (auto& done : signer->held) done(signature, std::nullopt);
    ASSERT_TRUE(runUntil([&] { return chat->array.size() == 2; }));
    // The place was chosen first but comes last, because messages are listed when they are ready
    // and not when the place was picked.
    auto location = chat->array.back();
    EXPECT_EQ(location->type, Msg::kTypeLocation);
    EXPECT_NE(location->content.value_or("").find("map.jpg"), std::string::npos);
    ASSERT_TRUE(waitForStanzas(idOf(location), 1));
    // The audio is looked at again after the location is done: the late upload must neither change
    // its type nor cause it to be sent a second time.
    EXPECT_EQ(audio->type, Msg::kTypeAudio);
    EXPECT_EQ(stanzasWithId(idOf(audio)).size(), 1u);

    // A picture that cannot be uploaded sends nothing and leaves nothing behind.
    ZPMapData gone = place("gone.jpg");
    // The file is deleted after the place is built, so the chat gets a well-formed path with
    // nothing behind it.
    std::remove(gone.imageUrl.c_str());
    chat->onSelLocation(gone);
    settle();
    EXPECT_EQ(chat->array.size(), 2u);
    // An ordinary image right after the failure shows that no leftover location state turns the
    // next upload into a location message.
    pipeline.sendImage(chatFile("after.jpg"), 8, 8);
    auto image = chat->array.back();
    ASSERT_TRUE(waitForStanzas(idOf(image), 1));
    EXPECT_EQ(bodyOf(stanzasWithId(idOf(image))[0])->type, Msg::kTypeImage);
    EXPECT_NE(image->content.value_or("").find("after.jpg"), std::string::npos);
    // Gives a late location the chance to appear before the final count of audio, location and
    // image.
    settle();
    EXPECT_EQ(chat->array.size(), 3u);
}

TEST_F(ChatLocationTest, AMassSentPlaceWhosePictureFailsForOneReceiverStillReachesTheOthers) {
    ASSERT_TRUE(loginAndWait());
    startUploads(true);
    // The fallback refuses the second picture.
    auto seen = fallbackFailingUpload(2, "map");
    // The mass-send flag and the receivers are set before init, so the screen is built as a mass
    // send from the start.
    auto chat = std::make_shared<Chat>();
    chat->isGroupMessages = true;
    chat->userIds = {"10061", "10062", "10063"};
    chat->init();
    push(chat);
    chat->onSelLocation(place());
    // The toast comes at the end of the whole run, so it serves as the signal that every receiver
    // has been dealt with.
    ASSERT_TRUE(runUntil([&] { return !shell.toasts.empty(); }));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_SendComplete")});
    // Three uploads for three receivers: each gets its own, and the refused one is not tried
    // again.
    EXPECT_EQ(seen->load(), 3);
    // The number in the address is the upload's turn, so map1 and map3 prove that receivers are
    // served in order and that the second one's failure shifts nobody to another's picture.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"10061", "http://files.test/map1.jpg"}, {"10062", ""}, {"10063", "http://files.test/map3.jpg"}};
    for (const auto& [receiver, url] : expected) {
        SCOPED_TRACE(receiver);
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(receiver);
        if (url.empty()) {
            EXPECT_FALSE(list);
            continue;
        }
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front()->type, Msg::kTypeLocation);
        EXPECT_EQ(list->front()->content, url);
        EXPECT_EQ(list->front()->toUserId, receiver);
    }
    // The position in the receiver list is back at the start, ready for another mass send.
    EXPECT_EQ(chat->groupMessagesIndex, 0);
}

TEST_F(ChatLocationTest, InAGroupThePlaceGoesToTheRoomUnderMyNicknameThere) {
    ASSERT_TRUE(loginAndWait());
    startUploads(false);
    auto chat = openJoinedGroup(true, true);
    // This nickname must win over "Me", the name a one-to-one chat sends.
    chat->userNickName = "Captain";
    chat->onSelLocation(place());
    ASSERT_TRUE(runUntil([&] { return chat->array.size() == 1; }));
    const auto m = chat->array.back();
    EXPECT_EQ(m->type, Msg::kTypeLocation);
    EXPECT_TRUE(m->isGroup);
    EXPECT_EQ(m->toUserId, kRoomJid);
    EXPECT_EQ(m->fromUserName, "Captain");
    // The object id carries the place's subtitle, not its title "Civic Centre".
    EXPECT_EQ(m->objectId, "Futian, Shenzhen");
    EXPECT_DOUBLE_EQ(*m->location_x, 22.543096);
    EXPECT_DOUBLE_EQ(*m->location_y, 114.057865);
    // Group messages are stored under the room's id, so the lookup uses that and not a friend's
    // id.
    auto row = storedRow(kRoomJid, idOf(m));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->content, m->content);
    EXPECT_EQ(row->isReadDel, 0);
    chat->actionQuit();
    settle();
}

TEST_F(ChatLocationTest, CardsAndFilesAreRefusedByTheRoomsSwitchesUnlessTheUserIsAnAdmin) {
    ASSERT_TRUE(loginAndWait());
    struct Case {
        const char* what;
        bool allowed;
        bool admin;
        bool opens;
    } cases[] = {
        {"a member, switched off", false, false, false},
        {"a member, switched on", true, false, true},
        {"an admin, switched off", false, true, true},
    };
    // The picker is expected to open when the switch is on or the user is an admin; only a member
    // with the switch off is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both switches take the same value, so each case expects the same outcome for cards and
        // files, with only the refusal text differing.
        auto chat = openJoinedGroup(c.allowed, c.allowed);
        chat->isAdmin = c.admin;

        // Toasts pile up across steps and cases, so they are cleared before each action to compare
        // just its own.
        shell.toasts.clear();
        chat->onCard();
        // The cast gives null when the chat is still on top, which is how a refusal shows here.
        auto cards = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
        EXPECT_EQ(cards != nullptr, c.opens);
        EXPECT_EQ(shell.toasts,
                  c.opens ? std::vector<std::string>{} : std::vector<std::string>{localized("ZP_GroupDisableSendCard")});
        if (cards) {
            EXPECT_TRUE(cards->isShowMySelf);
            EXPECT_FALSE(cards->isNewRoom);
            // The picker has to close before onFile, so that the next look at the top screen
            // starts from the chat.
            cards->actionQuit();
            settle();
        }

        shell.toasts.clear();
        chat->onFile();
        auto files = std::dynamic_pointer_cast<QV_ZPMyFile>(navigation->topViewController());
        EXPECT_EQ(files != nullptr, c.opens);
        EXPECT_EQ(shell.toasts,
                  c.opens ? std::vector<std::string>{} : std::vector<std::string>{localized("ZP_NotUploadSharedFiles")});
        if (files) {
            files->actionQuit();
            settle();
        }
        chat->actionQuit();
        settle();
    }
}

TEST_F(ChatLocationTest, ChosenCardsAndAFileOfExactlyTheLimitAreSentAndOneByteMoreIsRefused) {
    // Signed in: the send checks start no login of their own.
    ASSERT_TRUE(loginAndWait());
    auto chat = openChat(friendRow());
    friendRow("200071", "Bo");
    friendRow("200072", "Cy");
    // The limit counts units of 1048576 bytes, so 40 allows 41943040 bytes and refuses 41943041.
    server().config->uploadMaxSize = 40;

    chat->onCard();
    auto cards = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(cards);
    // The picker groups its rows asynchronously; reading or tapping them earlier could find an
    // incomplete list.
    ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*cards); }));
    const auto ids = pickerRowIds(*cards);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_NE(std::find(ids.begin(), ids.end(), kMe), ids.end()) << "me among them";
    // Chosen in this order: Cy, then me.
    ASSERT_TRUE(tapPickerRow(*cards, "200072"));
    ASSERT_TRUE(tapPickerRow(*cards, kMe));
    cards->onAdd();
    settle();
    ASSERT_EQ(chat->array.size(), 2u);
    EXPECT_EQ(chat->array[0]->type, Msg::kTypeCard);
    EXPECT_EQ(chat->array[0]->objectId, "200072");
    EXPECT_EQ(chat->array[0]->content, "Cy");
    EXPECT_EQ(chat->array[1]->objectId, kMe);

    const std::string atLimit = chatFile("exact.bin", "");
    const std::string overLimit = chatFile("over.bin", "");
    // Growing an empty file with truncate sets its size without writing 40 MB of content, which is
    // enough for a check on length.
    ASSERT_EQ(truncate(atLimit.c_str(), 40LL * 1048576), 0);
    ASSERT_EQ(truncate(overLimit.c_str(), 40LL * 1048576 + 1), 0);
    shell.toasts.clear();
    chat->onSelFile(overLimit);
    EXPECT_EQ(chat->array.size(), 2u);
    std::string refusal = localized("ZPChatSend_FileTooLarge");
    // The expected text is built from the localized pattern. If the pattern lost its "%d", find
    // would return npos and replace would throw, failing the test.
    refusal.replace(refusal.find("%d"), 2, "40");
    EXPECT_EQ(shell.toasts, std::vector<std::string>{refusal});
    // Sent after the refusal, so it also shows that a refused file does not block the next one.
    chat->onSelFile(atLimit);
    ASSERT_EQ(chat->array.size(), 3u);
    const auto file = chat->array.back();
    EXPECT_EQ(file->type, Msg::kTypeFile);
    // Read straight after the send, the message still names the local path and is marked as not
    // uploaded, yet its row is already stored.
    EXPECT_EQ(file->content, atLimit);
    EXPECT_EQ(file->fileName(), atLimit);
    EXPECT_EQ(file->isUpload, 0);
    EXPECT_TRUE(storedRow(kFriend, idOf(file)));
    chat->actionQuit();
}

// Cards chosen one search after another, both at the top of their
// results: the partner gets the cards of exactly those two, in the order
// chosen, whatever the list shows when the picker is confirmed.
TEST_F(ChatLocationTest, CardsChosenFromSearchesNameThePeopleChosen) {
    auto chat = openOnline();
    friendRow("200071", "Bo");
    friendRow("200072", "Cy");
    chat->onCard();
    auto cards = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(cards);
    ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*cards); }));
    for (const char* name : {"Cy", "Bo"}) {
        SCOPED_TRACE(name);
        cards->seekTextField->setText(name);
        // The change handler is called by hand after setting the text, so that the list is
        // filtered for the new name.
        cards->textFieldDidChange(*cards->seekTextField);
        ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*cards); }));
        const auto found = pickerRowIds(*cards);
        // With a single result, both people are picked from the same first row. A picker that
        // remembered row positions instead of people would mix them up.
        ASSERT_EQ(found.size(), 1u);
        ASSERT_TRUE(tapPickerRow(*cards, found[0]));
        // Emptying the search brings back the full list, so the choice just made has to survive
        // the rows being rebuilt.
        cards->seekTextField->setText("");
        cards->textFieldDidChange(*cards->seekTextField);
        ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*cards); }));
    }
    cards->onAdd();
    settle();
    ASSERT_EQ(chat->array.size(), 2u);
    // Cy comes first because he was chosen first, although Bo was stored before him.
    const std::vector<std::pair<std::string, std::string>> chosen = {{"200072", "Cy"}, {"200071", "Bo"}};
    for (size_t i = 0; i < chosen.size(); ++i) {
        SCOPED_TRACE(chosen[i].second);
        const auto card = chat->array[i];
        EXPECT_EQ(card->type, Msg::kTypeCard);
        EXPECT_EQ(card->objectId, chosen[i].first);
        EXPECT_EQ(card->content, chosen[i].second);
        std::vector<platform::XmlElement> got;
        // The condition stores each lookup in got, so the stanzas that ended the wait are still
        // there for the checks below.
        ASSERT_TRUE(runUntil([&] { return !(got = stanzasWithId(idOf(card))).empty(); }));
        const auto body = bodyOf(got[0]);
        EXPECT_EQ(body->type, Msg::kTypeCard);
        EXPECT_EQ(body->objectId, chosen[i].first);
        EXPECT_EQ(body->content, chosen[i].second);
    }
}

} // namespace
