// The chat screen's sending: texts over a real XMPP session on Prosody to a
// raw peer client, images and media files through the uploader to the
// development server in this process (its object store can be made to
// refuse every object, its own upload service is the fallback), the send
// time corrected once by the server's clock, mass sends, and uploads that
// are cancelled when the chat closes.

#include "ZPChatUploadTestSupport.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "CosServices.h"
#include "Database.h"
#include "Md5.h"
#include "DevServer.h"
#include "FileSystem.h"
#include "OBSHanderTool.h"
#include "XMPPMessage+XEP_0184.h"
#include "NotificationCenter.h"
#include "QV_ZPRoomObject.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "ZPEmoticonNotifications.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace {

// Drives the send pipeline of an open chat and compares a message in up to three places: the
// object in chat->array, its stored row, and the stanzas the raw peer received under its id. The
// state followed is isSend: 0 while sending, 1 after the peer's receipt, -2 once failed. A file's
// message is listed first and its stanza waits for the upload, which is tracked by the message id.
// File tests therefore call startUploads before sending, with true when the store is to refuse the
// object.
class ZPChatSendPipelineTest : public ChatUploadTest {
protected:
    using Outcome = ZPChatSendPipeline::TextOutcome;
    // Seconds the manual clock moves to bring on one resend, and after the last resend the
    // failure.
    static constexpr double kWait = 20;
};

TEST_F(ZPChatSendPipelineTest, ATextGoesOutShownAsSendingAndTurnsSentOnThePeersReceipt) {
    auto chat = openOnline();
    EXPECT_EQ(chat->sendPipeline().sendIt("hello"), Outcome::Sent);
    ASSERT_EQ(chat->array.size(), 1u);
    auto m = chat->array.back();
    EXPECT_EQ(m->content, "hello");
    EXPECT_EQ(m->type, Msg::kTypeText);
    EXPECT_EQ(m->isSend, 0);
    // Checked with no wait in between, so the row must already be stored when sendIt returns.
    EXPECT_EQ(storedRow(kFriend, idOf(m))->isSend, 0);

    ASSERT_TRUE(waitForStanzas(idOf(m), 1));
    const auto stanza = stanzasWithId(idOf(m))[0];
    EXPECT_TRUE(hasReceiptRequest(stanza));
    EXPECT_EQ(bodyOf(stanza)->content, "hello");
    EXPECT_EQ(bodyOf(stanza)->toUserId, kFriend);

    // The peer answers only when a test makes it, so the message stays at 0 up to here. The
    // receipt is built from the received stanza, and it must change both the object and the row.
    peer->send(generateReceiptResponse(stanza));
    ASSERT_TRUE(runUntil([&] { return m->isSend == 1; }));
    EXPECT_EQ(storedRow(kFriend, idOf(m))->isSend, 1);
}

TEST_F(ZPChatSendPipelineTest, TheInputsTextGoesOutOnTheSendKeyAndTheInputEmpties) {
    auto chat = openOnline();
    auto input = chat->composer().messageText;
    ASSERT_TRUE(input);
    input->setText("typed here");
    // No wait follows, so the text has to be taken from the input and listed while the
    // notification is being posted.
    platform::post(zpemoticon::kSendInputNotification);
    ASSERT_EQ(chat->array.size(), 1u);
    EXPECT_EQ(chat->array.back()->content, "typed here");
    EXPECT_EQ(input->text(), "");
    ASSERT_TRUE(waitForStanzas(idOf(chat->array.back()), 1));
    // An empty input sends nothing.
    platform::post(zpemoticon::kSendInputNotification);
    EXPECT_EQ(chat->array.size(), 1u);
}

