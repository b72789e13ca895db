// Taps on the chat's bubbles and the QR codes read in its pictures: what
// each one opens, on the real window and navigation stack, a real per-user
// database and loopback HTTP.

#include "ChatUploadTestSupport.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "DownloadManager.h"
#include "ZPDownloads.h"
#include "BuildSettings.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HBImageViewList.h"
#include "Image.h"
#include "ImageView.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPImage_QVCell.h"
#include "QrCodeReader.h"
#include "LayerAnimation.h"
#include "ZPChatTableSource.h"
#include "NotificationCenter.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_ZPChatLog_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFileDetail_QVViewController.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPShareFileObject.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPVerifyDetail_QVVC.h"
#include "QV_webpage_QVVC.h"
#include "UserDefaults.h"
#include "ZPGoogleMapVC.h"
#include "ZPLocationVC.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatTapRoutes.h"
#include "ZPConversationNotifications.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

namespace {

using Json = nlohmann::json;
namespace cells = zpchatcells;

// Fixture for taps on chat content. A test posts the notification that a tapped bubble would send,
// through post(), then reads what came up from top(), browser(), pageUrl(), toasts or alerts.
// backTo() brings the chat to the front again between cases, so one test can run a whole table of
// them on one open chat.
class ChatTapsTest : public ChatScreenTest {
protected:
    // The two accounts are made known in different ways: the public one by the userType 2 row that
    // storePublicAccount() inserts, the system one by the "systemAccounts" build setting that
    // SetUp() writes.
    static constexpr const char* kPublicAccount = "10088";
    static constexpr const char* kSystemAccount = "10000";

