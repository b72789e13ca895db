// The chat input's emoji: the face key and the panel, pictures that carry
// their codes into what is sent, pasted codes, the return key, the reply
// quote kept whole, drafts with codes; stickers going out as remote images
// to Prosody (and to each receiver of a mass send) with no upload.

#include "ChatInputTestSupport.h"

#include "Button.h"
#include "HZAddEmoticonViewController.h"
#include "HZEmoticonManagerViewController.h"
#include "NotificationCenter.h"
#include "Pasteboard.h"
#include "Image.h"
#include "ZPChatSendPipeline.h"
#include "ZPImageLoader.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace {

using ChatEmojiInputTest = ChatInputTest;

// getImageRange() cuts a text into plain pieces and bracketed names, without asking whether a name
// is a known code. What follows the last pair is kept even when empty, so "[a][b]" gives three
// pieces, while nothing empty is put before a leading pair. A "]" ahead of the "[" makes no pair
// and the text stays whole.
TEST_F(ChatEmojiInputTest, ATextSplitsAtBracketPairsAndAt) {
    using Pieces = std::vector<std::string>;
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"ab[smile]cd", {"ab", "[smile]", "cd"}},
        {"[ok]", {"[ok]", ""}},
        {"hello", {"hello"}},
        {"a@b", {"a@b"}},
        {"x]y[", {"x]y["}},
        {"@", {"@"}},
        // A "[" without "]" splits at "@".
        {"a[b@c", {"a[b", "@", "c"}},
        {"[a][b]", {"[a]", "[b]", ""}},
    };
    for (const auto& [text, pieces] : cases) {
        // A fresh list for each case, since the pieces are delivered through the argument.
        Pieces got;
        Chat::getImageRange(text, got);
        EXPECT_EQ(got, pieces) << text;
    }
}

// Each case pastes into an emptied input, then compares the codes behind the pictures, the text
// with those codes written back, and the cursor.
TEST_F(ChatEmojiInputTest, PastedCodesBecomePicturesAndOtherNamesStayText) {
    auto chat = openChat(friendRow());
    auto& in = input(*chat);
    ASSERT_TRUE(in.becomeFirstResponder());
    struct Case {
        const char* paste;
        std::vector<std::string> pictures;
        std::string plain;
        size_t cursor;
    };
    // A picture counts as one character for the cursor while an unknown name counts in full.
    // "ab[smile]cd" ends at 2 + 1 + 2 = 5, and "[smile][nope]" at 1 + 6 = 7.
    const std::vector<Case> cases = {
        {"ab[smile]cd", {"[smile]"}, "ab[smile]cd", 5},
        {"x[nope]y", {}, "x[nope]y", 8},
        // A name that is no code after a picture: the picture keeps its code.
        {"[smile][nope]", {"[smile]"}, "[smile][nope]", 7},
        {"[smile][grinning face]!", {"[smile]", "[grinning face]"}, "[smile][grinning face]!", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paste);
        // Both the attributed and the plain text are cleared, so no picture or attribute of the
        // case before can be counted in this one.
        in.setAttributedText(platform::AttributedString());
        in.setText("");
        platform::Pasteboard::general().setString(c.paste);
        // The change itself is refused: the pieces go in one by one.
        EXPECT_FALSE(in.performEditAction(platform::EditAction::Paste));
        EXPECT_EQ(pictures(*chat), c.pictures);
        EXPECT_EQ(plain(*chat), c.plain);
        EXPECT_EQ(in.selectedRange(), (platform::TextRange{c.cursor, 0}));
    }
    // ab, the picture, cd in that order.
    in.setText("");
    platform::Pasteboard::general().setString("ab[smile]cd");
    in.performEditAction(platform::EditAction::Paste);
    // The three bytes are U+FFFC, the object replacement character that stands for an attachment.
    // The literal is split because "c" and "d" are hex digits and would otherwise be read as part
    // of the last escape.
    EXPECT_EQ(in.text(), "ab\xEF\xBF\xBC" "cd");
    const auto runs = in.attributedText().runs();
    ASSERT_EQ(runs.size(), 3u);
    // The range counts characters and not bytes: the picture sits at 2 with length 1, although it
    // takes three bytes in UTF-8.
    EXPECT_EQ(runs[1].range, (platform::TextRange{2, 1}));
    EXPECT_TRUE(runs[1].attributes.attachment);
    EXPECT_EQ(runs[1].attributes.attachment->bounds.y(), -4);
}