TEST_F(ZPChatSendPipelineTest, WithThePeerSilentTheResendsRunToFailed) {
    auto chat = openOnline();
    ASSERT_EQ(chat->sendPipeline().sendIt("anyone?"), Outcome::Sent);
    auto m = chat->array.back();
    ASSERT_TRUE(waitForStanzas(idOf(m), 1));
    // The first send is stanza 1, so resend 1 makes two and resend 5 makes six. Each one is
    // awaited before the clock moves again, so that every step of 20 seconds answers for exactly
    // one resend.
    for (std::size_t resent = 1; resent <= 5; ++resent) {
        clock->advance(kWait);
        ASSERT_TRUE(waitForStanzas(idOf(m), resent + 1)) << "resend " << resent;
        EXPECT_EQ(m->isSend, 0);
    }
    // The sixth wait finds the resends used up: the count stays at six and the state turns to -2.
    // Settling first gives a seventh stanza the chance to show up.
    clock->advance(kWait);
    settle();
    EXPECT_EQ(stanzasWithId(idOf(m)).size(), 6u);
    EXPECT_EQ(m->isSend, -2);
    EXPECT_EQ(storedRow(kFriend, idOf(m))->isSend, -2);
    // Still listed, drawn failed.
    EXPECT_EQ(shownIds(*chat), std::vector<std::string>{idOf(m)});
}

TEST_F(ZPChatSendPipelineTest, AServerClockAheadCorrectsBodyAndRowOnce) {
    auto chat = openOnline();
    // The server's clock is 90 s ahead, as its reply says.
    const double typedAt = platform::wallNow();
    // currentTime is in milliseconds while wallNow is in seconds, hence the factor 1000. Being 90
    // seconds ahead gives a timeDifference of 90000.
    http.reply("POST", "/getCurrentTime",
               TestReply::json(nlohmann::json{{"resultCode", 1}, {"currentTime", (typedAt + 90) * 1000}}.dump()));
    auto caller = makeCaller();
    server().getCurrentTimeToView(caller);
    ASSERT_TRUE(caller->waitForResults(1));
    ASSERT_NEAR(server().timeDifference, 90000, 1);

    ASSERT_EQ(chat->sendPipeline().sendIt("on time"), Outcome::Sent);
    auto m = chat->array.back();
    ASSERT_TRUE(waitForStanzas(idOf(m), 1));
    // A correction applied twice would read typedAt + 180 and miss the tolerance. The row and the
    // listed message are then compared with this same value, so all three must carry one corrected
    // time.
    const double sent = *bodyOf(stanzasWithId(idOf(m))[0])->timeSend;
    EXPECT_NEAR(sent, typedAt + 90, 0.01);
    EXPECT_DOUBLE_EQ(*storedRow(kFriend, idOf(m))->timeSend, sent);
    EXPECT_DOUBLE_EQ(*m->timeSend, sent);
}

TEST_F(ZPChatSendPipelineTest, AnImageRefusedByTheStoreGoesThroughTheFallbackAndLeavesAnEarlierTextAlone) {
    auto chat = openOnline();
    startUploads(true);
    // If the finished upload were matched to its message by text, "a" would be found inside
    // "a_photo.jpg" and the address would land in this message. The checks at the end rule that
    // out.
    ASSERT_EQ(chat->sendPipeline().sendIt("a"), Outcome::Sent);
    auto text = chat->array.back();
    // The file's name contains the text "a".
    chat->sendPipeline().sendImage(chatFile("a_photo.jpg"), 640, 480);
    ASSERT_EQ(chat->array.size(), 2u);
    auto image = chat->array.back();
    EXPECT_EQ(image->type, Msg::kTypeImage);
    // Until the upload is done the content is the file's name without its extension; the address
    // replaces it afterwards.
    EXPECT_EQ(image->content, "a_photo");
    EXPECT_EQ(image->isSend, 0);

    ASSERT_TRUE(waitForStanzas(idOf(image), 1)) << image->isSend.value_or(9) << " " << image->content.value_or("");
    settle();
    const std::string url = image->content.value_or("");
    EXPECT_NE(url.find("a_photo.jpg"), std::string::npos) << url;
    // rfind with position 0 can match only at the very start, so this asks whether the address
    // begins with the development server's base address.
    EXPECT_EQ(url.rfind(dev->baseUrl(), 0), 0u) << url;
    EXPECT_EQ(storedRow(kFriend, idOf(image))->content, url);
    EXPECT_EQ(stanzasWithId(idOf(image)).size(), 1u);
    EXPECT_EQ(bodyOf(stanzasWithId(idOf(image))[0])->content, url);
    // The text keeps its content and was sent once.
    EXPECT_EQ(text->content, "a");
    EXPECT_EQ(storedRow(kFriend, idOf(text))->content, "a");
    EXPECT_EQ(stanzasWithId(idOf(text)).size(), 1u);
}