    // The base class goes first, since the lines after it use its server and its loopback HTTP.
    // The build settings are shared by the whole process, so the old value is kept here before it
    // is replaced and TearDown() puts it back. Toasts and alerts are collected in vectors for the
    // tests to compare.
    void SetUp() override {
        ChatScreenTest::SetUp();
        ZPChatTapRoutes::resetForTesting();
        server().config->apiUrl = http.url("/");
        savedSystemAccounts = BuildSettings::shared().value("systemAccounts");
        BuildSettings::shared().set("systemAccounts", Json::array({kSystemAccount}));
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
        AppDelegateHooks::shared().presentAlert = [this](const std::shared_ptr<AppAlert>& a) { alerts.push_back(a); };
    }
    // Undoes this class's changes to shared objects in front of the base class's own teardown. The
    // QR detector is reset here too, because some tests install a fake one for the whole process.
    void TearDown() override {
        BuildSettings::shared().set("systemAccounts", savedSystemAccounts);
        platform::QrCodeReader::resetForTesting();
        ZPChatTapRoutes::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // A stored message of that type in the friend's chat.
    MsgRef storeMsg(const std::string& id, int type, const std::string& content, const std::string& from,
                    double sentAgo, const std::function<void(Msg&)>& more = {}) {
        // sentAgo is in seconds back from the test clock, so a larger number means an older
        // message. The callback runs after the defaults are set and before the insert, so it can
        // override any of them, such as isRead, and the row is stored with the change. The
        // returned object is the inserted one, which tests post on as a notification's payload.
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        m->fromUserId = from;
        m->fromUserName = from == kMe ? "Me" : kFriendName;
        m->toUserId = from == kMe ? kFriend : kMe;
        m->isSend = 1;
        m->isRead = 1;
        m->timeSend = clock->wallNow() - sentAgo;
        m->isTimeSendCorrected = true;
        if (more) more(*m);
        // An EXPECT and not an ASSERT, as googletest's ASSERT macros only work in functions that
        // return void. The id in the failure text tells which message could not be stored.
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    // A stored row of a public account (userType 2), as the public-account
    // list keeps them.
    void storePublicAccount() {
        // No message is needed for this account: the articles are tested on who sent them, and
        // this row is what marks the sender 10088 as a public account.
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kPublicAccount;
        row->userNickname = "News";
        row->status = 8;
        row->userType = 2;
        ASSERT_TRUE(row->insert());
    }

    // type_identity_t keeps the second parameter out of template deduction, so Payload comes from
    // the notification's name alone and the argument converts to it. Without it a plain int or a
    // Json handed in would have to match the payload type exactly. The settle lets the reaction
    // finish before the test looks at the screens.
    template <class Payload>
    void post(const platform::Name<Payload>& name, std::type_identity_t<Payload> object) {
        platform::post(name, std::move(object));
        settle();
    }
    // Gives null when the top screen is of another class, so the same call serves to check that a
    // screen did not open.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // Finds only a browser that was presented over the stack. One pushed onto the stack has to be
    // looked up with topViewController() or top().
    std::shared_ptr<QV_ImageBrowser_QVViewController> browser() {
        return std::dynamic_pointer_cast<QV_ImageBrowser_QVViewController>(navigation->presentedViewController());
    }
    // The fixed text for no page lets a single comparison cover both outcomes, as in a table where
    // some addresses open and others do not.
    static std::string pageUrl() {
        auto page = ZPChatTapRoutes::shownPage();
        return page ? page->url : "(none)";
    }
    // Back to the chat: pushed screens popped, the browser and the page gone.
    void backTo(const std::shared_ptr<Chat>& chat) {
        // The presented browser is dismissed before the stack is unwound. The loop stops only when
        // this chat is on top, so the chat must still be on the stack when this is called.
        if (navigation->presentedViewController()) navigation->dismissViewController(false);
        while (navigation->topViewController() != chat) navigation->popViewController(false);
        // The web page is not a screen of the stack, so popping does not remove it and it is
        // dropped through its own reset. Toasts are cleared here but alerts are not, so a test
        // that counts alerts has to count on from the earlier ones.
        ZPChatTapRoutes::resetForTesting();
        toasts.clear();
        settle();
    }
    // A null message or one without an id becomes an empty text instead of being skipped, so the
    // result keeps the length and the positions of the list.
    static std::vector<std::string> idsOf(const std::vector<MsgRef>& list) {
        std::vector<std::string> ids;
        for (const auto& m : list) ids.push_back(m && m->messageId ? *m->messageId : "");
        return ids;
    }
    // Turns an id into the row number that the picture and quote notifications carry. An id
    // outside the loaded page is reported as a failure and gives -1, so a test does not go on
    // unnoticed with a wrong row.
    int rowOf(const Chat& chat, const std::string& id) const {
        for (size_t i = 0; i < chat.array.size(); ++i)
            if (chat.array[i]->messageId == id) return static_cast<int>(i);
        ADD_FAILURE() << id << " is not listed";
        return -1;
    }

    Json savedSystemAccounts;
    std::vector<std::string> toasts;
    std::vector<std::shared_ptr<AppAlert>> alerts;
};

// ---- QR codes read in a browsed picture --------------------------------------------------------

TEST_F(ChatTapsTest, AQrCodeOpensWhatItNamesAndAnythingElseIsIgnored) {
    auto chat = openChat(friendRow());
    // The outcomes exclude each other. Charge and Pay lead to the same money screen and are told
    // apart by its type.
    enum class Opens { Nothing, Profile, Page, UrlToast, Charge, Pay };
    struct Case {
        const char* text;
        Opens opens;
        std::string value; // the profile's id, the page's address or the code
        std::string money = {};
        std::string description = {};
    };
    const std::vector<Case> cases = {
        {"zpchat://qr?action=user&zinId=10061", Opens::Profile, "10061"},
        {"zpchat://qr?action=open&zinId=https://example.com/a?b=1&c=2", Opens::Page, "https://example.com/a?b=1&c=2"},
        {"zpchat://qr?action=open&zinId=ftp://example.com/a", Opens::UrlToast, ""},
        {"zpchat://qr?action=open&zinId=javascript:alert('http://x')", Opens::UrlToast, ""},
        {"zpchat://qr?action=dance&zinId=7", Opens::Nothing, ""},
        {"https://example.com/page", Opens::Page, "https://example.com/page"},
        {"HTTP://example.com/upper", Opens::Page, "HTTP://example.com/upper"},
        {"12345678901234567890", Opens::Charge, "12345678901234567890"},
        {"1234567890123456789", Opens::Nothing, ""},
        {"1234567890123456789a", Opens::Nothing, ""},
        {R"({"userId":"10061","userName":"Bob","money":"5.00","description":"tea"})", Opens::Pay, "10061", "5.00",
         "tea"},
        // A code whose values are not all texts opens nothing.
        {R"({"userId":10061,"userName":"Bob","money":"5.00","description":"tea"})", Opens::Nothing, ""},
        {R"({"userId":"10062","userName":"Cy"})", Opens::Pay, "10062"},
        {R"(userId userName but no JSON)", Opens::Nothing, ""},
        {"just words", Opens::Nothing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        chat->QV_imageBrowserVCQRCodeAction(c.text);
        settle();
        auto profile = top<QV_ZPUserInfo_QVVC>();
        // Both casts are made for each case, and a screen of the wrong kind leaves them null.
        auto money = top<QV_ZPInputMoney_QVVC>();
        // These four checks run for each case and not just for the expected outcome, so a code
        // that opens the right thing and something else besides still fails.
        EXPECT_EQ(profile != nullptr, c.opens == Opens::Profile);
        EXPECT_EQ(ZPChatTapRoutes::shownPage() != nullptr, c.opens == Opens::Page);
        EXPECT_EQ(!toasts.empty(), c.opens == Opens::UrlToast);
        EXPECT_EQ(money != nullptr, c.opens == Opens::Charge || c.opens == Opens::Pay);
        switch (c.opens) {
        case Opens::Profile:
            EXPECT_EQ(profile->qv_userId, c.value);
            EXPECT_EQ(profile->qv_fromAddType, 1);
            break;
        case Opens::Page:
            EXPECT_EQ(pageUrl(), c.value);
            break;
        case Opens::UrlToast:
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_EQ(toasts[0], localized("ZP_TheUrlNotOpen"));
            break;
        case Opens::Charge:
            // A payment code is handed over whole, as the 20 digits that were read. The receiving
            // code below is taken apart into the payee, the amount and the description.
            EXPECT_EQ(money->type, QV_ZPInputMoney_QVVC::kTypePaymentCode);
            EXPECT_EQ(money->qv_paymentCode, c.value);
            break;
        case Opens::Pay:
            EXPECT_EQ(money->type, QV_ZPInputMoney_QVVC::kTypeReceivingCode);
            EXPECT_EQ(money->qv_userId, c.value);
            EXPECT_EQ(money->qv_money, c.money);
            EXPECT_EQ(money->qv_desStr, c.description);
            break;
        case Opens::Nothing:
            EXPECT_EQ(navigation->topViewController(), chat);
            break;
        }
        // The next case has to start with the chat on top and with no page or toast left, or the
        // checks above would see this case's result.
        backTo(chat);
    }
}

// The development server answers "room/get" for the code's group.
class ChatTapsGroupCodeTest : public ChatTapsTest {
protected:
    // The base SetUp() points the API address at the plain loopback HTTP server. It is replaced
    // here, so this has to come after the base call and before a chat is opened.
    void SetUp() override {
        ChatTapsTest::SetUp();
        dev = startChatUploadServer(kMe, kToken, nullptr);
        server().config->apiUrl = dev->baseUrl();
        // The rooms are written straight into the development server's own database file, under
        // this test's home folder, so no request is needed to create them.
        auto opened = platform::Database::open(platform::AppPaths::home() + "/devserver/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        auto& db = *opened.database;
        for (const auto& [id, jid, name] : {std::tuple{"room-member", "b0b0", "Mine"},
                                            std::tuple{"room-other", "c0c0", "Strangers"}})
            ASSERT_TRUE(db.executeUpdate("INSERT INTO rooms (id, jid, name, userId, createTime, updateTime) "
                                         "VALUES (?, ?, ?, 10061, 0, 0)",
                                         {id, jid, name}));
        ASSERT_TRUE(db.executeUpdate("INSERT INTO room_members (roomId, userId, nickname, role, createTime) "
                                     "VALUES ('room-member', ?, 'Me', 3, 0)",
                                     {std::stoll(kMe)}));
    }
    void TearDown() override {
        // The client's kept-alive connections go first, so the server stops at once.
        platform::HttpClient::shared().resetForTesting();
        // Destroyed here and not left to the fixture's destructor, so that the server is gone
        // before the base class takes down what it set up.
        dev.reset();
        platform::CosServices::shared().resetForTesting();
        ChatTapsTest::TearDown();
    }
    std::unique_ptr<devserver::DevServer> dev;
};

// Both halves scan the same kind of code and differ in the room alone. What happens next depends
// on the reply to a request, so each half waits with runUntil() for its own visible result instead
// of settling for a fixed time.
TEST_F(ChatTapsGroupCodeTest, AGroupCodeAsksForTheRoomAndItsReplyOpensOrJoinsTheGroup) {
    auto mine = std::make_shared<QV_ZPUserObject>();
    mine->userId = "b0b0";
    mine->roomId = "room-member";
    mine->userNickname = "Mine";
    mine->roomFlag = 1;
    ASSERT_TRUE(mine->insertRoom());
    auto chat = openChat(friendRow());

    // A group I am in opens; this chat stays a one-to-one chat.
    chat->QV_imageBrowserVCQRCodeAction("zpchat://qr?action=group&zinId=room-member");
    // The condition is also met if a screen that is no chat comes up, because top() is null then.
    // The ASSERT on group below rules that out.
    ASSERT_TRUE(runUntil([&] { return top<Chat>() != chat; }));
    settle();
    auto group = top<Chat>();
    ASSERT_TRUE(group);
    EXPECT_EQ(group->roomJid.value_or(""), "b0b0");
    // The code was read in the one-to-one chat, and that chat object must not take on the room
    // that the reply brought.
    EXPECT_FALSE(chat->isGroup());
    EXPECT_FALSE(chat->room && chat->room->name);
    group->actionQuit();
    backTo(chat);

    // One I am not in is joined as a shared link is.
    NotificationRecorder kept(zpconversations::kShareLinkKeptNotification);
    chat->QV_imageBrowserVCQRCodeAction("zpchat://qr?action=group&zinId=room-other");
    ASSERT_TRUE(runUntil([&] { return kept.count > 0; }));
    // The room to join is left in the user defaults under "shareInfo", the place where a shared
    // link is kept, and the chat stays on top.
    EXPECT_EQ(ZPTextOrEmpty(ZPEntry(platform::UserDefaults::standard().object("shareInfo"), "roomId")), "room-other");
    EXPECT_EQ(navigation->topViewController(), chat);
    EXPECT_FALSE(chat->room && chat->room->name);
}

// ---- the quote of a reply -------------------------------------------------------------------

TEST_F(ChatTapsTest, AQuoteTapScrollsToTheQuotedMessageAndAnUnloadedOneDoesNothing) {
    // The friend's row and the messages are stored before the chat opens, so that its first page
    // is loaded from them. The row is read back by id further down.
    friendRow();
    std::vector<MsgRef> texts;
    // t0 was sent 600 seconds ago, t14 460 and t29 310, so the numbers run in the order of
    // sending. With the two replies at 5 and 4 seconds there are 32 messages. The newest 20 are
    // t12 to t29 and both replies, so t14 is loaded, as the third row, and t0 is not.
    for (int i = 0; i < 30; ++i)
        texts.push_back(storeText("t" + std::to_string(i), "line " + std::to_string(i), i % 2 == 0, 600 - i * 10));
    // A reply carries the message it quotes as JSON text in objectId, so the quote can be shown
    // even when the quoted message is not in the loaded page.
    auto reply = [&](const std::string& id, const MsgRef& quoted, double ago) {
        return storeMsg(id, Msg::kTypeReply, "about that", kFriend, ago,
                        [&](Msg& m) { m.objectId = Json(quoted->toDictionary()).dump(); });
    };
    reply("r-loaded", texts[14], 5);
    reply("r-old", texts[0], 4);
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));
    ASSERT_EQ(chat->array.size(), 20u);
    // The chat opens scrolled down to its newest message. The offset has to be above zero, or a
    // scroll up to the quoted line could not be told from standing still.
    const double bottom = chat->tableView->contentOffset().y;
    ASSERT_GT(bottom, 0);

    // The oldest line is not in the loaded page: nothing moves.
    post(cells::kReplyNotification, rowOf(*chat, "r-old"));
    EXPECT_EQ(chat->tableView->contentOffset().y, bottom);

    post(cells::kReplyNotification, rowOf(*chat, "r-loaded"));
    // Gives the scroll another second to come to rest before the offset is read.
    settle(1);
    const double quotedTop = chat->tableView->rectForRow({0, rowOf(*chat, "t14")}).y();
    // The quoted row ends up with its top edge at the top of the visible table, within half a
    // point.
    EXPECT_NEAR(chat->tableView->contentOffset().y, quotedTop, 0.5);
    EXPECT_LT(chat->tableView->contentOffset().y, bottom);
}

// ---- pictures --------------------------------------------------------------------------------

TEST_F(ChatTapsTest, APictureOpensTheBrowserOverTheChatsPicturesAtTheTappedOne) {
    friendRow();
    const std::string base = http.url("/pictures/");
    storeMsg("p1", Msg::kTypeImage, base + "one.jpg", kFriend, 50);
    // A read-once picture that has not been read yet. Like the animated one below, it must be left
    // out when another picture is browsed.
    storeMsg("burn", Msg::kTypeImage, base + "burn.jpg", kFriend, 40, [](Msg& m) {
        m.isReadDel = 1;
        m.isRead = 0;
    });
    // The space in this name shows that addresses are encoded for the browser: it is expected back
    // as "two%20words.jpg".
    storeMsg("p2", Msg::kTypeImage, base + "two words.jpg", kMe, 30);
    storeMsg("gif", Msg::kTypeImage, base + "dance.gif", kFriend, 20);
    storeMsg("p3", Msg::kTypeImage, base + "three.jpg", kFriend, 10);
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));