// Walks the panel through its ways in and out: the key itself, a click into the input, and the end
// of editing. After each way out the panel must be both off the chat's view and unselected on the
// key, or the next tap would start from the wrong state.
TEST_F(ChatEmojiInputTest, TheFaceKeySwapsTheKeyboardForThePanelAndBack) {
    auto chat = openChat(friendRow());
    auto& key = chat->composer().btnFace;
    ASSERT_TRUE(driver->tap(key));
    settle(0.4);
    ASSERT_TRUE(chat->faceView);
    EXPECT_EQ(chat->faceView->superview(), chat->view());
    EXPECT_FALSE(chat->faceView->isHidden());
    EXPECT_TRUE(key->isSelected());
    EXPECT_EQ(panel().selIndex, 0);
    // A tall status bar: the footer sits on the 253-point panel.
    EXPECT_EQ(chat->deltaHeight, -253);
    EXPECT_EQ(chat->qv_tableFooter->frame().maxY(), 812 - 253);
    EXPECT_FALSE(driver->writeSnapshot("chat_emoji_panel").empty());
    // The panel's grey backdrop under the footer's bottom edge.
    const PixelProbe probe(window->snapshot());
    // Samples two points below the footer's edge and two from the left, where the panel's own
    // background shows.
    EXPECT_TRUE(PixelProbe::near(probe.at({2, 812 - 253 + 2}), platform::Color::fromRgb(0xEBEBEB)))
        << PixelProbe::describe(probe.at({2, 812 - 253 + 2}));

    // An emoji key of the panel puts its picture at the cursor; the
    // panel's delete key takes the whole picture.
    ASSERT_TRUE(driver->tap(panel().ScrollViewArray.at(0)->viewWithTag(emojiViewController::kEmojiKeyTag + 0)));
    ASSERT_TRUE(driver->tap(panel().ScrollViewArray.at(0)->viewWithTag(emojiViewController::kEmojiKeyTag + 1)));
    EXPECT_EQ(pictures(*chat), (std::vector<std::string>{panel().shortNameArrayE[0], panel().shortNameArrayE[1]}));
    chat->faceViewDeleteAction();
    EXPECT_EQ(pictures(*chat), std::vector<std::string>{panel().shortNameArrayE[0]});
    // One replacement character is left, so a delete removes an attachment in one step and not
    // part of its code.
    EXPECT_EQ(input(*chat).text(), "\xEF\xBF\xBC");

    // Again: the keyboard comes back and the panel goes.
    ASSERT_TRUE(driver->tap(key));
    settle(0.4);
    EXPECT_FALSE(key->isSelected());
    EXPECT_EQ(chat->faceView->superview(), nullptr);
    EXPECT_TRUE(input(*chat).isFirstResponder());

    // A click into the input while the panel shows: the keyboard's turn,
    // and the panel no longer covers the footer.
    chat->hideKeyboard(true);
    ASSERT_TRUE(driver->tap(key));
    settle(0.4);
    ASSERT_FALSE(chat->faceView->isHidden());
    // Taking first responder directly has the effect of the click: the input gains the keyboard
    // without the face key being touched.
    ASSERT_TRUE(input(*chat).becomeFirstResponder());
    settle(0.4);
    EXPECT_TRUE(chat->faceView->isHidden());
    EXPECT_EQ(chat->faceView->superview(), nullptr);
    EXPECT_FALSE(key->isSelected());

    // Ending the editing closes a panel that shows.
    chat->hideKeyboard(true);
    ASSERT_TRUE(driver->tap(key));
    // No settle comes between the tap and this call or before the checks, so closing has to take
    // effect at once, even on a panel that has only just been shown.
    chat->hideKeyboard(true);
    EXPECT_EQ(chat->faceView->superview(), nullptr);
    EXPECT_TRUE(chat->faceView->isHidden());
    EXPECT_FALSE(key->isSelected());
    EXPECT_EQ(chat->deltaHeight, 0);
    // With neither keyboard nor panel the footer rests 35 points above the bottom, at 777.
    EXPECT_EQ(chat->qv_tableFooter->frame().maxY(), 812 - 35);
}