TEST_F(ZPChatSendPipelineTest, WhenTheFallbackFailsTooOnlyTheImageFails) {
    auto chat = openOnline();
    startUploads(true);
    // The fallback refuses the file.
    server().config->uploadUrl = http.url("/");
    // The refusal comes as an ordinary JSON reply with resultCode 0, so the pipeline has to read
    // the body to learn that the upload failed.
    http.reply("POST", "/upload/UploadServlet", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    ASSERT_EQ(chat->sendPipeline().sendIt("a"), Outcome::Sent);
    auto text = chat->array.back();
    chat->sendPipeline().sendImage(chatFile("a_photo.jpg"), 640, 480);
    auto image = chat->array.back();
    ASSERT_TRUE(runUntil([&] { return image->isSend == -2; }));
    EXPECT_EQ(storedRow(kFriend, idOf(image))->isSend, -2);
    EXPECT_EQ(image->content, "a_photo");
    // One request means the fallback is tried once and not repeated after its refusal.
    EXPECT_EQ(http.requestsTo("/upload/UploadServlet").size(), 1u);
    settle();
    EXPECT_TRUE(stanzasWithId(idOf(image)).empty());
    EXPECT_EQ(text->content, "a");
    // Only failure is ruled out here; whether the text was confirmed does not matter to this test.
    EXPECT_NE(text->isSend, -2);
    EXPECT_NE(storedRow(kFriend, idOf(text))->isSend, -2);
}

TEST_F(ZPChatSendPipelineTest, AMissingMediaFileFailsItsMessageAtOnce) {
    auto chat = openOnline();
    startUploads(false);
    // Only the path is made up; no file is created there.
    const std::string gone = platform::AppPaths::home() + "/tmp/" + kMe + "/gone.mp4";
    struct Case {
        const char* name;
        std::function<void()> send;
        int type;
    };
    const std::vector<Case> cases = {
        {"video", [&] { chat->sendPipeline().sendMedia(gone, true); }, Msg::kTypeVideo},
        {"audio", [&] { chat->sendPipeline().sendMedia(gone, false); }, Msg::kTypeAudio},
        {"image", [&] { chat->sendPipeline().sendImage(gone, 10, 10); }, Msg::kTypeImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = chat->array.size();
        c.send();
        ASSERT_EQ(chat->array.size(), before + 1);
        auto m = chat->array.back();
        EXPECT_EQ(m->type, c.type);
        // Read straight after the call without settling: the failure is set within the send
        // itself, and no upload is left pending under the id.
        EXPECT_EQ(m->isSend, -2);
        EXPECT_EQ(storedRow(kFriend, idOf(m))->isSend, -2);
        EXPECT_FALSE(chat->sendPipeline().isUploadPending(idOf(m)));
    }
    settle();
    EXPECT_TRUE(peer->messages.empty());
}

TEST_F(ZPChatSendPipelineTest, AMassSendGivesEveryReceiverItsOwnRecordAndClosesTheScreen) {
    ASSERT_TRUE(loginAndWait());
    auto chat = std::make_shared<Chat>();
    // The mass send's flag and its two parallel lists are set before init, and no single chat
    // partner is given.
    chat->isGroupMessages = true;
    chat->userIds = {"10061", "10062", "10063"};
    chat->userNames = {"Bo", "Cy", "Di"};
    chat->init();
    push(chat);
    ASSERT_EQ(navigation->topViewController(), chat);

    EXPECT_EQ(chat->sendPipeline().sendIt("to all"), Outcome::MassSent);
    // The copies go into each receiver's stored messages and are not listed on this screen.
    EXPECT_TRUE(chat->array.empty());
    std::set<std::string> ids;
    for (const auto& receiver : chat->userIds) {
        SCOPED_TRACE(receiver);
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(receiver);
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front()->content, "to all");
        EXPECT_EQ(list->front()->toUserId, receiver);
        ids.insert(idOf(list->front()));
    }
    // The set drops duplicates, so a size of three shows that no two receivers' records share a
    // message id.
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_EQ(chat->groupMessagesIndex, 0);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_SendComplete")});
    settle();
    EXPECT_NE(navigation->topViewController(), chat);
}

TEST_F(ZPChatSendPipelineTest, LeavingTheChatCancelsARunningUploadAndFailsItsMessage) {
    auto chat = openOnline();
    startUploads(false);
    // While hold is set the signer keeps the completion callbacks in held, which stops the upload
    // at its signature for as long as the test needs.
    signer->hold = true;
    chat->sendPipeline().sendImage(chatFile("slow.jpg"), 8, 8);
    auto image = chat->array.back();
    ASSERT_TRUE(runUntil([&] { return !signer->held.empty(); }));
    EXPECT_TRUE(chat->sendPipeline().isUploadPending(idOf(image)));

    chat->actionQuit();
    // Nothing is awaited after actionQuit, so cancelling the upload and marking object and row
    // failed must happen during the call.
    EXPECT_EQ(image->isSend, -2);
    EXPECT_EQ(storedRow(kFriend, idOf(image))->isSend, -2);
    EXPECT_FALSE(chat->sendPipeline().isUploadPending(idOf(image)));

    // The signature arriving late puts nothing and sends nothing.
    platform::CosSignature signature;
    signature.authorization = "q-sign-algorithm=sha1&q-ak=local";
    // The callbacks outlive the cancelled upload and now report a signature without an error. Had
    // the upload gone on, the content would have changed from "slow" to an address.
    for (auto& done : signer->held) done(signature, std::nullopt);
    settle();
    EXPECT_EQ(image->content, "slow");
    EXPECT_EQ(storedRow(kFriend, idOf(image))->isSend, -2);
    EXPECT_TRUE(stanzasWithId(idOf(image)).empty());
}

TEST_F(ZPChatSendPipelineTest, TheTextRecordCarriesMentionsOrTheQuoteAndRefusalsBuildNothing) {
    auto chat = openOnline();
    auto& pipeline = chat->sendPipeline();
    // With idStr given, the mention is written with it in place of the number: the third member
    // below appears as m13, not as 10013.
    auto member = [](int64_t id, std::optional<std::string> idStr = std::nullopt) {
        auto m = std::make_shared<memberData>();
        m->userId = id;
        m->idStr = std::move(idStr);
        return m;
    };

    // Only spaces: refused; a newline is content.
    EXPECT_EQ(pipeline.sendIt("   "), Outcome::Blank);
    EXPECT_TRUE(chat->array.empty());
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_CannotSendBlankMessage")});
    EXPECT_EQ(pipeline.sendIt("\n"), Outcome::Sent);
    EXPECT_EQ(chat->array.back()->content, "\n");

    // Mentions: the ids (or idStr) joined by single spaces; then cleared.
    chat->atMemberArray = {member(10011), member(10012), member(10013, std::string("m13"))};
    ASSERT_EQ(pipeline.sendIt("@a @b @c"), Outcome::Sent);
    EXPECT_EQ(chat->array.back()->type, Msg::kTypeText);
    EXPECT_EQ(chat->array.back()->objectId, "10011 10012 m13");
    EXPECT_TRUE(chat->atMemberArray.empty());

    // A reply carries the quoted message instead of the mentions.
    chat->atMemberArray = {member(10011)};
    // Both a mention and a quote are set, so this shows which one wins: the type becomes a reply
    // and objectId holds the quote alone. The quote is cleared after the send, so the next text is
    // a plain one again.
    chat->objToMsg = R"({"content":"quoted"})";
    ASSERT_EQ(pipeline.sendIt("answer"), Outcome::Sent);
    EXPECT_EQ(chat->array.back()->type, Msg::kTypeReply);
    EXPECT_EQ(chat->array.back()->objectId, R"({"content":"quoted"})");
    EXPECT_TRUE(chat->objToMsg.empty());
    // The count before the refusals. Of all the attempts below only the one to the system account
    // adds a message, hence sent + 1 at both later checks.
    const auto sent = chat->array.size();

    // Blocked by the partner: a system account never is, anyone else is.
    chat->isBeenBlack = 1;
    EXPECT_EQ(pipeline.sendIt("to the system account range"), Outcome::Sent);
    // The block flag stays set and only the partner changes, so the different outcome comes from
    // who the partner is.
    auto other = friendRow("10101", "Eve");
    chat->setChatPerson(other);
    shell.toasts.clear();
    EXPECT_EQ(pipeline.sendIt("blocked"), Outcome::Blocked);
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("TO_BLACKLIST")});
    EXPECT_EQ(chat->array.size(), sent + 1);

    // Out of the group: a caption and nothing built.
    chat->isBeenBlack = 0;
    chat->roomJid = kRoomJid;
    chat->groupStatus = 1;
    EXPECT_EQ(pipeline.sendIt("hello group"), Outcome::Blocked);
    ASSERT_FALSE(shell.overlays.empty());
    EXPECT_EQ(shell.overlays.back(), localized("ZP_OutOfTheGroup1"));
    // A room that is not joined: joined again, this attempt refused.
    chat->groupStatus = 0;
    chat->chatRoom.reset();
    chat->setChatPerson(friendRow(kRoomJid, "Team"));
    EXPECT_EQ(pipeline.sendIt("hello group"), Outcome::Blocked);
    EXPECT_EQ(shell.overlays.back(), localized("ZP_GroupConnectionFailed"));
    // The refused attempt itself filled chatRoom, which was reset just before. The text is not
    // kept for later: the count below has not grown.
    ASSERT_TRUE(chat->chatRoom);
    EXPECT_EQ(chat->chatRoom->roomJid, kRoomJid);
    // A disabled room says so over any other reason.
    chat->isDisable = true;
    EXPECT_EQ(pipeline.sendIt("hello group"), Outcome::Blocked);
    EXPECT_EQ(shell.overlays.back(), localized("ZP_GroupNotUse"));
    EXPECT_EQ(chat->array.size(), sent + 1);
    chat->roomJid.reset();
}