    struct Case {
        const char* tapped;
        bool course;
        std::vector<std::string> shown;
        int64_t index;
        std::string address; // of the tapped picture
    };
    // Oldest first, the ordinary pictures are p1, p2 and p3, so p2 is found at index 1. The
    // read-once and the animated picture open alone at index 0. In a chat with a courseId the
    // tapped picture is listed once more at the end, while the index stays on its first place, 2.
    const std::vector<Case> cases = {
        {"p2", false, {"p1", "p2", "p3"}, 1, base + "two%20words.jpg"},
        {"burn", false, {"burn"}, 0, base + "burn.jpg"},
        {"gif", false, {"gif"}, 0, base + "dance.gif"},
        {"p3", true, {"p1", "p2", "p3", "p3"}, 2, base + "three.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped);
        chat->courseId = c.course ? "course-1" : "";
        post(cells::kImageNotification, rowOf(*chat, c.tapped));
        auto shown = browser();
        ASSERT_TRUE(shown);
        EXPECT_EQ(idsOf(shown->contentArray), c.shown);
        EXPECT_EQ(shown->index, c.index);
        ASSERT_EQ(shown->imageAddresses().size(), c.shown.size());
        // The address list and the message list run in parallel, so the index picks the tapped
        // picture's entry in both.
        EXPECT_EQ(shown->imageAddresses()[static_cast<size_t>(c.index)], c.address);
        // The chat remembers the row that was tapped, which is a place among its messages and not
        // the browser's index among the pictures.
        EXPECT_EQ(chat->indexNum, rowOf(*chat, c.tapped));
        // A single tap closes it.
        shown->close();
        settle();
        EXPECT_FALSE(browser());
    }
    // Nothing opens for a row outside the list.
    post(cells::kImageNotification, static_cast<int>(chat->array.size()));
    // The row posted is the size of the list, one past its last index.
    EXPECT_FALSE(browser());
}

// What the browser tells its delegate.
class ChatTapsBrowserDelegate : public ImageBrowserVCDelegate {
public:
    // Records what it is told and routes nothing, so the hand-over from the browser can be checked
    // without the chat acting on the code.
    void QV_imageBrowserVCQRCodeAction(const std::string& text) override { codes.push_back(text); }
    void QV_dismissImageBrowserVC() override { ++dismissed; }
    std::vector<std::string> codes;
    int dismissed = 0;
};

// Drives the browser directly, without a tapped bubble: first the indexes it refuses, then a full
// round of showing, reading a code and closing, and last the pushed form.
TEST_F(ChatTapsTest, TheBrowserOpensOnlyAtAPictureItHasAndTellsItsDelegate) {
    auto chat = openChat(friendRow());
    auto delegate = std::make_shared<ChatTapsBrowserDelegate>();
    // These messages are not stored in the database. The browser works from the list it is given,
    // and the ids only serve to tell which picture it reports on closing.
    auto a = std::make_shared<Msg>();
    a->messageId = "a";
    auto b = std::make_shared<Msg>();
    b->messageId = "b";
    // A picture on this device shows at once.
    const std::string path = platform::AppPaths::home() + "/tmp/local picture.png";
    ASSERT_TRUE(platform::FileSystem::createDirectories(platform::AppPaths::home() + "/tmp"));
    auto image = platform::Image::solidColor(platform::Color::redColor(), {4, 4});
    ASSERT_TRUE(image && platform::FileSystem::writeAtomically(path, image->pngData()));
    // Index 0 is a remote picture and index 1 the local file. The local path contains a space and
    // therefore goes through the same encoding as a web address.
    const std::vector<std::string> addresses = {http.url("/remote.jpg"), QV_ZPImage_QVCell::encodeForQuery(path)};
    using Browser = QV_ImageBrowser_QVViewController;
    // The browser takes a function that yields the addresses, not the addresses themselves. The
    // inner lambda holds its own copy of the list, so it can be called after this line is over.
    auto list = [&](std::vector<std::string> urls) { return [urls] { return urls; }; };
    // With two addresses only the indexes 0 and 1 are valid. An empty list, -1 and 2 are each
    // refused with a null result, and nothing is presented.
    EXPECT_FALSE(Browser::show(chat, delegate, Browser::kTypeModal, {a, b}, 0, list({})));
    EXPECT_FALSE(Browser::show(chat, delegate, Browser::kTypeModal, {a, b}, -1, list(addresses)));
    EXPECT_FALSE(Browser::show(chat, delegate, Browser::kTypeModal, {a, b}, 2, list(addresses)));
    EXPECT_FALSE(browser());

    // Set up before the browser is shown, so that a notification sent too early would be counted
    // too and break the expected count of one.
    NotificationRecorder ended(cells::kImageDidTouchEndNotification);
    auto shown = Browser::show(chat, delegate, Browser::kTypeModal, {a, b}, 1, list(addresses));
    settle();
    ASSERT_EQ(browser(), shown);
    // One page view is made for each address.
    ASSERT_EQ(shown->subViewArray.size(), 2u);
    EXPECT_EQ(shown->currentIndex(), 1);
    ASSERT_TRUE(shown->currentPhotoView);
    // The current page is the local file, so its image has to be there without a download.
    EXPECT_TRUE(shown->currentPhotoView->imageView()->image());
    // A code read closes the browser a second later and hands its text on.
    platform::QrCodeReader::setDetector(
        [](const platform::Image&) { return std::optional<std::string>("https://example.com/code"); });
    shown->readQRCode();
    // The text is handed on one second after the reading. At 0.9 seconds nothing has been reported
    // and the browser is still up; the next 0.2 bring it to 1.1 seconds, past that point.
    settle(0.9);
    EXPECT_TRUE(delegate->codes.empty());
    EXPECT_EQ(browser(), shown);
    settle(0.2);
    EXPECT_EQ(delegate->codes, std::vector<std::string>{"https://example.com/code"});
    settle();
    EXPECT_FALSE(browser());
    // Closing is reported once in each way: by the delegate call and by the notification. The
    // notification's object is the message of the page that was open, here "b" at index 1.
    EXPECT_EQ(delegate->dismissed, 1);
    ASSERT_EQ(ended.count, 1);
    const MsgRef last = ended.objects.back();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->messageId.value_or(""), "b");