TEST_F(ChatEmojiInputTest, AnEmojiReplacesTheSelection) {
    auto chat = openChat(friendRow());
    auto& in = input(*chat);
    in.setText("hello");
    // Start 1 and length 3 select "ell". The picture takes its place between "h" and "o", and the
    // cursor lands at 2, right behind it.
    in.setSelectedRange({1, 3});
    chat->selectImageNameString(kSmileImage, "[smile]", true);
    EXPECT_EQ(plain(*chat), "h[smile]o");
    EXPECT_EQ(in.selectedRange(), (platform::TextRange{2, 0}));
    // Inserting an attachment must not change the input's font, or the text typed after it would
    // look different.
    EXPECT_EQ(in.font().pointSize(), 18);
}

// A quote is placeholder content inside the input. It may contain pictures, but it takes no
// cursor, is not sent by return, and goes away as a whole at the first typed letter.
TEST_F(ChatEmojiInputTest, TheQuoteStaysWholeUntilTypingReplacesIt) {
    auto chat = openChat(friendRow());
    auto& in = input(*chat);
    // Both reply fields are set before getTextViewWatermark(), which puts the quote into the
    // input.
    chat->hisReplyMsg = "Ann: see [smile]";
    chat->objToMsg = R"({"content":"see"})";
    chat->composer().getTextViewWatermark();
    ASSERT_TRUE(chat->composer().isShowingQuote());
    EXPECT_EQ(pictures(*chat), std::vector<std::string>{"[smile]"});
    // A tap inside the quote keeps the cursor at its start.
    in.setSelectedRange({4, 2});
    EXPECT_EQ(in.selectedRange(), (platform::TextRange{0, 0}));
    // Return does nothing while the quote shows.
    driver->pressReturn();
    // Neither effect of return may happen here: no message is added to the chat and no line break
    // gets into the quote.
    EXPECT_TRUE(chat->array.empty());
    EXPECT_EQ(in.text().find('\n'), std::string::npos);
    // The first letter replaces the whole quote.
    ASSERT_TRUE(driver->typeText("o"));
    EXPECT_EQ(in.text(), "o");
    EXPECT_FALSE(chat->composer().isShowingQuote());
    // The colour returns to black together with the text, so typed words do not keep the quote's
    // look.
    EXPECT_EQ(in.textColor(), platform::Color::blackColor());
}

TEST_F(ChatEmojiInputTest, ADraftWithCodesComesBackAsPictures) {
    auto row = friendRow();
    // The draft is stored as plain text with its code, and opening the chat turns the code into a
    // picture. Reading the input back gives the same string, so a draft survives being saved
    // again.
    row->lastInput = "see [smile] soon";
    ASSERT_TRUE(row->updateLastInput());
    auto chat = openChat(row);
    EXPECT_EQ(pictures(*chat), std::vector<std::string>{"[smile]"});
    EXPECT_EQ(plain(*chat), "see [smile] soon");
}

TEST_F(ChatEmojiInputTest, TheCollectedTabsFirstItemOpensTheManagerAndTheAddKeyTheStore) {
    auto chat = openChat(friendRow());
    // The first entry is no sticker: its special url marks the way to the manager. The second is
    // an ordinary collected one, there to show that the list is handed over complete.
    panel().MyEmotIconDataArray = {nlohmann::json{{"url", emojiViewController::kManageEntryUrl}},
                                   nlohmann::json{{"url", "http://127.0.0.1:1/s/a.png"}, {"emojiId", "e1"}}};
    // Group 1 is the collected tab and index 0 its first item. The delegate method is called
    // directly, so the panel need not be on screen.
    chat->emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(panel(), 1, 0, panel().MyEmotIconDataArray[0]);
    settle(0.4);
    auto manager = std::dynamic_pointer_cast<HZEmoticonManagerViewController>(navigation->topViewController());
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->dataArray, nlohmann::json(panel().MyEmotIconDataArray));
    // Choosing the manager entry must not send its url as a sticker.
    EXPECT_TRUE(chat->array.empty());
    // Back to the chat before the add key is tried, so the controller found on top afterwards
    // comes from that key.
    navigation->popViewController(false);
    settle(0.4);
    chat->emojiFaceViewDidClickAddEmoticonButton(panel(), panel().addButton);
    settle(0.4);
    EXPECT_TRUE(std::dynamic_pointer_cast<HZAddEmoticonViewController>(navigation->topViewController()));
}