TEST_F(ZPChatSendPipelineTest, AnUploadEntryThatIsNoSuccessFailsItsMessageAndAnUnknownKeyIsDropped) {
    auto chat = openOnline();
    startUploads(false);
    signer->hold = true;
    chat->sendPipeline().sendImage(chatFile("held.jpg"), 8, 8);
    auto image = chat->array.back();
    ASSERT_TRUE(chat->sendPipeline().isUploadPending(idOf(image)));

    // The entry reports success and even names the waiting file, but its key belongs to no upload.
    // The key alone decides, so the image must stay as it was, still sending.
    chat->sendPipeline().QV_doSendAfterUpload({{"oUrl", "http://x/y.jpg"}, {"oFileName", "held.jpg"}, {"status", "1"}},
                                              "no-such-key");
    EXPECT_EQ(image->isSend, 0);
    EXPECT_EQ(image->content, "held");

    // The same file name under the image's own id, now with status 0 and an empty address: the
    // message fails, and its content keeps the name instead of taking the empty address.
    chat->sendPipeline().QV_doSendAfterUpload({{"oUrl", ""}, {"oFileName", "held.jpg"}, {"status", "0"}},
                                              idOf(image));
    EXPECT_EQ(image->isSend, -2);
    EXPECT_EQ(storedRow(kFriend, idOf(image))->isSend, -2);
    EXPECT_EQ(image->content, "held");
    settle();
    EXPECT_TRUE(stanzasWithId(idOf(image)).empty());
}

} // namespace