    // Pushed, it comes off the stack again.
    auto pushed = Browser::show(chat, delegate, Browser::kTypePush, {a}, 0, list({addresses[0]}));
    settle();
    // A pushed browser is a screen of the navigation stack, so it is looked for there and its
    // close() has to pop it.
    EXPECT_EQ(navigation->topViewController(), pushed);
    pushed->close();
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
}

// The whole path of a code found in a picture: long press, action sheet, detector, closing of the
// browser, and the routing by the chat. The detector is replaced by a fixed answer, so the picture
// can be a plain black square.
TEST_F(ChatTapsTest, AQrCodeInABrowsedPictureIsReadFromItsSheetAndRouted) {
    friendRow();
    const std::string folder = platform::AppPaths::home() + "/tmp/" + kMe;
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
    const std::string path = folder + "/code.png";
    auto image = platform::Image::solidColor(platform::Color::blackColor(), {40, 40});
    ASSERT_TRUE(image && platform::FileSystem::writeAtomically(path, image->pngData()));
    // My own picture with both a web address and a file on this device, the file lying in the
    // folder under tmp that is named after my id.
    storeMsg("code", Msg::kTypeImage, http.url("/code.png"), kMe, 5, [&](Msg& m) { m.setFileName(path); });
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));
    post(cells::kImageNotification, rowOf(*chat, "code"));
    auto shown = browser();
    ASSERT_TRUE(shown);
    const std::string read = localized("ZP_IdentifyTheQrCode");
    const std::vector<std::string> rows{read, localized("ZP_ImageEditTitle"), localized("ImageBrowser_save")};
    // A picture without a code: the toast says so and the browser stays.
    platform::QrCodeReader::setDetector([](const platform::Image&) { return std::optional<std::string>(); });
    // The whole toast list is compared below, so anything reported before this point has to go.
    toasts.clear();
    ASSERT_TRUE(driver->longPress(platform::Point{187.5, 406}));
    ASSERT_TRUE(shown->actionSheetVC);
    // Compares the complete list, so the order of the rows and an extra row matter as well.
    EXPECT_EQ(shown->actionSheetVC->names(), rows);
    // The sheet slides in, and its row can be hit at its final place only after that.
    settle(QV_ZPActionSheet_QVVC::kSlideDuration);
    ASSERT_TRUE(driver->tap(driver->findByText(read)));
    // The choice is reported only after the sheet has slid out and a further delay has passed; the
    // 0.1 takes the clock just beyond that.
    settle(QV_ZPActionSheet_QVVC::kSlideDuration + QV_ZPActionSheet_QVVC::kReportDelay + 0.1);
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_NoQrCode")});
    EXPECT_EQ(browser(), shown);

    // The phone's detector, as it would read this picture.
    platform::QrCodeReader::setDetector(
        [](const platform::Image&) { return std::optional<std::string>("https://example.com/from-code"); });
    // The sheet closed with the first choice, so it has to be opened again. This time the detector
    // yields a text, and the wait after the tap also covers the browser's hand-over delay.
    ASSERT_TRUE(driver->longPress(platform::Point{187.5, 406}));
    ASSERT_TRUE(shown->actionSheetVC);
    settle(QV_ZPActionSheet_QVVC::kSlideDuration);
    ASSERT_TRUE(driver->tap(driver->findByText(read)));
    // The browser closes and what the code opens comes up over the chat.
    settle(QV_ZPActionSheet_QVVC::kSlideDuration + QV_ZPActionSheet_QVVC::kReportDelay + 0.1 +
           QV_ImageBrowser_QVViewController::kQrCodeHandOverSeconds + 0.6);
    EXPECT_FALSE(browser());
    EXPECT_EQ(pageUrl(), "https://example.com/from-code");
}