// ---- sending, over Prosody

class ChatEmojiSendTest : public ChatInputTest {
protected:
    // These tests need a server running before the sign-in in openOnline().
    bool startServerInSetUp() const override { return true; }
    void TearDown() override {
        // The friend's client is released before the base class tears down the things it was
        // connected through.
        peer.reset();
        ChatInputTest::TearDown();
    }
    std::shared_ptr<Chat> openOnline() {
        // The friend is signed in before the chat is opened, so a message sent from it has a
        // receiver online.
        peer = signInWithFriendOnline();
        return openChat(friendRow());
    }
    // The body the peer received for that message id.
    MsgRef received(const std::string& id) {
        // Stays null when nothing with that id arrives in time, so callers assert on it before
        // reading. Stanzas without a body are passed over, because there is nothing in them to
        // rebuild a message from.
        MsgRef found;
        runUntil([&] {
            for (const auto& s : peer->messages) {
                if (s.id() != id || s.body().empty()) continue;
                found = std::make_shared<Msg>();
                found->fromBodyText(s.body());
                return true;
            }
            return false;
        });
        return found;
    }
    std::unique_ptr<SessionPeer> peer;
};

// Follows one message through four places: the emptied input, the chat's list, the peer and the
// stored row. The picture has to be its code again in each of the last three.
TEST_F(ChatEmojiSendTest, ReturnSendsTheCodesAndLeavesNoNewline) {
    auto chat = openOnline();
    auto& in = input(*chat);
    ASSERT_TRUE(in.becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("hi "));
    chat->selectImageNameString(kSmileImage, "[smile]", false);
    driver->pressReturn();
    EXPECT_EQ(in.text(), "");
    ASSERT_EQ(chat->array.size(), 1u);
    const auto sent = chat->array.back();
    EXPECT_EQ(sent->content, "hi [smile]");
    auto body = received(sent->messageId.value_or(""));
    ASSERT_TRUE(body);
    EXPECT_EQ(body->content, "hi [smile]");
    EXPECT_EQ(storedRow(kFriend, *sent->messageId)->content, "hi [smile]");
}