TEST_F(ChatTapsTest, AShakeTapShakesTheScreenAfresh) {
    auto chat = openChat(friendRow());
    auto root = chat->view();
    // An unrelated animation that would run for 5 seconds. If it is gone after the tap, the shake
    // has cleared what was running on the view, since it cannot have ended by itself so soon.
    auto other = platform::LayerAnimation::basic("opacity");
    other.toValue = 0.5;
    other.duration = 5;
    root->addAnimation(other, "fade");
    auto shake = storeMsg("s", Msg::kTypeShake, "", kMe, 1);
    post(cells::kSystemShakeNotification, shake);
    EXPECT_FALSE(root->animationForKey("fade"));
    const auto* moving = root->animationForKey("transform.translation.x");
    ASSERT_TRUE(moving);
    ASSERT_TRUE(moving->toValue);
    // toValue is a variant, and a movement along x holds a double. The first swing goes to the
    // left, hence the minus sign.
    EXPECT_EQ(std::get<double>(*moving->toValue), -ZPChatTableSource::kShakeOffset);
    ASSERT_TRUE(chat->shakeBgView);
    EXPECT_FALSE(chat->shakeBgView->isHidden());
}

// ---- articles, links, shared cards ----------------------------------------------------------

TEST_F(ChatTapsTest, AnArticleOpensOnlyFromAPublicOrSystemAccount) {
    // The row has to exist before an article from this account is tapped, as the sender alone
    // decides whether it opens.
    storePublicAccount();
    auto chat = openChat(friendRow());
    const Json article = {{"url", "https://news.example.com/1"}, {"title", "Headline"}};
    struct Case {
        const char* from;
        bool opens;
    };
    // The article is the same for each sender. A friend's and even my own stay closed.
    const Case cases[] = {{kFriend, false}, {kMe, false}, {kSystemAccount, true}, {kPublicAccount, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        auto single = storeMsg(std::string("a80-") + c.from, Msg::kTypeGraphic, article.dump(), c.from, 5);
        post(cells::kSystemImage1DidTouchNotification, single);
        EXPECT_EQ(pageUrl(), c.opens ? "https://news.example.com/1" : "(none)");
        if (auto page = ZPChatTapRoutes::shownPage()) {
            EXPECT_EQ(page->title(), "Headline");
            EXPECT_TRUE(page->qv_isGotoBack);
            EXPECT_TRUE(page->isSend);
        }
        backTo(chat);

        // The multi-article bubble posts the article itself: its message
        // in the list tells who sent it.
        const Json second = {{"url", std::string("https://news.example.com/2-") + c.from}, {"title", "Second"}};
        auto multi = std::make_shared<Msg>();
        multi->messageId = std::string("a81-") + c.from;
        multi->type = Msg::kTypeGraphic2;
        multi->fromUserId = c.from;
        multi->content = Json::array({article, second}).dump();
        chat->array.push_back(multi);
        post(cells::kSystemImage2DidTouchNotification, second);
        EXPECT_EQ(pageUrl(), c.opens ? second["url"].get<std::string>() : "(none)");
        // Taken out again, so that the next sender's article is looked up in a list without this
        // one.
        chat->array.pop_back();
        backTo(chat);
    }
}

// A shared card can go three ways: a web address opens as a page, an app link with a registered
// handler asks first, and an app link without one falls back to the card's download page.
TEST_F(ChatTapsTest, ALinkOpensItsPageAndASharedCardsAppLinkWaitsForConsent) {
    auto chat = openChat(friendRow());
    auto link = storeMsg("link", Msg::kTypeLink, Json{{"url", "https://example.com/l"}, {"title", "Link"}}.dump(),
                         kFriend, 5);
    post(cells::kSystemLinkNotification, link);
    ASSERT_EQ(pageUrl(), "https://example.com/l");
    EXPECT_TRUE(ZPChatTapRoutes::shownPage()->isGoBack);
    EXPECT_EQ(ZPChatTapRoutes::shownPage()->title(), "Link");
    backTo(chat);

    std::vector<std::string> opened;
    // Registering the scheme makes this process act as if an app for it were installed. The
    // handler writes to a local variable, so it is removed at the end of the test.
    platform::Application::shared().registerUrlHandler("partnerapp", [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // A shared card keeps its data as JSON in objectId, unlike a link message, which keeps it in
    // content.
    auto card = [&](const std::string& id, const std::string& url) {
        return storeMsg(id, Msg::kTypeShareLink, "", kFriend, 4, [&](Msg& m) {
            m.objectId = Json{{"url", url}, {"downloadUrl", "https://example.com/get"}, {"title", "Partner"}}.dump();
        });
    };
    // A web address: its page, titled by the card.
    post(cells::kShareNotification, card("c-web", "https://example.com/card"));
    ASSERT_EQ(pageUrl(), "https://example.com/card");
    EXPECT_EQ(ZPChatTapRoutes::shownPage()->titleString, "Partner");
    EXPECT_EQ(ZPChatTapRoutes::shownPage()->title(), "Partner");
    backTo(chat);

    // An app link: asked first; cancelled, nothing opens.
    auto appCard = card("c-app", "partnerapp://open?id=9");
    post(cells::kShareNotification, appCard);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message, localized("ZPChatTaps_OpenAppLink"));
    // Button 0 cancels and button 1 confirms.
    alerts[0]->tap(0);
    settle();
    EXPECT_TRUE(opened.empty());
    // Confirmed, the system opens it.
    post(cells::kShareNotification, appCard);
    // The first alert is still in the list, so the new one is the second entry.
    ASSERT_EQ(alerts.size(), 2u);
    alerts[1]->tap(1);
    settle();
    EXPECT_EQ(opened, std::vector<std::string>{"partnerapp://open?id=9"});
    EXPECT_EQ(pageUrl(), "(none)");
    // No app for it: the download page, without asking.
    post(cells::kShareNotification, card("c-none", "otherapp://x"));
    // Still two alerts: the fallback to the download page raised no question.
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_EQ(pageUrl(), "https://example.com/get");
    platform::Application::shared().unregisterUrlHandler("partnerapp");
}

// Sends each address through two kinds of bubble, a link card and an article of the system
// account, and expects the same decision from both.
TEST_F(ChatTapsTest, OnlyAWebAddressOpensTheWebPageAnyOtherLinkLeavesTheScreensAndShowsTheToast) {
    auto chat = openChat(friendRow());
    // The page is laid over the stack as a view, not pushed, so the number of screens must be the
    // same whether or not an address opens.
    const size_t screens = navigation->viewControllers().size();
    // The scheme is matched without regard to case, and an accepted address is passed on as
    // written. Being http or https is not enough: leading spaces, a space in the host and a
    // missing host are refused, and so is an empty address.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com/a", true},
        {"http://example.com/b?c=1", true},
        {"HTTPS://EXAMPLE.COM/c", true},
        {"javascript:alert(document.cookie)", false},
        {"JaVaScRiPt:alert(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/f.txt", false},
        {"  https://example.com/spaced", false},
        {"https://exa mple.com", false},
        {"https://", false},
        {"about:blank", false},
        {"", false},
    };
    // Gives each case its own message ids, l0 and a0, then l1 and a1, so that no insert meets an
    // id already stored.
    int n = 0;
    for (const auto& [url, opens] : cases) {
        SCOPED_TRACE(url);
        const std::string id = std::to_string(n++);
        // A link card, and the same address as an article of the system
        // account and a shared card's download page.
        auto link = storeMsg("l" + id, Msg::kTypeLink, Json{{"url", url}, {"title", "T"}}.dump(), kFriend, 5);
        auto article =
            storeMsg("a" + id, Msg::kTypeGraphic, Json{{"url", url}, {"title", "T"}}.dump(), kSystemAccount, 5);
        for (const auto& [name, msg] : {std::pair{cells::kSystemLinkNotification, link},
                                        std::pair{cells::kSystemImage1DidTouchNotification, article}}) {
            SCOPED_TRACE(name.text);
            // Counted just before the tap. A page would be added to this view, so an equal count
            // afterwards shows that nothing was laid over the chat.
            const size_t views = navigation->navigationView()->subviews().size();
            post(name, msg);
            EXPECT_EQ(pageUrl(), opens ? url : "(none)");
            EXPECT_EQ(navigation->viewControllers().size(), screens);
            EXPECT_EQ(navigation->topViewController(), chat);
            if (opens) {
                EXPECT_TRUE(toasts.empty());
            } else {
                EXPECT_EQ(navigation->navigationView()->subviews().size(), views);
                EXPECT_EQ(toasts, std::vector<std::string>{localized(ZPChatTapRoutes::kNotWebAddressKey)});
            }
            backTo(chat);
        }
    }
    // The toast's text is there in every language.
    EXPECT_NE(localized(ZPChatTapRoutes::kNotWebAddressKey), ZPChatTapRoutes::kNotWebAddressKey);
}

// A message can name a local file in its address or in its file name. For the received pictures
// here, neither may end up among the addresses that the browser loads.
TEST_F(ChatTapsTest, AReceivedPictureNamingALocalFileIsNeverBrowsedFromIt) {
    friendRow();
    const std::string base = http.url("/pictures/");
    // Read-once and animated pictures open alone, from their own address.
    storeMsg("burn-file", Msg::kTypeImage, "file:///etc/passwd", kFriend, 40, [](Msg& m) {
        m.isReadDel = 1;
        m.isRead = 0;
        m.setFileName(std::string("/dev/zero"));
    });
    storeMsg("burn-path", Msg::kTypeImage, "/dev/ptmx", kFriend, 30, [](Msg& m) {
        m.isReadDel = 1;
        m.isRead = 0;
    });
    storeMsg("plain", Msg::kTypeImage, base + "one.jpg", kFriend, 20,
             [](Msg& m) { m.setFileName(std::string("/etc/passwd")); });
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));
    for (const char* id : {"burn-file", "burn-path"}) {
        SCOPED_TRACE(id);
        post(cells::kImageNotification, rowOf(*chat, id));
        auto shown = browser();
        // Both outcomes are accepted, no browser at all or one without addresses, so the browser
        // is closed only if it came up.
        if (shown) {
            EXPECT_TRUE(shown->imageAddresses().empty());
            shown->close();
            settle();
        }
    }
    post(cells::kImageNotification, rowOf(*chat, "plain"));
    auto shown = browser();
    ASSERT_TRUE(shown);
    // The stored file name is passed over and the picture is browsed from its web address.
    EXPECT_EQ(shown->imageAddresses(), std::vector<std::string>{base + "one.jpg"});
}

// Each message here would open something if no recording were running, and that includes the
// article, whose sender is stored as a public account first. The taps are posted one after another
// and checked together, because none of them may have an effect.
TEST_F(ChatTapsTest, DuringARecordingTheOpeningTapsDoNothing) {
    storePublicAccount();
    friendRow();
    storeMsg("p", Msg::kTypeImage, http.url("/p.jpg"), kFriend, 9);
    auto article = storeMsg("a", Msg::kTypeGraphic, Json{{"url", "https://n.example.com"}}.dump(), kPublicAccount, 8);
    auto link = storeMsg("l", Msg::kTypeLink, Json{{"url", "https://l.example.com"}}.dump(), kFriend, 7);
    auto file = storeMsg("f", Msg::kTypeFile, "https://f.example.com/a.pdf", kFriend, 6);
    auto card = storeMsg("c", Msg::kTypeShareLink, "", kFriend, 5,
                         [](Msg& m) { m.objectId = Json{{"url", "https://c.example.com"}}.dump(); });
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));
    // The flag is set directly, so no microphone or recorder takes part.
    chat->recording = true;
    post(cells::kImageNotification, rowOf(*chat, "p"));
    post(cells::kSystemImage1DidTouchNotification, article);
    post(cells::kSystemLinkNotification, link);
    post(cells::kSystemFileNotification, file);
    post(cells::kShareNotification, card);
    EXPECT_FALSE(browser());
    EXPECT_EQ(pageUrl(), "(none)");
    EXPECT_EQ(navigation->topViewController(), chat);
    // Once it is over they act again.
    chat->recording = false;
    post(cells::kSystemLinkNotification, link);
    EXPECT_EQ(pageUrl(), "https://l.example.com");
}

// ---- files, merged records, notices ---------------------------------------------------------

TEST_F(ChatTapsTest, AFileOpensItsDetails) {
    auto chat = openChat(friendRow());
    auto file = storeMsg("f", Msg::kTypeFile, "https://files.example.com/x/report.pdf", kFriend, 5, [](Msg& m) {
        m.setFileName(std::string("/somewhere/else/report.pdf"));
        m.fileSize = 1536;
    });
    post(cells::kSystemFileNotification, file);
    auto detail = top<QV_ZPFileDetail_QVViewController>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->shareFile);
    // The name shown is the last part of the stored path, and the size is passed on as a decimal
    // text.
    EXPECT_EQ(detail->shareFile->fileName, "report.pdf");
    EXPECT_EQ(detail->shareFile->url, "https://files.example.com/x/report.pdf");
    EXPECT_EQ(detail->shareFile->size, "1536");
    // The button counts 1000 bytes to a KB and rounds to two places: 1536 bytes are 1.536, shown
    // as 1.54KB.
    EXPECT_EQ(detail->downloadBtn->currentTitle(), localized("ZP_Download") + "(1.54KB)");
}