TEST_F(ChatEmojiSendTest, AStickerGoesOutAsARemoteImageWithoutUpload) {
    auto chat = openOnline();
    // Text already in the input shows later that sending a sticker does not touch what is being
    // written.
    input(*chat).setText("stays");
    const std::string collected = http.url("/stickers/cat.png");
    const std::string packed = http.url("/packs/dog.gif");
    // The two kinds of tab name their address differently: a collected item has "url", an item of
    // a pack has "fileUrl". Both must end up as the message's content.
    chat->emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(panel(), 1, 2, {{"url", collected}});
    chat->emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(panel(), 3, 0, {{"fileUrl", packed}});
    ASSERT_EQ(chat->array.size(), 2u);
    const std::vector<std::pair<std::string, std::string>> expected = {{collected, ".png"}, {packed, ".gif"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto m = chat->array[i];
        EXPECT_EQ(m->type, Msg::kTypeImage);
        EXPECT_EQ(m->content, expected[i].first);
        // These fields carry the picture's width and height, and stay 0 for a picture that has not
        // been loaded.
        EXPECT_EQ(m->location_x, 0);
        EXPECT_EQ(m->location_y, 0);
        const std::string file = m->fileName().value_or("");
        EXPECT_TRUE(file.ends_with(expected[i].second)) << file;
        // The message has a local file name with the sticker's extension, but no file is written
        // under it, because the remote address is all that the receiver needs.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(chat->sendPipeline().isUploadPending(m->messageId.value_or("")));
        auto body = received(m->messageId.value_or(""));
        ASSERT_TRUE(body);
        EXPECT_EQ(body->type, Msg::kTypeImage);
        EXPECT_EQ(body->content, expected[i].first);
        EXPECT_EQ(storedRow(kFriend, *m->messageId)->content, expected[i].first);
    }
    // Nothing was uploaded or fetched, and the typed text stays.
    EXPECT_TRUE(http.requestsTo("/upload/UploadServlet").empty());
    EXPECT_TRUE(http.requestsTo("/stickers/cat.png").empty());
    EXPECT_EQ(input(*chat).text(), "stays");
}

TEST_F(ChatEmojiSendTest, ACachedStickerCarriesItsSizeAndIsNotFetchedAgain) {
    installDesktopImageLoader();
    // The loader goes with the test, however it ends.
    struct DropLoader {
        ~DropLoader() { ZPServer::sharedServer().imageLoader.reset(); }
    } dropLoader;
    // The sides differ, so a swap of width and height would show.
    const platform::Image picture(40, 30);
    TestReply png;
    png.body = picture.pngData();
    png.contentType = "image/png";
    http.reply("GET", "/stickers/big.png", png);
    const std::string url = http.url("/stickers/big.png");
    bool loaded = false;
    // A first load through the loader puts the picture in its cache, which is where the later send
    // gets the size from.
    ZPServer::sharedServer().imageLoader->loadImageWithUrl(url, 0, [&](platform::ImageRef image, bool failed) {
        loaded = image && !failed;
    });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    // Taken after the load has finished, so the comparison below catches a further request
    // whatever number the load itself needed.
    const size_t fetched = http.requestsTo("/stickers/big.png").size();

    auto chat = openOnline();
    chat->selectFavoritWithString(url);
    ASSERT_EQ(chat->array.size(), 1u);
    EXPECT_EQ(chat->array.back()->location_x, 40);
    EXPECT_EQ(chat->array.back()->location_y, 30);
    EXPECT_EQ(http.requestsTo("/stickers/big.png").size(), fetched);
}

// Covers both ends of the sticker's way: a check that stops it before anything is listed or
// stored, and a mass send that multiplies it.
TEST_F(ChatEmojiSendTest, AStickerRunsTheSendChecksAndGoesToEachReceiverOfAMassSend) {
    // A partner who blocked me: the check stops the sticker.
    EXPECT_TRUE(loginAndWait());
    auto chat = openChat(friendRow("20061", "Dan"));
    chat->isBeenBlack = 1;
    chat->selectFavoritWithString(http.url("/stickers/cat.png"));
    EXPECT_TRUE(chat->array.empty());
    // No list at all for that partner: the refused sticker was not stored as a failed message
    // either.
    EXPECT_FALSE(Msg::sharedInstance()->fetchAllMessageListWithUser("20061"));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("TO_BLACKLIST")});
    // Cleared so that the last check sees the toasts of the mass send alone.
    shell.toasts.clear();

    auto mass = std::make_shared<Chat>();
    mass->init();
    mass->userIds = {"10061", "10062"};
    mass->userNames = {"Bo", "Cy"};
    mass->isGroupMessages = true;
    push(mass);
    mass->selectFavoritWithString(http.url("/stickers/cat.png"));
    for (const char* receiver : {"10061", "10062"}) {
        SCOPED_TRACE(receiver);
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(receiver);
        ASSERT_TRUE(list);
        // One row for each receiver, addressed to that receiver, so the copies do not share one
        // record.
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front()->type, Msg::kTypeImage);
        EXPECT_EQ(list->front()->toUserId, receiver);
        EXPECT_EQ(list->front()->content, http.url("/stickers/cat.png"));
    }
    // The copies belong to the receivers' own conversations and the mass chat lists none. Its
    // single toast covers the whole send, not one per receiver.
    EXPECT_TRUE(mass->array.empty());
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_SendComplete")});
}

} // namespace