// A peer's file of a hostile name: its details show the name and size, and
// it is saved byte for byte under that name made safe, in the download
// folder and nowhere else.
TEST_F(ChatTapsTest, AFileOfAHostileNameShowsItAndIsSavedUnderItInTheDownloadFolder) {
    // The download manager is shared by the process, so receipts from earlier tests are dropped
    // before this one asks for its own.
    platform::DownloadManager::shared().resetForTesting();
    // The name contains no slash, only the "%2f" form of it, so it is a single path component. If
    // it were decoded along the way, it would turn into a path that climbs out of the folder.
    const std::string name = "$(touch x);..%2f..%2fetc%2fpasswd <script>alert(1)<script> `id`.txt";
    const std::string bytes = "line one\nline two\n";
    http.on("GET", "/files/hostile.txt", [bytes](const RecordedRequest&, TestReply& reply) {
        reply.contentType = "application/octet-stream";
        reply.body = bytes;
    });
    // The set of paths under the test's home folder. Taken before and after the download, the two
    // sets show what the download created.
    const auto listing = [] {
        std::set<std::string> paths;
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::AppPaths::home(), ec))
            paths.insert(entry.path().string());
        return paths;
    };
    auto chat = openChat(friendRow());
    auto file = storeMsg("f", Msg::kTypeFile, http.url("/files/hostile.txt"), kFriend, 5, [&](Msg& m) {
        m.setFileName("/home/peer/tmp/7/" + name);
        m.fileSize = static_cast<int64_t>(bytes.size());
    });
    // Taken after the chat has been opened and the message stored, so the files those steps make
    // are not held against the download.
    const auto before = listing();
    post(cells::kSystemFileNotification, file);
    auto detail = top<QV_ZPFileDetail_QVViewController>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->fileTitleLabel->text(), name);
    // The body is 18 bytes, two lines of 9, which is 0.018 of 1000 and rounds to 0.02KB.
    EXPECT_EQ(detail->downloadBtn->currentTitle(), localized("ZP_Download") + "(0.02KB)");

    ASSERT_TRUE(driver->tap(*detail->downloadBtn));
    // Asks for the receipt afresh on each call, so the same lambda serves for polling and for
    // reading the final path.
    const auto done = [&] { return ZPDownloads::manager().receipt(detail->shareFieldUrl, name); };
    ASSERT_TRUE(runUntil([&] { return done().state == platform::DownloadReceipt::Completed; }));
    const std::string saved = done().filePath;
    EXPECT_EQ(std::filesystem::path(saved).filename().string(), name);
    EXPECT_TRUE(platform::FileSystem::isPathInside(ZPDownloads::folder(), saved)) << saved;
    EXPECT_EQ(platform::FileSystem::readFile(saved), bytes);
    // A new path is accepted if it lies inside the download folder, or if the folder's own path
    // begins with it. The second part covers the folder itself and parents made on the way to it.
    for (const auto& path : listing())
        if (!before.count(path) && !platform::FileSystem::isPathInside(ZPDownloads::folder(), path) &&
            !ZPDownloads::folder().starts_with(path))
            ADD_FAILURE() << "made outside the download folder: " << path;
    // The file that the name's "touch x" would leave in the working directory if the name ever
    // reached a shell.
    EXPECT_FALSE(platform::FileSystem::exists("x"));
    // The details screen is opened once more in each language for a snapshot. backTo() removes the
    // one already there, so the screen is built again after the language has changed.
    for (const char* language : {"en", "zh"}) {
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::resetForTesting();
        backTo(chat);
        post(cells::kSystemFileNotification, file);
        driver->settle();
        driver->writeSnapshot(std::string("hostile-name-") + language);
    }
    platform::UserDefaults::standard().set("kLocalLanguage", static_cast<const char*>(nullptr));
    QV_ZPConstant::resetForTesting();
    platform::DownloadManager::shared().resetForTesting();
}

// The profile's isUseGoogleMap picks the map class, while the place handed to either one is the
// same.
TEST_F(ChatTapsTest, ALocationOpensTheMapOfTheUsersServiceInShowModeAtItsPlace) {
    auto chat = openChat(friendRow());
    // For a location, content is the address of the map picture. The place itself is in
    // location_x, the latitude, location_y, the longitude, and objectId, its name.
    auto place = storeMsg("loc", Msg::kTypeLocation, "https://files.example.com/map.jpg", kFriend, 5, [](Msg& m) {
        m.location_x = 22.5431;
        m.location_y = 113.9006;
        m.objectId = std::string("Harbour & Pier");
    });
    struct Case {
        nlohmann::json isUseGoogleMap;
        bool second;
    };
    // A missing value and 0 lead to ZPLocationVC, 1 and 2 to ZPGoogleMapVC. The field is JSON, so
    // null can be tried beside the numbers.
    for (const Case& c : {Case{nullptr, false}, Case{0, false}, Case{1, true}, Case{2, true}}) {
        SCOPED_TRACE(c.isUseGoogleMap.dump());
        server().myself->profile().isUseGoogleMap = c.isUseGoogleMap;
        post(cells::kLocationNotification, place);
        // Either service's screen, with the same entry fields.
        auto check = [](const auto& map) {
            // A failed ASSERT leaves only this lambda, and the loop goes on with the next value.
            // The parameter is generic because the two screens are separate types here that merely
            // share field names.
            ASSERT_TRUE(map);
            EXPECT_EQ(static_cast<int>(map->locationType), 2);
            ASSERT_EQ(map->locations.size(), 1u);
            // Coordinates are passed as texts with six decimals, so 22.5431 becomes "22.543100".
            EXPECT_EQ(map->locations[0].latitude, "22.543100");
            EXPECT_EQ(map->locations[0].longitude, "113.900600");
            EXPECT_EQ(map->locations[0].title, "Harbour & Pier");
            EXPECT_EQ(map->placeNames, "Harbour & Pier");
        };
        if (c.second) {
            check(top<ZPGoogleMapVC>());
        } else {
            check(top<ZPLocationVC>());
            // top() uses a dynamic cast, which also accepts a derived class. This line makes sure
            // that the screen is not the Google one.
            EXPECT_FALSE(top<ZPGoogleMapVC>());
        }
        backTo(chat);
    }
}

TEST(ChatTapsFileSizeTest, FileSizesReadAsPeopleReadThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0 B"}, {"1023", "1023 B"}, {"1024", "1.0 KB"}, {"5242880", "5.0 MB"},
        {"3221225472", "3.0 GB"}, {"", ""}, {"12a", "12a"}, {"-4", "-4"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(QV_ZPFileDetail_QVViewController::sizeText(bytes), text) << bytes;
}

// The log is a screen of its own on top of the chat, and both can show pictures. The test checks
// that a tap in the log is answered from the log's messages and leaves the chat below untouched.
TEST_F(ChatTapsTest, AMergedRecordOpensTheLogWhichHandlesTheTapsOfItsOwnBubbles) {
    friendRow();
    const std::string base = http.url("/merged/");
    // A picture in the chat itself, which must not appear when the log's pictures are browsed.
    storeMsg("mine-pic", Msg::kTypeImage, base + "chat.jpg", kFriend, 60);
    // Each entry of a record is JSON written out as text, so the record's content is an array of
    // strings and not of objects.
    auto wire = [](const std::string& id, int type, const std::string& content, const std::string& from) {
        return Json{{"messageId", id}, {"type", type},       {"content", content},
                    {"fromUserId", from}, {"toUserId", "10061"}, {"timeSend", 1700000000}}
            .dump();
    };
    // The third entry cannot be read as a message and is left out without stopping the rest, so m3
    // moves up to row 2.
    const Json list = Json::array({wire("m1", Msg::kTypeText, "hello", kMe),
                                   wire("m2", Msg::kTypeImage, base + "first.jpg", "10061"), "not a message",
                                   wire("m3", Msg::kTypeImage, base + "second.jpg", kMe)});
    auto record = storeMsg("rec", Msg::kTypeChatRecord, list.dump(), kFriend, 5,
                           [](Msg& m) { m.objectId = std::string("Ann and Bob"); });
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));
    post(cells::kSystemMergeRelayNotification, record);
    auto log = top<QV_ZPChatLog_QVVC>();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->title(), "Ann and Bob");
    EXPECT_EQ(idsOf(log->array), (std::vector<std::string>{"m1", "m2", "m3"}));
    for (const auto& m : log->array) EXPECT_TRUE(m->isNotUpdateHeight);
    ASSERT_EQ(log->tableView->numberOfRows(0), 3);
    settle();
    // Every message is drawn as received, mine too: on the left, over the
    // log's grey.
    EXPECT_FALSE(log->array[0]->getIsMySend());
    auto first = std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(log->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(first && first->bubbleBg);
    EXPECT_LT(first->bubbleBg->frameInWindow().maxX(), platform::Screen::width() / 2 + 40);
    EXPECT_LT(first->bubbleBg->frameInWindow().x(), 80);
    EXPECT_FALSE(driver->writeSnapshot("chat_log_merged").empty());
    const PixelProbe probe(window->snapshot());
    // A point close to the lower left corner, below the three messages, where just the background
    // is drawn.
    const auto grey = probe.at({10, platform::Screen::height() - 10});
    EXPECT_TRUE(PixelProbe::near(grey, platform::Color::fromRgb(QV_ZPChatLog_QVVC::kBackgroundRgb)))
        << PixelProbe::describe(grey);

    // A picture of the log: the log's own pictures, not the chat's.
    post(cells::kImageNotification, 2);
    auto shown = browser();
    ASSERT_TRUE(shown);
    // Row 2 is m3. Among the log's pictures, m2 and m3, it has index 1.
    EXPECT_EQ(idsOf(shown->contentArray), (std::vector<std::string>{"m2", "m3"}));
    EXPECT_EQ(shown->index, 1);
    // The chat's own picture list was not filled, so the chat did not answer the same notification
    // from beneath the log.
    EXPECT_TRUE(chat->allChatImageArr.empty());
}

// A notice is routed by its remindType: 916 opens the join request, 83 asks the server for a red
// packet, and 1 stands for the kinds that do nothing.
TEST_F(ChatTapsTest, AJoinRequestNoticeOpensTheRequestAndARedPacketNoticeAsksForThePacket) {
    auto chat = openGroupChat(teamRow());
    // Built in memory and not stored, as the tap hands over the message itself. What objectId
    // means depends on the kind; for a red packet it is the packet's id.
    auto notice = [&](const std::string& id, int64_t kind, const std::string& objectId) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeTip;
        m->content = "Bob asks to join";
        m->remindType = kind;
        m->objectId = objectId;
        return m;
    };
    post(cells::kRemindNotification, notice("n916", 916, ""));
    auto request = top<QV_ZPVerifyDetail_QVVC>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->msg->messageId.value_or(""), "n916");
    EXPECT_EQ(request->room, chat->room);
    // The request screen refers to its chat through a weak pointer, so it has to be locked for the
    // comparison.
    EXPECT_EQ(request->chatVC.lock(), chat);
    backTo(chat);

    // Other notices do nothing.
    post(cells::kRemindNotification, notice("n1", 1, "x"));
    EXPECT_EQ(navigation->topViewController(), chat);
    EXPECT_FALSE(chat->isDidRedPacketRemind);

    // The flag is raised by the tap itself, while the request travels over HTTP and has to be
    // waited for. The packet's id from objectId arrives as the form field "id".
    post(cells::kRemindNotification, notice("n83", 83, "packet-42"));
    EXPECT_TRUE(chat->isDidRedPacketRemind);
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/redPacket/getRedPacket").empty(); }));
    EXPECT_EQ(http.requestsTo("/redPacket/getRedPacket")[0].formValue("id"), "packet-42");
}

} // namespace

namespace {

// Checks the page by touch and by sight: which view would be hit near the bottom edge, and what
// colour is drawn there. Either check alone could miss a chat bar that shows through or one that
// still takes taps.
TEST_F(ChatTapsTest, ALinksPageCoversTheChatAndItsBackButtonLeadsBack) {
    auto chat = openChat(friendRow());
    auto link = storeMsg("link-back", Msg::kTypeLink,
                         Json{{"url", "https://example.com/back"}, {"title", "Back"}}.dump(), kFriend, 5);
    post(cells::kSystemLinkNotification, link);
    auto page = ZPChatTapRoutes::shownPage();
    ASSERT_TRUE(page);
    // The frames have to be final before views are looked up by position and pixels are read.
    settle();
    driver->layout();
    // The page reaches the bottom of the window: nothing of the chat
    // (its input bar) is hit or drawn there.
    const auto bounds = window->bounds();
    ASSERT_FALSE(driver->writeSnapshot("link-page").empty());
    const PixelProbe probe(window->snapshot());
    // The colour at the middle of the window serves as the page's own. The strip near the bottom
    // is compared with it, so no fixed colour is written into the test.
    const platform::Color body = probe.at(platform::Point(bounds.width() / 2, bounds.height() / 2));
    // Samples a row 60 points above the bottom edge, every 20 points from x = 10 across the whole
    // width, which would also find a narrow button showing between two samples of a coarser step.
    for (double x = 10; x < bounds.width(); x += 20) {
        const platform::Point bottom(x, bounds.height() - 60);
        auto hit = driver->viewAt(bottom);
        ASSERT_TRUE(hit);
        EXPECT_TRUE(hit->isDescendantOf(*page->view())) << hit->className() << " at x " << x;
        EXPECT_TRUE(PixelProbe::near(probe.at(bottom), body)) << "at x " << x;
    }
    // Its back button takes it away.
    ASSERT_TRUE(page->qv_gotoBackBtn);
    ASSERT_TRUE(driver->tap(page->qv_gotoBackBtn));
    settle();
    // The test still holds the page, so its view can be asked whether it has left the window.
    EXPECT_FALSE(page->view()->superview());
    EXPECT_EQ(navigation->topViewController(), chat);
}

} // namespace
