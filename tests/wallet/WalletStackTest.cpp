// The wallet against the whole local stack (the development API server with
// its ledger, and its Prosody), one stack for the suite, whose clock the
// suite may move on: the pay password set, changed and reset from the
// security settings; a transfer typed on the transfer screen and signed by
// the sheet, which the ledger books and which reaches the payee through
// Prosody, its detail turned received only by the server's word; the
// requests the stack refuses; the payee confirming in the app; a
// transfer nobody received coming back a day later on the stack's clock;
// a lucky red packet sent into a room of four, which reaches a member's
// raw client through the room and gives three members one share each,
// once, and nobody else any; a red packet nobody opened going back a
// day later, its detail telling so; a receiving code read from its
// picture in a chat and paid on the sheet; and a payment code read from
// its pictures and charged without a pay password, once and while fresh;
// and the whole money road (the pay password, a bank top-up, a transfer,
// red packets one-to-one and in a group, a withdrawal the operator
// approves), each balance its journal and each bill its rows after every
// step.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppAlert.h"
#include "ApiCall.h"
#include "CodePayments.h"
#include "CodeScanner.h"
#include "ImageView.h"
#include "Label.h"
#include "HBImageViewList.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QrCodeReader.h"
#include "TextsShownCut.h"
#include "ZPChatCellNotifications.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "HttpClient.h"
#include "ListenAlone.h"
#include "LocalStack.h"
#include "Md5.h"
#include "NotificationCenter.h"
#include "Database.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_AddBankCard_QVView.h"
#include "QV_BankRecharge_QVVC.h"
#include "QV_WithdrawalToBackground_QVViewController.h"
#include "QV_ZPRecordCode_QVVC.h"
#include "QV_ZPRecordTB_QVCell.h"
#include "LiveRooms.h"
#include "ReviewWithdrawals.h"
#include "QV_BtnInCenter_QVCell.h"
#include "QV_ForgetPayPsw_QVVC.h"
#include "QV_ZPCollectMoney_QVVC.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPPay_QVViewController.h"
#include "QV_ZPRPacketList_QVCell.h"
#include "QV_ZPSecuritySetting_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPRedInputView.h"
#include "QV_ZPSendRedPacket_QVViewController.h"
#include "QV_ZPTransferDeatil_QVVC.h"
#include "QV_ZPTransferNotice_QVCell.h"
#include "QV_ZPTransferNotice_QVVC.h"
#include "QV_ZPTransfer_QVViewController.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "QV_ZPGetPacketList.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "RedPacketView.h"
#include "RedPackets.h"
#include "StackClientSetup.h"
#include "StackPeople.h"
#include "TestRun.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "Ledger.h"
#include "XmppRoom.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPChatNotifications.h"
#include "ZPMoneyAction.h"
#include "ZPMoneyDigest.h"
#include "ZPMultipleLogin.h"
#include "ZPSessionNotifications.h"
#include "ZPServer+Wallet.h"
#include "groups/GroupsTestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <regex>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("WalletStackTest", 120);

namespace {

constexpr const char* kWalletStackKey = "wallet-stack-key";
constexpr const char* kWalletStackPay = "135790";

// Seconds the stack's clock is ahead of the system's: a test moves it on to
// let a day pass on the server.
std::atomic<int64_t> walletStackClockAhead{0};

double walletStackNow() {
    const double system =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return system + static_cast<double>(walletStackClockAhead.load());
}

// A loopback HTTP server on a thread of its own, from listen() (its routes
// set) until stop(), which the maker's destructor calls before its own
// members go.
class WalletStackLoopback {
public:
    WalletStackLoopback(const WalletStackLoopback&) = delete;
    WalletStackLoopback& operator=(const WalletStackLoopback&) = delete;

protected:
    WalletStackLoopback() = default;
    ~WalletStackLoopback() { stop(); }
    void listen() {
        // One request a connection: none is left waiting when it stops.
        server_.set_keep_alive_max_count(1);
        // Bound and listening here: requests wait for the loop below.
        devserver::listenAlone(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    httplib::Server server_;

private:
    int port_ = 0;
    std::thread thread_;
};

// A loopback pass-through in front of the stack's API: the app's requests
// go on to the stack unchanged and come back with its reply, and the form
// of each is kept, so a test sees what went out while the stack answers.
class WalletStackTap : public WalletStackLoopback {
public:
    struct Sent {
        std::string path;
        std::multimap<std::string, std::string> form;
    };

    explicit WalletStackTap(int stackPort) {
        server_.Post(R"(/.*)", [this, stackPort](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                sent_.push_back({request.path, {request.params.begin(), request.params.end()}});
            }
            httplib::Client stack("127.0.0.1", stackPort);
            stack.set_read_timeout(30);
            const auto reply =
                stack.Post(request.path.c_str(), request.body, request.get_header_value("Content-Type").c_str());
            if (!reply) {
                response.status = 502;
                return;
            }
            response.status = reply->status;
            response.set_content(reply->body, reply->get_header_value("Content-Type").c_str());
        });
        listen();
    }
    ~WalletStackTap() { stop(); }

    std::string url() const { return address(); }
    // A field of a form sent, "" when it has none.
    static std::string field(const std::multimap<std::string, std::string>& form, const std::string& name) {
        const auto found = form.find(name);
        return found == form.end() ? std::string() : found->second;
    }
    // The forms sent to that path ("/zinTransfer/sendTransfer"), in order.
    std::vector<std::multimap<std::string, std::string>> formsTo(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::multimap<std::string, std::string>> forms;
        for (const auto& s : sent_)
            if (s.path == path) forms.push_back(s.form);
        return forms;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
};

// A loopback host of one picture, as a chat's received picture is fetched
// from its address.
class WalletStackPictureHost : public WalletStackLoopback {
public:
    explicit WalletStackPictureHost(std::string png) : png_(std::move(png)) {
        server_.Get("/picture.png", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(png_, "image/png");
        });
        listen();
    }
    ~WalletStackPictureHost() { stop(); }

    std::string url() const { return address() + "picture.png"; }

private:
    std::string png_;
};

class WalletStackTest : public ChatScreenTest {
protected:
    using Json = nlohmann::json;
    using User = LocalStack::SignedInUser;
    using Detail = QV_ZPTransferDeatil_QVVC;
    using Step = QV_ZPPayPassword_QVVC;

    using Person = StackPerson;

    static void SetUpTestSuite() {
        LocalStack::Options options;
        options.apiKey = kWalletStackKey;
        options.xmppLogLevel = "info";
        options.clock = walletStackNow;
        stack = std::make_unique<LocalStack>(options);
    }
    static void TearDownTestSuite() { stack.reset(); }

    void SetUp() override {
        ChatScreenTest::SetUp();
        ASSERT_TRUE(stack);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double) {
            overlays.push_back(text);
        };
        // The security settings show their plain rows, the pay-password
        // card last.
        auto& config = *server().config;
        config.wechatLoginStatus = 0;
        config.qqLoginStatus = 0;
        config.isQestionOpen = 0;
        // Ann, and her friends Bob and Cy: numbers of their own for each test.
        static int accounts = 0;
        const int64_t base = 13900006100LL + 3 * accounts++;
        const auto annUser = stack->signedInUser(std::to_string(base), "Ann");
        ann = {std::to_string(base), annUser.password, std::to_string(annUser.userId)};
        bob = makeFriend(std::to_string(base + 1), "Bob", annUser.userId);
        cy = makeFriend(std::to_string(base + 2), "Cy", annUser.userId);
    }
    void TearDown() override {
        for (auto& raw : rawClients)
            if (raw->stream) {
                raw->stream->onPresence = nullptr;
                raw->stream->disconnect();
            }
        rawRooms.clear();
        rawClients.clear();
        if (window) window->setRootViewController(nullptr);
        platform::QrCodeReader::resetForTesting();
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        client.reset();
        AppDelegateHooks::resetForTesting();
        ChatScreenTest::TearDown();
    }

    static Person makeFriend(const std::string& phone, const std::string& name, int64_t friendOf) {
        return makeStackFriend(*stack, phone, name, friendOf);
    }
    // The app signed in as that person, online in the chat.
    void signInApp(const Person& person) {
        ASSERT_TRUE(client->signIn(person.phone, person.password).ok());
        ASSERT_TRUE(client->loginXmpp());
    }
    // The app's own login, as the stack's helpers take it.
    static User appUser() {
        User user;
        user.userId = ZPServer::sharedServer().user_id();
        user.token = ZPServer::sharedServer().access_token.value_or("");
        return user;
    }
    static int64_t balance(const Person& person) {
        return stack->api().changeBalance(std::stoll(person.id), 0).value_or(-1);
    }
    static int64_t stackTime() { return static_cast<int64_t>(std::floor(walletStackNow())); }

    // ---- HTTP as the other users' apps speak it

    // A request of a money path that carries its own "time" and "secret".
    static Json postSigned(const User& user, const std::string& path,
                           std::vector<std::pair<std::string, std::string>> fields) {
        httplib::Params form(fields.begin(), fields.end());
        form.insert({"access_token", user.token});
        httplib::Client http("127.0.0.1", stack->api().port());
        http.set_read_timeout(30);
        const auto reply = http.Post(("/" + path).c_str(), form);
        return reply ? Json::parse(reply->body, nullptr, false) : Json();
    }
    // A transfer of `money` (yuan as typed) to `toUserId`, signed with the
    // pay password at that time.
    static Json sendTransfer(const User& from, const std::string& toUserId, const std::string& money, int64_t time,
                             const std::string& payPassword = kWalletStackPay) {
        const zpmoneydigest::Signer signer{kWalletStackKey, std::to_string(from.userId), from.token};
        const auto amount = ZPMoneyAmount::fromTyped(money);
        EXPECT_TRUE(amount) << money;
        const std::string secret =
            zpmoneydigest::spending(signer, time, amount.value_or(ZPMoneyAmount()), payPassword);
        return postSigned(from, "zinTransfer/sendTransfer",
                          {{"toUserId", toUserId},
                           {"money", money},
                           {"remark", ""},
                           {"time", std::to_string(time)},
                           {"secret", secret}});
    }
    // A request of `path` about the object `id`, with the user-bound double
    // digest: M( M(K + t) + userId + token ).
    static Json postUserBound(const User& user, const std::string& path, const std::string& id, int64_t time) {
        const std::string t = std::to_string(time);
        const std::string secret = platform::md5Hex(platform::md5Hex(std::string(kWalletStackKey) + t) +
                                                    std::to_string(user.userId) + user.token);
        return postSigned(user, path, {{"id", id}, {"time", t}, {"secret", secret}});
    }
    static Json receiveTransfer(const User& payee, const std::string& id, int64_t time) {
        return postUserBound(payee, "zinTransfer/receiveTransfer", id, time);
    }
    // A red packet opened as another member's app opens it.
    static Json openPacket(const User& user, const std::string& id) {
        return postUserBound(user, "redPacket/openRedPacket", id, stackTime());
    }
    static int64_t resultCode(const Json& reply) {
        return reply.is_object() ? reply.value("resultCode", int64_t{-1}) : -1;
    }
    // The stack's answer to a check of the user's pay password.
    static int64_t checkPayPassword(const User& user, const std::string& digits) {
        return resultCode(stack->requestAs(user, "user/checkPayPassword", {{"payPassword", platform::md5Hex(digits)}}));
    }

    // ---- raw XMPP clients of the other users

    using RawClient = StackRawClient;
    RawClient& rawClient(const User& user) {
        rawClients.push_back(StackRawClient::connect(*stack, *client, user));
        return *rawClients.back();
    }
    // A chat message of `type` from the raw client's user to `to`, about
    // the transfer `objectId`.
    void sendAs(RawClient& raw, const Person& from, const Person& to, int type, const std::string& objectId,
                const std::string& content) {
        Msg m;
        m.setMsgId();
        m.type = type;
        m.fromUserId = from.id;
        m.fromUserName = "Peer";
        m.toUserId = to.id;
        m.objectId = objectId;
        m.content = content;
        m.timeSend = walletStackNow();
        auto stanza = platform::XmlElement::message("chat", stack->xmpp().jid(to.id), *m.messageId);
        platform::xmppstanza::addReceiptRequest(stanza);
        stanza.setBody(m.toBodyText());
        ASSERT_TRUE(raw.stream->send(stanza));
    }

    // ---- the app's screens

    template <class Screen>
    std::shared_ptr<Screen> top() const {
        return std::dynamic_pointer_cast<Screen>(navigation->topViewController());
    }
    // Lets a push or pop slide in and what it started run.
    void settleSlide() {
        advance(0.35);
        settle(0.3);
    }
    // Pumps the loop on real sockets until the screen's requests are
    // answered.
    void answered(const std::shared_ptr<platform::ViewController>& screen) {
        EXPECT_TRUE(client->runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(screen); }));
        settleSlide();
    }
    // Types into the top pay-password step and lets what it starts run.
    void typeStep(const std::string& digits) {
        auto step = top<Step>();
        ASSERT_TRUE(step);
        ASSERT_TRUE(step->textField->isFirstResponder());
        ASSERT_TRUE(driver->typeText(digits));
        settle(0.1);
        answered(step);
    }
    // A new pay password typed on the new-entry step and repeated, the
    // finish tapped and its request answered; the repeat step.
    std::shared_ptr<Step> enterNewPayPassword(const std::string& digits) {
        typeStep(digits);
        typeStep(digits);
        auto repeat = top<Step>();
        EXPECT_TRUE(repeat && repeat->type == Step::kRepeat);
        if (!repeat) return nullptr;
        EXPECT_TRUE(driver->tap(repeat->nextBtn));
        settle(0.1);
        answered(repeat);
        return repeat;
    }
    std::shared_ptr<QV_ZPSecuritySetting_QVVC> openSettings() {
        auto screen = std::make_shared<QV_ZPSecuritySetting_QVVC>();
        navigation->pushViewController(screen, false);
        settle(0.3);
        return screen;
    }
    // A row of the security settings' pay-password card (0 set or change,
    // 1 forgot), tapped.
    void tapPayRow(QV_ZPSecuritySetting_QVVC& settings, int row) {
        const int card = static_cast<int>(settings.items.size()) - 1;
        auto cell = settings.tableView->cellForRowAtIndexPath(platform::IndexPath{card, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(cell));
        settleSlide();
    }
    // The stack's check of a pay password of the app's user.
    bool stackTakesPayPassword(const std::string& digits) {
        return checkPayPassword(appUser(), digits) == devserver::code::kSuccess;
    }
    // The message of the transfer's chat row read back from the store.
    static MsgRef storedTransfer(const std::string& peer, const std::string& transferId) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(peer);
        if (!list) return nullptr;
        for (const auto& m : *list)
            if (m->typeValue() == Msg::kTypeTransfer && m->objectId == transferId) return m;
        return nullptr;
    }
    // A text message of that conversation with that content is stored.
    static bool storedText(const std::string& peer, const std::string& content) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(peer);
        if (!list) return false;
        return std::any_of(list->begin(), list->end(), [&](const MsgRef& m) {
            return m->typeValue() == Msg::kTypeText && m->content == content;
        });
    }
    // The tips of a conversation that say a transfer was received.
    static size_t receiptTips(const std::string& peer) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(peer);
        if (!list) return 0;
        const std::string said = localized("ZP_ReceivedYourTransfer");
        return static_cast<size_t>(std::count_if(list->begin(), list->end(), [&](const MsgRef& m) {
            return m->typeValue() == Msg::kTypeTip && m->content.value_or("").find(said) != std::string::npos;
        }));
    }
    // The payment account's notice about the transfer, as stored in its
    // conversation.
    static MsgRef storedNotice(const std::string& transferId) {
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(QV_ZPTransferNotice_QVVC::kPaymentUserId);
        if (!list) return nullptr;
        for (const auto& m : *list)
            if (m->objectId == transferId) return m;
        return nullptr;
    }
    // The detail, opened as the chat opens it from the transfer's bubble,
    // with its first answer.
    std::shared_ptr<Detail> openDetail(Chat& chat, const MsgRef& msg) {
        chat.QV_onDidTransfer(msg);
        settleSlide();
        auto detail = top<Detail>();
        EXPECT_TRUE(detail);
        if (detail) {
            EXPECT_TRUE(client->runUntil([&] { return detail->type != Detail::kTypeNone; }));
        }
        return detail;
    }
    // Types the amount on the transfer screen, taps the button and types
    // the six digits on the sheet.
    void payOnScreen(QV_ZPTransfer_QVViewController& screen, const std::string& amount) {
        ASSERT_TRUE(driver->tap(screen.countTextField));
        ASSERT_TRUE(driver->typeText(amount));
        TGBaseViewController::endEditingInKeyWindow();
        ASSERT_TRUE(driver->tap(screen.transferBtn));
        settle(0.1);
        ASSERT_TRUE(screen.verVC());
        ASSERT_TRUE(driver->typeText(kWalletStackPay));
        settle(0.05);
    }

    // A refused sheet: its six digits stay until a second after the refusal
    // on the run loop's clock, then it is emptied.
    void expectDigitsClearedASecondLater(QV_ZPVerifyPay_QVVC& sheet) {
        EXPECT_EQ(sheet.textField->text().size(), 6u);
        advance(0.75);
        settle(0.05);
        EXPECT_EQ(sheet.textField->text().size(), 6u);
        advance(0.3);
        settle(0.05);
        EXPECT_EQ(sheet.textField->text(), "");
    }

    // ---- red packets

    // Another account of this test, a friend of Ann's on the stack.
    Person anotherFriend(const std::string& name) {
        static int others = 0;
        return makeFriend(std::to_string(13900009100LL + others++), name, std::stoll(ann.id));
    }
    // The group of Ann (the app) and those friends, made as the messages
    // tab's plus menu makes it (the friend picker, the chat room on Prosody,
    // "room/add" with the picks); its chat, opened on top.
    std::shared_ptr<Chat> makeGroupWith(const std::vector<std::pair<Person, std::string>>& members) {
        for (const auto& [person, name] : members) friendRow(person.id, name);
        auto picker = pushNewGroupPicker(*navigation, std::stoll(ann.id), "Ann");
        EXPECT_TRUE(client->runUntil([&] { return pickerIsGrouped(*picker); }));
        for (const auto& member : members) EXPECT_TRUE(tapPickerRow(*picker, member.first.id)) << member.second;
        picker->onAdd();
        const std::string jid = picker->room->roomJid.value_or("");
        EXPECT_FALSE(jid.empty());
        std::shared_ptr<Chat> chat;
        EXPECT_TRUE(client->runUntil([&] {
            chat = top<Chat>();
            return chat && chat->roomJid == jid && chat->roomId && !chat->roomId->empty();
        })) << "the group's chat is not on top";
        settleSlide();
        return chat;
    }
    // The raw client's user in the group's chat room, under its own id.
    void joinRoom(RawClient& raw, const User& user, const std::string& roomJid) {
        rawRooms.push_back(std::make_unique<platform::XmppRoom>(
            *raw.stream, roomJid + "@" + stack->xmpp().mucDomain(), std::to_string(user.userId)));
        auto* room = rawRooms.back().get();
        raw.stream->onPresence = [room](const platform::XmlElement& e) { room->handlePresence(e); };
        ASSERT_TRUE(room->join());
        ASSERT_TRUE(client->runUntil([&] { return room->joined(); })) << user.userId << " is not in the room";
    }
    // The journal's rows about that object, as (user, fen, kind).
    using JournalRow = std::tuple<int64_t, int64_t, int64_t>;
    static std::vector<JournalRow> journalOf(const std::string& reference) {
        std::vector<JournalRow> rows;
        auto opened =
            platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        EXPECT_TRUE(opened);
        if (!opened) return rows;
        auto rs = opened.database->executeQuery(
            "SELECT userId, fen, kind FROM ledger_journal WHERE reference = ? ORDER BY seq", reference);
        while (rs && rs.next()) rows.emplace_back(rs.int64ForColumn(0), rs.int64ForColumn(1), rs.int64ForColumn(2));
        return rows;
    }
    static int64_t kindOf(devserver::ledger::Kind kind) { return static_cast<int64_t>(kind); }
    // The person's share in an open's (or a detail's) reply, in fen; -1
    // when the reply lists none of theirs.
    static int64_t shareOf(const Json& data, const std::string& userId) {
        if (!data.is_object() || !data.contains("list") || !data["list"].is_array()) return -1;
        for (const auto& row : data["list"])
            if (row.value("userId", std::string()) == userId)
                return ZPMoneyAmount::fromServer(row.value("money", Json())).value_or(ZPMoneyAmount::fromFen(-1)).fen();
        return -1;
    }
    // The app's balance read again, as the chat does after each money
    // action.
    void refreshBalance(Chat& chat, int64_t expectedFen) {
        ZPServer::sharedServer().wallet().QV_getUserMoenyToView(chat.balanceReply());
        ASSERT_TRUE(client->runUntil(
            [&] { return AppDelegateHooks::shared().myMoney() == ZPMoneyAmount::fromFen(expectedFen); }));
    }
    // The chat's red-packet entry opened, the amount (and, in a group, the
    // count) typed on the first page, send tapped, the six digits typed on
    // the sheet and the reply waited for: the screen has closed and the
    // chat shows the red packet, which it returns.
    MsgRef sendPacketOnScreen(Chat& chat, const std::string& amount, const std::string& count) {
        if (chat.roomJid && !chat.roomJid->empty()) chat.sendGiftToRoom();
        else chat.sendGift();
        settleSlide();
        auto screen = top<QV_ZPSendRedPacket_QVViewController>();
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        // The first page: lucky in a group, normal one-to-one.
        const auto page = screen->pages().front();
        EXPECT_EQ(page, screen->isRoom ? screen->luckyView : screen->nomalView);
        if (!count.empty()) {
            EXPECT_TRUE(driver->tap(page->qv_countTextField));
            EXPECT_TRUE(driver->typeText(count));
        }
        EXPECT_TRUE(driver->tap(page->qv_moneyTextField));
        EXPECT_TRUE(driver->typeText(amount));
        TGBaseViewController::endEditingInKeyWindow();
        EXPECT_TRUE(driver->tap(page->qv_sendButton));
        settle(0.1);
        EXPECT_TRUE(screen->verVC()) << "no sheet; toasts: " << testing::PrintToString(toasts);
        if (!screen->verVC()) return nullptr;
        EXPECT_TRUE(driver->typeText(kWalletStackPay));
        settle(0.05);
        EXPECT_TRUE(client->runUntil([&] { return top<Chat>().get() == &chat; })) << "the screen stays";
        settleSlide();
        const MsgRef sent = chat.array.empty() ? nullptr : chat.array.back();
        EXPECT_TRUE(sent && sent->typeValue() == Msg::kTypeRedPacket);
        return sent && sent->typeValue() == Msg::kTypeRedPacket ? sent : nullptr;
    }
    // The red packet's open card on the window, if one is shown.
    std::shared_ptr<RedPacketView> shownCard() const {
        for (const auto& v : window->subviews())
            if (auto card = std::dynamic_pointer_cast<RedPacketView>(v)) return card;
        return nullptr;
    }
    static std::string messageOf(const Json& reply) { return reply.is_object() ? reply.value("resultMsg", "") : ""; }

    // ---- balance and ledger

    // The user's balance is `fen`, the sum of their journal on the stack,
    // and their bill, as their app asks for it, lists that journal's rows
    // newest first, each with its fen and kind.
    static void expectBalanceAndLedgerAgree(const User& user, int64_t fen) {
        SCOPED_TRACE("user " + std::to_string(user.userId));
        EXPECT_EQ(stack->api().changeBalance(user.userId, 0).value_or(-1), fen);
        std::vector<std::pair<int64_t, int64_t>> journal;
        int64_t sum = 0;
        auto opened =
            platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        ASSERT_TRUE(opened);
        auto rs = opened.database->executeQuery(
            "SELECT fen, kind FROM ledger_journal WHERE userId = ? ORDER BY seq DESC", user.userId);
        while (rs && rs.next()) {
            journal.emplace_back(rs.int64ForColumn(0), rs.int64ForColumn(1));
            sum += rs.int64ForColumn(0);
        }
        EXPECT_EQ(sum, fen) << "the balance is its journal's sum";
        const Json bill =
            stack->requestAs(user, "user/consumeRecord/list", {{"pageIndex", "0"}, {"pageSize", "100"}});
        ASSERT_EQ(resultCode(bill), devserver::code::kSuccess) << bill.dump();
        std::vector<std::pair<int64_t, int64_t>> rows;
        for (const auto& row : bill["data"].value("pageData", Json::array()))
            rows.emplace_back(
                ZPMoneyAmount::fromServer(row.value("money", Json())).value_or(ZPMoneyAmount::fromFen(-1)).fen(),
                row.value("type", int64_t{0}));
        EXPECT_EQ(rows, journal) << "the bill's rows are the journal's";
    }
    // A stack command as scripts/run-server sends it; its data.
    static Json stackCommand(const std::string& name, std::vector<std::pair<std::string, std::string>> fields) {
        auto options = stack->api().options();
        options.port = stack->api().port();
        Json data;
        std::string error;
        EXPECT_TRUE(devserver::sendStackCommand(options, {name, std::move(fields)}, &data, &error)) << error;
        return data;
    }

    // ---- paying by code

    // The stack's clock set to the app's own (the manual clock's wall
    // time): the codes carry the device's clock, which the stack compares
    // with its own. The app, when signed in, reads the server's time again.
    void alignStackClockWithApp() {
        const double system =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        walletStackClockAhead = static_cast<int64_t>(std::llround(clock->wallNow() - system));
        if (ZPServer::sharedServer().access_token) {
            ASSERT_TRUE(client->request([](ZPServer& s, const auto& to) { s.getCurrentTimeToView(to); }).ok());
        }
    }
    // A payment code charged as the charger's app charges it (mode 1): over
    // the code and the amount, no pay password.
    static Json chargeCode(const User& charger, const std::string& code, const std::string& money) {
        const zpmoneydigest::Signer signer{kWalletStackKey, std::to_string(charger.userId), charger.token};
        const int64_t time = stackTime();
        const auto amount = ZPMoneyAmount::fromTyped(money);
        EXPECT_TRUE(amount) << money;
        return postSigned(charger, "pay/codePayment",
                          {{"paymentCode", code},
                           {"money", money},
                           {"time", std::to_string(time)},
                           {"desc", ""},
                           {"secret", zpmoneydigest::codePayment(signer, time, amount.value_or(ZPMoneyAmount()), code)}});
    }
    // The journal's rows of the one code payment the payer made, and how
    // many the payer made.
    static std::pair<std::vector<JournalRow>, int> codePaymentsOf(int64_t payer) {
        std::vector<std::string> references;
        auto opened =
            platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        EXPECT_TRUE(opened);
        if (!opened) return {};
        auto rs = opened.database->executeQuery("SELECT reference FROM ledger_journal WHERE userId = ? AND kind = ?",
                                                payer, kindOf(devserver::ledger::Kind::CodePaid));
        while (rs && rs.next()) references.push_back(rs.stringForColumn(0));
        if (references.empty()) return {{}, 0};
        return {journalOf(references.front()), static_cast<int>(references.size())};
    }
    // The notices of that type the app stored from the payment account.
    static std::vector<MsgRef> storedPaymentNotices(int type) {
        std::vector<MsgRef> found;
        auto list = Msg::sharedInstance()->fetchAllMessageListWithUser(QV_ZPTransferNotice_QVVC::kPaymentUserId);
        if (list)
            for (const auto& m : *list)
                if (m->typeValue() == type) found.push_back(m);
        return found;
    }
    // The texts of the QR codes in a picture.
    static std::vector<std::string> qrTexts(const platform::ImageRef& image) {
        std::vector<std::string> texts;
        if (!image) return texts;
        for (const auto& code : platform::CodeScanner::scan(*image))
            if (code.kind == platform::CodeScanner::Kind::QrCode) texts.push_back(code.text);
        return texts;
    }
    // The picture from the friend, fetched from its address, in their chat
    // (opened into `chat`); it is opened in the browser and its code read
    // from the long-press sheet with the app's reader, which hands the text
    // to the chat.
    void readPictureInChat(std::shared_ptr<Chat>& chat, const Person& from, const std::string& name,
                           const platform::ImageRef& picture) {
        ASSERT_TRUE(picture);
        WalletStackPictureHost host(picture->pngData());
        auto m = std::make_shared<Msg>();
        m->setMsgId();
        m->type = Msg::kTypeImage;
        m->content = host.url();
        m->fromUserId = from.id;
        m->fromUserName = name;
        m->toUserId = std::to_string(ZPServer::sharedServer().user_id());
        m->isSend = 1;
        m->isRead = 1;
        m->timeSend = clock->wallNow();
        m->isTimeSendCorrected = true;
        ASSERT_TRUE(m->insert());
        chat = openChat(friendRow(from.id, name));
        ASSERT_FALSE(chat->array.empty());
        ASSERT_EQ(chat->array.back()->messageId, m->messageId);
        platform::CodeScanner::installAsQrCodeReaderDetector();
        platform::post(zpchatcells::kImageNotification, static_cast<int>(chat->array.size()) - 1);
        settle(0.3);
        auto browser =
            std::dynamic_pointer_cast<QV_ImageBrowser_QVViewController>(navigation->presentedViewController());
        ASSERT_TRUE(browser);
        // The browser may lay its pages out again while the picture loads
        // (a notice arriving in the chat meanwhile): the page is looked up
        // each time, and the sheet found by its row.
        const auto shownPicture = [&] {
            const auto& page = browser->currentPhotoView;
            return page && page->imageView()->image() != nullptr && !page->HUD();
        };
        ASSERT_TRUE(client->runUntil(shownPicture)) << "no picture";
        settle(0.1);
        ASSERT_TRUE(driver->longPress(window->bounds().center()));
        settle(QV_ZPActionSheet_QVVC::kSlideDuration);
        const auto codeRow = driver->findByText(localized("ZP_IdentifyTheQrCode"));
        ASSERT_TRUE(codeRow) << "the picture's sheet offers no code reading";
        ASSERT_TRUE(driver->tap(codeRow));
        settle(QV_ZPActionSheet_QVVC::kSlideDuration + QV_ZPActionSheet_QVVC::kReportDelay + 0.1 +
               QV_ImageBrowser_QVViewController::kQrCodeHandOverSeconds + 0.6);
        EXPECT_FALSE(navigation->presentedViewController());
    }
    // The amount screen, in that mode, that the code in the friend's
    // picture opens in the chat with them; null (a failure added) when it
    // opens none.
    std::shared_ptr<QV_ZPInputMoney_QVVC> amountScreenFromPicture(std::shared_ptr<Chat>& chat, const Person& from,
                                                                  const std::string& name,
                                                                  const platform::ImageRef& picture, int64_t type) {
        readPictureInChat(chat, from, name, picture);
        auto screen = top<QV_ZPInputMoney_QVVC>();
        EXPECT_TRUE(screen && screen->type == type) << "no amount screen of type " << type;
        return screen && screen->type == type ? screen : nullptr;
    }
    // The messages shown in the overlay, in order.
    std::vector<std::string> overlays;

    static std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    Person ann, bob, cy;
    std::vector<std::unique_ptr<RawClient>> rawClients;
    // Rooms the raw clients are in.
    std::vector<std::unique_ptr<platform::XmppRoom>> rawRooms;
    // The toasts shown, in order.
    std::vector<std::string> toasts;
};

std::unique_ptr<LocalStack> WalletStackTest::stack;

} // namespace

TEST_F(WalletStackTest, ThePayPasswordIsSetChangedAndResetFromTheSecuritySettings) {
    signInApp(ann);
    platform::UserDefaults::standard().remove("payPassword");
    auto settings = openSettings();

    // A first setting: new, repeat, finish; the stack takes it only with an
    // empty old password, and checks the digits afterwards.
    tapPayRow(*settings, 0);
    ASSERT_TRUE(top<Step>());
    EXPECT_EQ(top<Step>()->type, Step::kSetNew);
    enterNewPayPassword("135790");
    EXPECT_EQ(top<QV_ZPSecuritySetting_QVVC>(), settings);
    EXPECT_TRUE(stackTakesPayPassword("135790"));
    EXPECT_EQ(platform::UserDefaults::standard().object("payPassword"), 1);

    // A change: the old one verified first, a repeat that differs starts a
    // new entry, and the stack takes the new one only with the verified old
    // digits.
    tapPayRow(*settings, 0);
    ASSERT_TRUE(top<Step>());
    EXPECT_EQ(top<Step>()->type, Step::kChange);
    typeStep("135790");
    ASSERT_TRUE(top<Step>());
    EXPECT_EQ(top<Step>()->type, Step::kSetNew);
    typeStep("246802");
    typeStep("246803");
    auto mismatched = top<Step>();
    ASSERT_TRUE(driver->tap(mismatched->nextBtn));
    settleSlide();
    ASSERT_NE(top<Step>(), mismatched);
    EXPECT_EQ(top<Step>()->type, Step::kSetNew);
    EXPECT_EQ(top<Step>()->qv_oldPsw, "135790");
    enterNewPayPassword("246802");
    EXPECT_EQ(top<QV_ZPSecuritySetting_QVVC>(), settings);
    EXPECT_TRUE(stackTakesPayPassword("246802"));
    EXPECT_FALSE(stackTakesPayPassword("135790"));

    // Forgotten: the login password goes to the last step; a wrong one is
    // refused there and the pay password stays, the right one resets it.
    struct Case {
        std::string loginPassword;
        bool reset;
    };
    for (const Case& c : {Case{"not-" + ann.password, false}, Case{ann.password, true}}) {
        SCOPED_TRACE(c.loginPassword);
        toasts.clear();
        tapPayRow(*settings, 1);
        auto forgot = top<QV_ForgetPayPsw_QVVC>();
        ASSERT_TRUE(forgot);
        EXPECT_EQ(textsShownCut(*driver), "") << "the caption takes its second line";
        auto form = std::dynamic_pointer_cast<QV_AddFriend_QVCell>(
            forgot->tableView->cellForRowAtIndexPath(platform::IndexPath{0, 1}));
        ASSERT_TRUE(form);
        ASSERT_TRUE(driver->tap(form->textField));
        ASSERT_TRUE(driver->typeText(c.loginPassword));
        TGBaseViewController::endEditingInKeyWindow();
        auto next = std::dynamic_pointer_cast<QV_BtnInCenter_QVCell>(
            forgot->tableView->cellForRowAtIndexPath(platform::IndexPath{1, 0}));
        ASSERT_TRUE(next);
        ASSERT_TRUE(driver->tap(next->button));
        settleSlide();
        ASSERT_TRUE(top<Step>());
        EXPECT_EQ(top<Step>()->enterType, Step::kEnterSecuritySettingsForgot);
        auto repeat = enterNewPayPassword("112233");
        ASSERT_TRUE(repeat);
        if (c.reset) {
            EXPECT_EQ(top<QV_ZPSecuritySetting_QVVC>(), settings);
        } else {
            // Refused at the last step with the stack's word: still there,
            // the digits kept.
            EXPECT_EQ(toasts, std::vector<std::string>{"The login password is wrong"});
            EXPECT_EQ(top<Step>(), repeat);
            EXPECT_EQ(repeat->textField->text(), "112233");
            navigation->popToViewController(settings, false);
            settleSlide();
        }
        EXPECT_EQ(stackTakesPayPassword("112233"), c.reset);
        EXPECT_EQ(stackTakesPayPassword("246802"), !c.reset);
    }
}

TEST_F(WalletStackTest, AfterFiveWrongPayPasswordsTheLimitRefusesEvenTheRightOneAndEveryPayment) {
    signInApp(ann);
    const User annUser = appUser();
    ASSERT_TRUE(stack->setPayPassword(annUser.userId, kWalletStackPay));
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, 1000), 1000);
    platform::UserDefaults::standard().set("payPassword", 1);
    auto settings = openSettings();
    tapPayRow(*settings, 0);
    auto verify = top<Step>();
    ASSERT_TRUE(verify);
    ASSERT_EQ(verify->type, Step::kChange);

    // Five wrong old passwords, each refused with the digits left for
    // another try (the last one retyped sends again).
    typeStep("000001");
    for (const char* last : {"2", "3", "4", "5"}) {
        ASSERT_EQ(top<Step>(), verify);
        ASSERT_TRUE(driver->deleteBackward());
        typeStep(last);
    }
    // The sixth, the right one, is refused too: no new entry follows.
    ASSERT_TRUE(driver->deleteBackward(6));
    typeStep(kWalletStackPay);
    EXPECT_EQ(top<Step>(), verify);
    EXPECT_EQ(verify->textField->text(), kWalletStackPay);
    EXPECT_EQ(checkPayPassword(annUser, kWalletStackPay), devserver::code::kTooManyAttempts);
    // The limit covers the payments: a rightly signed transfer is refused
    // and nothing is booked.
    EXPECT_EQ(resultCode(sendTransfer(annUser, bob.id, "1", stackTime())), devserver::code::kTooManyAttempts);
    EXPECT_EQ(balance(ann), 1000);
}

TEST_F(WalletStackTest, ATransferGoesEndToEndAndTheStackRefusesWhatItMustNot) {
    const User bobUser = stack->logIn(bob.phone, bob.password);
    const User cyUser = stack->logIn(cy.phone, cy.password);
    auto& bobRaw = rawClient(bobUser);
    signInApp(ann);
    const User annUser = appUser();
    ASSERT_TRUE(stack->setPayPassword(annUser.userId, kWalletStackPay));
    platform::UserDefaults::standard().set("payPassword", 1);
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, 10000), 10000);

    // The app's requests pass a tap on their way to the stack.
    WalletStackTap tap(stack->api().port());
    server().config->apiUrl = tap.url();

    // Ann opens Bob's chat, taps transfer, types "8." and the six digits.
    auto bobRow = friendRow(bob.id, "Bob");
    auto chat = openChat(bobRow);
    chat->onTransfer();
    settleSlide();
    auto screen = top<QV_ZPTransfer_QVViewController>();
    ASSERT_TRUE(screen);
    answered(screen);
    EXPECT_EQ(ZPMoneyAction::cachedBalance(), ZPMoneyAmount::fromFen(10000));
    ASSERT_NO_FATAL_FAILURE(payOnScreen(*screen, "8."));
    EXPECT_EQ(screen->countTextField->text(), "8.");
    answered(screen);

    // "money" went as typed with the digest over "8", which the stack took,
    // booking 800 fen; the digits never went out; the chat's message names
    // the transfer and reaches Bob through Prosody.
    const auto forms = tap.formsTo("/zinTransfer/sendTransfer");
    ASSERT_EQ(forms.size(), 1u);
    const auto field = [&](const char* name) { return WalletStackTap::field(forms[0], name); };
    EXPECT_EQ(field("money"), "8.");
    EXPECT_EQ(field("toUserId"), bob.id);
    const std::string time = field("time");
    using platform::md5Hex;
    EXPECT_EQ(field("secret"), md5Hex(md5Hex(kWalletStackKey + time + "8") + std::to_string(annUser.userId) +
                                      annUser.token + md5Hex(kWalletStackPay)));
    for (const auto& [name, value] : forms[0]) EXPECT_EQ(value.find(kWalletStackPay), std::string::npos) << name;
    EXPECT_EQ(balance(ann), 9200);
    ASSERT_FALSE(chat->array.empty());
    const MsgRef sent = chat->array.back();
    ASSERT_EQ(sent->typeValue(), Msg::kTypeTransfer);
    const std::string id = sent->objectId.value_or("");
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(client->runUntil([&] { return !bobRaw.ofType(Msg::kTypeTransfer).empty(); }));
    {
        const Json body = bobRaw.ofType(Msg::kTypeTransfer).front();
        EXPECT_EQ(body.value("objectId", ""), id);
        EXPECT_EQ(body.value("fromUserId", ""), ann.id);
        EXPECT_EQ(body.value("toUserId", ""), bob.id);
        // The amount as the stack booked it.
        EXPECT_EQ(body.value("content", ""), "8");
    }
    advance(0.5);
    settle(0.2);
    EXPECT_EQ(top<Chat>(), chat);

    // Her detail from the stored message: she paid and waits.
    auto detail = openDetail(*chat, storedTransfer(bob.id, id));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->type, Detail::kTypePaid);

    // A receipt notice forged by Bob is dropped: no tip in her chat with
    // him, and her detail still shows the transfer waiting.
    const Json received = {{"id", id}, {"status", 2}, {"userId", annUser.userId}, {"toUserId", bobUser.userId}};
    ASSERT_NO_FATAL_FAILURE(sendAs(bobRaw, bob, ann, Msg::kTypeTransferReceived, id, received.dump()));
    ASSERT_NO_FATAL_FAILURE(sendAs(bobRaw, bob, ann, Msg::kTypeText, "", "after the receipt"));
    ASSERT_TRUE(client->runUntil([&] { return storedText(bob.id, "after the receipt"); }));
    EXPECT_EQ(receiptTips(bob.id), 0);
    EXPECT_EQ(detail->type, Detail::kTypePaid);

    // Refused, the balance unchanged: a third user's receipt, ...
    EXPECT_EQ(resultCode(receiveTransfer(cyUser, id, stackTime())), devserver::code::kNotPermitted);
    EXPECT_EQ(balance(cy), 0);
    // Bob receives: he is credited, and the payment account's 88 turns
    // Ann's open detail to received once it has asked again.
    const int64_t receivedAt = stackTime();
    ASSERT_EQ(resultCode(receiveTransfer(bobUser, id, receivedAt)), devserver::code::kSuccess);
    EXPECT_EQ(balance(bob), 800);
    ASSERT_TRUE(client->runUntil([&] { return detail->type == Detail::kTypeReceived; }));
    settle(0.1);
    EXPECT_FALSE(driver->writeSnapshot("payer-detail-received").empty());
    // The notice is kept in the payment account's conversation as a tip.
    const auto notice = storedNotice(id);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->typeValue(), Msg::kTypeTip);
    // It names the payee, whose name the stack gives the notice.
    EXPECT_EQ(notice->content, "Bob" + localized("ZP_ReceivedYourTransfer"));
    EXPECT_EQ(receiptTips(QV_ZPTransferNotice_QVVC::kPaymentUserId), 1) << "the refused receipts left none";
    // Her chat with Bob says so once, and her transfer is stored as received.
    EXPECT_EQ(receiptTips(bob.id), 1);
    ASSERT_TRUE(storedTransfer(bob.id, id));
    EXPECT_EQ(storedTransfer(bob.id, id)->fileSize.value_or(0), 2);
    // ... the same receipt again is answered as the first, a second one is
    // refused, ...
    EXPECT_EQ(resultCode(receiveTransfer(bobUser, id, receivedAt)), devserver::code::kSuccess);
    EXPECT_EQ(resultCode(receiveTransfer(bobUser, id, receivedAt + 1)), devserver::code::kConflict);
    EXPECT_EQ(balance(bob), 800);
    // ... a send made again with its time and secret, and one whose time is
    // ten minutes old.
    const int64_t now = stackTime();
    ASSERT_EQ(resultCode(sendTransfer(annUser, bob.id, "1", now)), devserver::code::kSuccess);
    EXPECT_EQ(balance(ann), 9100);
    EXPECT_EQ(resultCode(sendTransfer(annUser, bob.id, "1", now)), devserver::code::kReplayed);
    EXPECT_EQ(resultCode(sendTransfer(annUser, bob.id, "1", now - 600)), devserver::code::kStaleTime);
    EXPECT_EQ(balance(ann), 9100);
    detail->actionQuit();
    settleSlide();
    // Back in her open chat, the transfer's bubble is the received one and
    // the line under it names Bob.
    ASSERT_EQ(top<Chat>(), chat);
    ASSERT_TRUE(sent->fileSize);
    EXPECT_EQ(*sent->fileSize, 2);
    ASSERT_FALSE(chat->array.empty());
    EXPECT_EQ(chat->array.back()->typeValue(), Msg::kTypeTip);
    EXPECT_EQ(chat->array.back()->content, "Bob" + localized("ZP_ReceivedYourTransfer"));
    EXPECT_EQ(receiptTips(bob.id), 1) << "the same receipt again adds no line";
    EXPECT_FALSE(driver->writeSnapshot("payer-chat-received").empty());

    // Too little on the stack while the screen's balance says enough: the
    // stack refuses, the sheet is emptied a second later on the run loop's
    // clock, and the chat gets nothing.
    const size_t shown = chat->array.size();
    chat->onTransfer();
    settleSlide();
    screen = top<QV_ZPTransfer_QVViewController>();
    ASSERT_TRUE(screen);
    answered(screen);
    ASSERT_EQ(ZPMoneyAction::cachedBalance(), ZPMoneyAmount::fromFen(9100));
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, -8600), 500);
    toasts.clear();
    ASSERT_NO_FATAL_FAILURE(payOnScreen(*screen, "8"));
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    // The reply comes on the HTTP client's own sockets: the manual clock stays.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return !ZPServer::sharedServer().hasRequestsOf(screen); }, StackClient::kPatienceSeconds));
    EXPECT_EQ(toasts,
              std::vector<std::string>{"The balance is too low for this transfer (¥8.00, the balance ¥5.00)"});
    expectDigitsClearedASecondLater(*sheet);
    EXPECT_EQ(top<QV_ZPTransfer_QVViewController>(), screen);
    EXPECT_EQ(chat->array.size(), shown);
    EXPECT_EQ(balance(ann), 500);
    EXPECT_EQ(bobRaw.ofType(Msg::kTypeTransfer).size(), 1u);
}

TEST_F(WalletStackTest, ThePayeeConfirmsInTheAppAndTheStackCreditsHim) {
    const User annUser = stack->logIn(ann.phone, ann.password);
    auto& annRaw = rawClient(annUser);
    ASSERT_TRUE(stack->setPayPassword(annUser.userId, kWalletStackPay));
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, 2000), 2000);
    signInApp(bob);
    friendRow(ann.id, "Ann");

    // Ann pays over HTTP and tells Bob with a transfer message.
    const Json sent = sendTransfer(annUser, bob.id, "8.50", stackTime());
    ASSERT_EQ(resultCode(sent), devserver::code::kSuccess) << sent.dump();
    const std::string id = sent["data"].value("id", "");
    ASSERT_FALSE(id.empty());
    ASSERT_NO_FATAL_FAILURE(sendAs(annRaw, ann, bob, Msg::kTypeTransfer, id, "8.50"));
    ASSERT_TRUE(client->runUntil([&] { return storedTransfer(ann.id, id) != nullptr; }));

    // Bob's detail from the stored message: his to confirm.
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(ann.id));
    auto detail = openDetail(*chat, storedTransfer(ann.id, id));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->type, Detail::kTypeToConfirm);
    EXPECT_FALSE(driver->writeSnapshot("payee-detail").empty());
    int told = 0;
    auto observer = std::make_shared<int>(0);
    platform::observe(observer, zpchat::kUpdateReceivedYourTransferStateNotification, [&told] { ++told; });

    ASSERT_TRUE(driver->tap(detail->completeBtn));
    settle(0.1);
    answered(detail);
    EXPECT_EQ(detail->type, Detail::kTypeReceived);
    EXPECT_EQ(balance(bob), 850);
    EXPECT_EQ(balance(ann), 1150);
    EXPECT_EQ(storedTransfer(ann.id, id)->fileSize, Detail::kReceivedFileSize);
    EXPECT_EQ(told, 1);
    // The payer hears of it from the payment account.
    ASSERT_TRUE(client->runUntil([&] { return !annRaw.ofType(Msg::kTypeTransferReceived).empty(); }));
    const auto notice = annRaw.ofType(Msg::kTypeTransferReceived).front();
    EXPECT_EQ(notice.value("fromUserId", ""), "1100");
    EXPECT_EQ(notice.value("objectId", ""), id);
}

TEST_F(WalletStackTest, ATransferNobodyReceivesComesBackADayLaterOnTheStacksClock) {
    signInApp(ann);
    const User annUser = appUser();
    ASSERT_TRUE(stack->setPayPassword(annUser.userId, kWalletStackPay));
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, 10000), 10000);
    const Json sent = sendTransfer(annUser, cy.id, "8", stackTime());
    ASSERT_EQ(resultCode(sent), devserver::code::kSuccess) << sent.dump();
    const std::string id = sent["data"].value("id", "");
    EXPECT_EQ(balance(ann), 9200);

    // Most of a day on, the app comes back to the foreground and reads the
    // server's time again, as it does then; a few minutes later the return
    // is due, and the app's next request finds it made.
    walletStackClockAhead += 24 * 3600 - 120;
    ASSERT_TRUE(client->request([](ZPServer& s, const auto& to) { s.getCurrentTimeToView(to); }).ok());
    EXPECT_EQ(balance(ann), 9200);
    walletStackClockAhead += 180;
    const auto reply = client->request([](ZPServer& s, const auto& to) { s.wallet().QV_getUserMoenyToView(to); });
    ASSERT_TRUE(reply.ok()) << reply.dict.dump();
    EXPECT_EQ(balance(ann), 10000);
    ASSERT_TRUE(client->runUntil([&] { return storedNotice(id) != nullptr; })) << "no return notice";
    EXPECT_EQ(storedNotice(id)->typeValue(), Msg::kTypeTransferRefunded);

    // The notice list draws it as the returned transfer's card.
    auto notices = std::make_shared<QV_ZPTransferNotice_QVVC>();
    notices->init();
    navigation->pushViewController(notices, false);
    settle(0.3);
    ASSERT_EQ(notices->array.size(), 1u);
    EXPECT_EQ(notices->array[0]->objectId, id);
    auto card = std::dynamic_pointer_cast<QV_ZPTransferNotice_QVCell>(
        notices->tableView->cellForRowAtIndexPath(platform::IndexPath{0, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(driver->textOf(card->title), localized("ZP_RefundNoticeOfOverdueTransfer"));
    EXPECT_EQ(driver->textOf(card->moneyLab), "¥8.00");
    EXPECT_FALSE(card->backTime->isHidden());
    EXPECT_FALSE(driver->writeSnapshot("returned-transfer-notice").empty());
}

// A web payment through the stack's gateway: the payment account's notice
// (99) comes through Prosody while the wallet home is up, which shows the
// cached balance at once and the stack's after its reply.
TEST_F(WalletStackTest, AWebPaymentNoticeRefreshesTheWalletHomeCachedFirstThenTheStacks) {
    ASSERT_GE(stack->api().changeBalance(std::stoll(ann.id), 5000).value_or(-1), 5000);
    signInApp(ann);
    auto home = std::make_shared<QV_MyWallet_QVViewController>();
    home->init();
    navigation->pushViewController(home, false);
    answered(home);
    EXPECT_EQ(home->qv_moneyLabel->text(), "¥50.00");

    ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(1234));
    // Heard after the screen's own observer: what the label showed then.
    std::vector<std::string> shownOnNotice;
    auto heard = platform::observe(zpsession::kH5PaymentNotification, [&](const std::shared_ptr<QV_ZPMessageObject>& m) {
        EXPECT_EQ(m->fromUserId, "1100");
        shownOnNotice.push_back(home->qv_moneyLabel->text());
    });
    // Ann's order of 1.00 at the gateway, paid on its page.
    const devserver::Options defaults;
    httplib::Client http("127.0.0.1", stack->api().port());
    const std::string order = "0123456789abcdef0123456789abcdef";
    const auto page = http.Get(("/business/api/h5Order?appId=" + defaults.h5OrderAppId + "&apiKey=" +
                                defaults.h5OrderApiKey + "&userName=" + ann.id + "&serialAmount=100&tOrderNumber=" +
                                order + "&callbackUrl=http%3A%2F%2F127.0.0.1%2Fdone")
                                   .c_str());
    ASSERT_TRUE(page);
    std::smatch action, token;
    ASSERT_TRUE(std::regex_search(page->body, action, std::regex(R"re(<form method="post" action="([^"]+)")re")))
        << page->body;
    ASSERT_TRUE(std::regex_search(page->body, token, std::regex(R"re(name="token" value="([0-9a-f]+)")re")));
    const auto paid = http.Post(action[1].str().c_str(), httplib::Params{{"order", order}, {"token", token[1]}});
    ASSERT_TRUE(paid && paid->status == 200);

    ASSERT_TRUE(client->runUntil([&] { return !shownOnNotice.empty(); }));
    EXPECT_EQ(shownOnNotice.front(), "¥12.34");
    ASSERT_TRUE(client->runUntil([&] { return home->qv_moneyLabel->text() == "¥51.00"; }))
        << home->qv_moneyLabel->text();
    EXPECT_EQ(balance(ann), 5100);
    EXPECT_EQ(shownOnNotice.size(), 1u);
    home->actionQuit();
    settleSlide();
}

TEST_F(WalletStackTest, ALuckyPacketInARoomOfFourGivesEachMemberOneShareOnceAndNoneToOthers) {
    const Person di = anotherFriend("Di");
    const Person eve = anotherFriend("Eve");
    const User bobUser = stack->logIn(bob.phone, bob.password);
    const User cyUser = stack->logIn(cy.phone, cy.password);
    const User diUser = stack->logIn(di.phone, di.password);
    const User eveUser = stack->logIn(eve.phone, eve.password);
    signInApp(ann);
    const User annUser = appUser();
    ASSERT_TRUE(stack->setPayPassword(annUser.userId, kWalletStackPay));
    platform::UserDefaults::standard().set("payPassword", 1);
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, 10000), 10000);

    // Ann makes the group of four in the app; Bob is in its chat room on a
    // raw client.
    auto chat = makeGroupWith({{bob, "Bob"}, {cy, "Cy"}, {di, "Di"}});
    ASSERT_TRUE(chat);
    const std::string roomJid = chat->roomJid.value_or("");
    auto& bobRaw = rawClient(bobUser);
    ASSERT_NO_FATAL_FAILURE(joinRoom(bobRaw, bobUser, roomJid));

    // The app's requests pass a tap on their way to the stack.
    WalletStackTap tap(stack->api().port());
    server().config->apiUrl = tap.url();

    // On the chat's red-packet entry's lucky page: 5.00 in 3 shares.
    ASSERT_NO_FATAL_FAILURE(refreshBalance(*chat, 10000));
    const MsgRef sent = sendPacketOnScreen(*chat, "5.00", "3");
    ASSERT_TRUE(sent);
    const std::string id = sent->objectId.value_or("");
    ASSERT_FALSE(id.empty());
    // The kind is the message's file name, the default greeting its text.
    EXPECT_EQ(sent->fileName().value_or(""), "2");
    EXPECT_EQ(sent->content.value_or(""), localized("ZP_GiftText"));

    // The request named the room, the kind, the count and the shortest
    // amount, signed over "5"; the digits never went out; the ledger
    // debited Ann 500 fen once.
    const auto forms = tap.formsTo("/redPacket/sendRedPacket/v1");
    ASSERT_EQ(forms.size(), 1u);
    const auto field = [&](const char* name) { return WalletStackTap::field(forms[0], name); };
    EXPECT_EQ(field("moneyStr"), "5");
    EXPECT_EQ(field("type"), "2");
    EXPECT_EQ(field("count"), "3");
    EXPECT_EQ(field("roomJid"), roomJid);
    using platform::md5Hex;
    EXPECT_EQ(field("secret"), md5Hex(md5Hex(kWalletStackKey + field("time") + "5") + ann.id + annUser.token +
                                      md5Hex(kWalletStackPay)));
    for (const auto& [name, value] : forms[0]) EXPECT_EQ(value.find(kWalletStackPay), std::string::npos) << name;
    EXPECT_EQ(balance(ann), 9500);
    EXPECT_EQ(journalOf(id), (std::vector<JournalRow>{{annUser.userId, -500, kindOf(devserver::ledger::Kind::RedPacketSent)}}));

    // The type-28 message naming the packet reaches Bob through the room.
    ASSERT_TRUE(client->runUntil([&] { return !bobRaw.ofType(Msg::kTypeRedPacket).empty(); }))
        << "no red packet reached Bob";
    EXPECT_EQ(bobRaw.ofType(Msg::kTypeRedPacket).front().value("objectId", ""), id);
    EXPECT_EQ(bobRaw.ofType(Msg::kTypeRedPacket).front().value("fromUserId", ""), ann.id);

    // Bob and Cy open it over HTTP, each getting a share of their own.
    std::map<std::string, int64_t> shares;
    for (const auto* user : {&bobUser, &cyUser}) {
        const Json opened = openPacket(*user, id);
        ASSERT_EQ(resultCode(opened), devserver::code::kSuccess) << opened.dump();
        shares[std::to_string(user->userId)] = shareOf(opened["data"], std::to_string(user->userId));
    }
    EXPECT_GE(shares[bob.id], 1);
    EXPECT_GE(shares[cy.id], 1);
    EXPECT_EQ(balance(bob), shares[bob.id]);
    EXPECT_EQ(balance(cy), shares[cy.id]);

    // Ann opens the third in the app: her bubble, the card, its open
    // button; the request leaves 0.9 s later on the run loop's clock, and
    // the detail comes once the card has slid away.
    auto cell = cellAt(*chat, static_cast<int>(chat->array.size()) - 1);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->bubbleBg));
    ASSERT_TRUE(client->runUntil([&] { return shownCard() != nullptr; })) << "no card";
    auto card = shownCard();
    settle(RedPacketView::kShowDuration);
    ASSERT_TRUE(driver->tap(card->openButton));
    settle(0.8);
    EXPECT_TRUE(tap.formsTo("/redPacket/openRedPacket").empty()) << "asked before 0.9 s";
    advance(0.1);
    // The reply comes on the HTTP client's own sockets: the manual clock stays.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return sent->fileSize == int64_t{2}; },
                                                   StackClient::kPatienceSeconds))
        << "the chat never heard of the open";
    const auto opens = tap.formsTo("/redPacket/openRedPacket");
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(WalletStackTap::field(opens[0], "id"), id);
    EXPECT_EQ(opens[0].count("money"), 0u);
    EXPECT_EQ(top<QV_ZPredPacketDetail_QVVC>(), nullptr) << "pushed before the slide";
    settle(RedPacketView::kSlideDuration + 0.05);
    const auto detail = top<QV_ZPredPacketDetail_QVVC>();
    ASSERT_TRUE(detail) << "no detail after the slide";
    EXPECT_EQ(shownCard(), nullptr);
    answered(chat);
    shares[ann.id] = shareOf(detail->qv_dataDict, ann.id);
    EXPECT_GE(shares[ann.id], 1);
    EXPECT_EQ(balance(ann), 9500 + shares[ann.id]);

    // The three shares are the 500 fen, one credit each in the journal.
    const auto journal = journalOf(id);
    ASSERT_EQ(journal.size(), 4u);
    int64_t credited = 0;
    for (const auto& [user, fen, kind] : journal) {
        if (kind != kindOf(devserver::ledger::Kind::RedPacketReceived)) continue;
        EXPECT_EQ(fen, shares[std::to_string(user)]) << user;
        credited += fen;
    }
    EXPECT_EQ(credited, 500);
    EXPECT_EQ(shares[bob.id] + shares[cy.id] + shares[ann.id], 500);

    // Di comes too late; Bob's second open answers his share and moves
    // nothing; Eve, outside the room, is refused though she knows the id.
    const Json late = openPacket(diUser, id);
    EXPECT_EQ(resultCode(late), devserver::code::kConflict);
    EXPECT_EQ(messageOf(late), "Every share of this red packet is taken");
    const Json again = openPacket(bobUser, id);
    EXPECT_EQ(resultCode(again), devserver::code::kSuccess);
    EXPECT_EQ(shareOf(again["data"], bob.id), shares[bob.id]);
    const Json outside = openPacket(eveUser, id);
    EXPECT_EQ(resultCode(outside), devserver::code::kNotPermitted);
    EXPECT_EQ(messageOf(outside), "This red packet is for the members of its group");
    EXPECT_EQ(journalOf(id).size(), 4u);
    EXPECT_EQ(balance(bob), shares[bob.id]);
    EXPECT_EQ(balance(di), 0);
    EXPECT_EQ(balance(eve), 0);

    // Ann's detail: her own share, all three taken, and in a group, every
    // share gone, the best-luck mark on the largest share alone.
    EXPECT_TRUE(detail->isGroup);
    EXPECT_EQ(driver->textOf(detail->moneyLabel), detail->money);
    EXPECT_EQ(detail->money, "¥" + ZPMoneyAmount::fromFen(shares[ann.id]).twoDecimals() + " ");
    EXPECT_EQ(driver->textOf(detail->statusLabel), localized("Quvo_ZPredPacketDetail_QuvoVC_Drawed") + "3/3," +
                                                       localized("Quvo_ZPredPacketDetail_QuvoVC_DrawOver"));
    ASSERT_EQ(detail->qv_OpenMember.size(), 3u);
    const int64_t largest = std::max({shares[bob.id], shares[cy.id], shares[ann.id]});
    int marked = 0;
    for (int row = 0; row < 3; ++row) {
        const auto& receiver = *detail->qv_OpenMember[static_cast<size_t>(row)];
        EXPECT_EQ(receiver.money.fen(), shares[receiver.userId]) << receiver.userId;
        auto line = std::dynamic_pointer_cast<QV_ZPRPacketList_QVCell>(
            detail->tableView->cellForRowAtIndexPath(platform::IndexPath{0, row}));
        ASSERT_TRUE(line);
        if (line->kingImgV->isHidden()) continue;
        ++marked;
        EXPECT_FALSE(line->bestLab->isHidden());
        EXPECT_EQ(receiver.money.fen(), largest);
    }
    EXPECT_EQ(marked, 1);
    EXPECT_FALSE(driver->writeSnapshot("group-packet-detail").empty());
}

TEST_F(WalletStackTest, ANormalPacketNobodyOpensGoesBackADayLaterAndItsDetailSaysSo) {
    signInApp(ann);
    const User annUser = appUser();
    ASSERT_TRUE(stack->setPayPassword(annUser.userId, kWalletStackPay));
    platform::UserDefaults::standard().set("payPassword", 1);
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, 10000), 10000);
    auto chat = openChat(friendRow(bob.id, "Bob"));

    // A normal 2.00 to Bob, from the chat's red-packet entry.
    ASSERT_NO_FATAL_FAILURE(refreshBalance(*chat, 10000));
    const MsgRef sent = sendPacketOnScreen(*chat, "2.00", "");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->fileName().value_or(""), "1");
    const std::string id = sent->objectId.value_or("");
    ASSERT_FALSE(id.empty());
    answered(chat);
    EXPECT_EQ(balance(ann), 9800);

    // Nobody opens it; a day and a minute later the rest is back with Ann
    // in one entry.
    walletStackClockAhead += static_cast<int64_t>(devserver::redpackets::kLifetime) + 60;
    ASSERT_TRUE(client->request([](ZPServer& s, const auto& to) { s.wallet().QV_getUserMoenyToView(to); }).ok());
    EXPECT_EQ(balance(ann), 10000);
    EXPECT_EQ(journalOf(id), (std::vector<JournalRow>{{annUser.userId, -200, kindOf(devserver::ledger::Kind::RedPacketSent)},
                                                      {annUser.userId, 200, kindOf(devserver::ledger::Kind::RedPacketReturned)}}));

    // Her tap on her bubble: the stack says the packet is overdue, and the
    // detail shows what went back.
    auto cell = cellAt(*chat, static_cast<int>(chat->array.size()) - 1);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->bubbleBg));
    std::shared_ptr<QV_ZPredPacketDetail_QVVC> detail;
    ASSERT_TRUE(client->runUntil([&] { return (detail = top<QV_ZPredPacketDetail_QVVC>()) != nullptr; }));
    settleSlide();
    EXPECT_EQ(resultCode(detail->qv_dataDict), devserver::code::kConflict);
    EXPECT_EQ(shownCard(), nullptr);
    EXPECT_FALSE(detail->isGroup);
    ASSERT_TRUE(detail->returnLabel);
    EXPECT_EQ(driver->textOf(detail->returnLabel), localized("Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney1") + "(2.00" +
                                                       localized("ZP_ChinaMoney") + ")" +
                                                       localized("Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney2"));
    EXPECT_EQ(detail->tableView->tableHeaderView(), detail->returnLabel->superview());
    EXPECT_TRUE(detail->money.empty()) << "the sender took nothing";
    EXPECT_FALSE(driver->writeSnapshot("returned-packet-detail").empty());
}

TEST_F(WalletStackTest, AReceivingCodeReadInAChatIsPaidOnTheSheetAndTheStackMovesTheFenOnce) {
    // Bob's app draws his receiving code, under a name he wrote himself,
    // and fixes 10.00 through the amount entry.
    ASSERT_TRUE(client->signIn(bob.phone, bob.password).ok());
    ZPServer::sharedServer().myself->userNickname = "Mallory";
    auto collect = std::make_shared<QV_ZPCollectMoney_QVVC>();
    collect->init();
    navigation->pushViewController(collect, false);
    settle(0.3);
    ASSERT_TRUE(driver->tap(collect->leftLabel));
    settleSlide();
    auto entry = top<QV_ZPInputMoney_QVVC>();
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->type, QV_ZPInputMoney_QVVC::kTypeSetAmount);
    ASSERT_TRUE(driver->tap(entry->countTextField));
    ASSERT_TRUE(driver->typeText("10.00"));
    TGBaseViewController::endEditingInKeyWindow();
    ASSERT_TRUE(driver->tap(entry->transferBtn));
    settleSlide();
    ASSERT_EQ(top<QV_ZPCollectMoney_QVVC>(), collect);

    // Its picture reads as his id, the name and the amount, all texts.
    const auto picture = collect->qrCode->image();
    const auto texts = qrTexts(picture);
    ASSERT_EQ(texts.size(), 1u);
    const Json payload = Json::parse(texts[0], nullptr, false);
    ASSERT_TRUE(payload.is_object()) << texts[0];
    for (const auto& [key, value] : payload.items()) EXPECT_TRUE(value.is_string()) << key;
    EXPECT_EQ(payload.value("userId", ""), bob.id);
    EXPECT_EQ(payload.value("userName", ""), "Mallory");
    EXPECT_EQ(payload.value("money", ""), "10.00");
    navigation->popViewController(false);
    settle(0.3);
    entry.reset();
    collect.reset();

    // Ann, with her pay password and 50.00; her requests pass a tap.
    signInApp(ann);
    const User annUser = appUser();
    ASSERT_TRUE(stack->setPayPassword(annUser.userId, kWalletStackPay));
    platform::UserDefaults::standard().set("payPassword", 1);
    ASSERT_EQ(stack->api().changeBalance(annUser.userId, 5000), 5000);
    const User bobUser = stack->logIn(bob.phone, bob.password);
    auto& bobRaw = rawClient(bobUser);
    WalletStackTap tap(stack->api().port());
    server().config->apiUrl = tap.url();
    // Ann has the picture from Bob in their chat, opens it in the browser
    // and reads its code from the long-press sheet with the app's reader.
    std::shared_ptr<Chat> chat;
    const auto screen = amountScreenFromPicture(chat, bob, "Bob", picture, QV_ZPInputMoney_QVVC::kTypeReceivingCode);
    ASSERT_TRUE(screen);
    // The payee is named by the store, not by the code.
    answered(screen);
    std::string payTo = localized(QV_ZPInputMoney_QVVC::kPayToKey);
    payTo.replace(payTo.find("%@"), 2, "Bob");
    EXPECT_EQ(driver->textOf(screen->nameLabel), payTo);
    EXPECT_EQ(screen->countTextField->text(), "10.00");
    EXPECT_FALSE(driver->writeSnapshot("receiving-code-payee").empty());

    // A wrong pay password: refused, the sheet emptied a second later on
    // the run loop's clock, nothing moved.
    ASSERT_TRUE(driver->tap(screen->transferBtn));
    settle(0.1);
    auto sheet = screen->verVC();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(driver->typeText("000000"));
    settle(0.05);
    // The reply comes on the HTTP client's own sockets: the manual clock stays.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return !ZPServer::sharedServer().hasRequestsOf(screen); }, StackClient::kPatienceSeconds));
    expectDigitsClearedASecondLater(*sheet);
    EXPECT_EQ(balance(ann), 5000);
    EXPECT_EQ(balance(bob), 0);

    // The right one: the 1000 fen move in one entry and the screen closes.
    ASSERT_EQ(screen->verVC(), sheet);
    if (!sheet->textField->isFirstResponder()) {
        ASSERT_TRUE(driver->tap(sheet->textField));
    }
    ASSERT_TRUE(driver->typeText(kWalletStackPay));
    settle(0.05);
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPInputMoney_QVVC>() != screen; })) << "the screen stays";
    settleSlide();
    EXPECT_EQ(balance(ann), 4000);
    EXPECT_EQ(balance(bob), 1000);
    const auto [entries, payments] = codePaymentsOf(annUser.userId);
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(entries, (std::vector<JournalRow>{{annUser.userId, -1000, kindOf(devserver::ledger::Kind::CodePaid)},
                                                {bobUser.userId, 1000, kindOf(devserver::ledger::Kind::CodeReceived)}}));
    // The request paid the code's owner the amount as typed, signed with
    // the digest of the digits, which never went out.
    const auto forms = tap.formsTo("/pay/codeReceipt");
    ASSERT_EQ(forms.size(), 2u);
    const auto field = [&](const char* name) { return WalletStackTap::field(forms[1], name); };
    EXPECT_EQ(field("toUserId"), bob.id);
    EXPECT_EQ(field("money"), "10.00");
    const zpmoneydigest::Signer signer{kWalletStackKey, ann.id, annUser.token};
    EXPECT_EQ(field("secret"), zpmoneydigest::codeReceipt(signer, std::stoll(field("time")), ZPMoneyAmount::fromFen(1000),
                                                          platform::md5Hex(kWalletStackPay)));
    for (const auto& [name, value] : forms[1]) EXPECT_EQ(value.find(kWalletStackPay), std::string::npos) << name;

    // The payment account tells both: 92 to Ann, kept with its caption,
    // 93 to Bob.
    ASSERT_TRUE(client->runUntil([&] { return !storedPaymentNotices(Msg::kTypePaymentCodePaid2).empty(); }))
        << "no 92 for the payer";
    EXPECT_EQ(storedPaymentNotices(Msg::kTypePaymentCodePaid2).front()->getLastContent(),
              localized("ZP_NoticeOfPayment"));
    ASSERT_TRUE(client->runUntil([&] { return !bobRaw.ofType(Msg::kTypePaymentCodeReceived2).empty(); }))
        << "no 93 for the owner";
    EXPECT_EQ(bobRaw.ofType(Msg::kTypePaymentCodeReceived2).front().value("fromUserId", ""), "1100");

    // Bob pays Ann's own code the other way: the 93 shows its caption on
    // her open code screen.
    ASSERT_TRUE(stack->setPayPassword(bobUser.userId, kWalletStackPay));
    auto annCollect = std::make_shared<QV_ZPCollectMoney_QVVC>();
    annCollect->init();
    navigation->pushViewController(annCollect, false);
    settle(0.3);
    overlays.clear();
    const int64_t time = stackTime();
    const zpmoneydigest::Signer bobSigner{kWalletStackKey, bob.id, bobUser.token};
    const Json paid = postSigned(bobUser, "pay/codeReceipt",
                                 {{"toUserId", ann.id},
                                  {"money", "2"},
                                  {"time", std::to_string(time)},
                                  {"desc", ""},
                                  {"secret", zpmoneydigest::codeReceipt(bobSigner, time, ZPMoneyAmount::fromFen(200),
                                                                        platform::md5Hex(kWalletStackPay))}});
    ASSERT_EQ(resultCode(paid), devserver::code::kSuccess) << paid.dump();
    EXPECT_EQ(balance(ann), 4200);
    EXPECT_EQ(balance(bob), 800);
    ASSERT_TRUE(client->runUntil([&] { return !overlays.empty(); })) << "no caption";
    EXPECT_EQ(overlays, std::vector<std::string>{localized("ZP_PaymentReceived")});
}

TEST_F(WalletStackTest, APaymentCodeIsChargedWithoutAPayPasswordOnceWhileFreshAndNeverBelowZero) {
    // Bob's app shows his payment code; both pictures read as its 20 digits.
    ASSERT_TRUE(client->signIn(bob.phone, bob.password).ok());
    auto pay = std::make_shared<QV_ZPPay_QVViewController>();
    pay->init();
    navigation->pushViewController(pay, false);
    settle(0.3);
    const std::string code = pay->codeStr;
    ASSERT_EQ(code.size(), QV_ZPInputMoney_QVVC::kPaymentCodeLength) << code;
    const auto bars = platform::CodeScanner::scan(*pay->barCode->image());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].kind, platform::CodeScanner::Kind::Code128);
    EXPECT_EQ(bars[0].text, code);
    const auto qrPicture = pay->qrCode->image();
    EXPECT_EQ(qrTexts(qrPicture), std::vector<std::string>{code});
    navigation->popViewController(false);
    settle(0.3);
    pay.reset();

    // Ann charges it from her chat with Bob: mode 1, no sheet.
    signInApp(ann);
    ASSERT_NO_FATAL_FAILURE(alignStackClockWithApp());
    const User annUser = appUser();
    const User bobUser = stack->logIn(bob.phone, bob.password);
    const User cyUser = stack->logIn(cy.phone, cy.password);
    auto& bobRaw = rawClient(bobUser);
    ASSERT_EQ(stack->api().changeBalance(bobUser.userId, 1500), 1500);
    WalletStackTap tap(stack->api().port());
    server().config->apiUrl = tap.url();
    std::shared_ptr<Chat> chat;
    const auto screen = amountScreenFromPicture(chat, bob, "Bob", qrPicture, QV_ZPInputMoney_QVVC::kTypePaymentCode);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver->tap(screen->countTextField));
    ASSERT_TRUE(driver->typeText("5"));
    TGBaseViewController::endEditingInKeyWindow();
    ASSERT_TRUE(driver->tap(screen->transferBtn));
    settle(0.1);
    EXPECT_FALSE(screen->verVC());
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPInputMoney_QVVC>() != screen; }))
        << "the screen stays; toasts: " << testing::PrintToString(toasts);
    settleSlide();
    EXPECT_EQ(balance(bob), 1000);
    EXPECT_EQ(balance(ann), 500);
    const auto forms = tap.formsTo("/pay/codePayment");
    ASSERT_EQ(forms.size(), 1u);
    const auto field = [&](const char* name) { return WalletStackTap::field(forms[0], name); };
    EXPECT_EQ(field("paymentCode"), code);
    EXPECT_EQ(field("money"), "5");
    EXPECT_EQ(forms[0].count("payPassword"), 0u);
    const zpmoneydigest::Signer signer{kWalletStackKey, ann.id, annUser.token};
    EXPECT_EQ(field("secret"),
              zpmoneydigest::codePayment(signer, std::stoll(field("time")), ZPMoneyAmount::fromFen(500), code));
    ASSERT_TRUE(client->runUntil([&] { return !bobRaw.ofType(Msg::kTypePaymentCodePaid).empty(); }))
        << "no 90 for the code's owner";
    EXPECT_EQ(bobRaw.ofType(Msg::kTypePaymentCodePaid).front().value("fromUserId", ""), "1100");

    // The same code again is refused.
    EXPECT_EQ(resultCode(chargeCode(cyUser, code, "1")), devserver::code::kConflict);
    EXPECT_EQ(balance(bob), 1000);

    // For either divisor, a code just older than the window is refused and
    // one charged 59 s after it was drawn passes (the stack's clock).
    for (const int a : {QV_ZPPay_QVViewController::kDivisorLow, QV_ZPPay_QVViewController::kDivisorHigh}) {
        SCOPED_TRACE(a);
        walletStackClockAhead += a;  // a new period: a code of its own
        const double lifetime = 2 * devserver::codepayments::kCodeRefreshPeriod + a;
        const auto stale =
            QV_ZPPay_QVViewController::paymentCode(bob.id, a, static_cast<double>(stackTime()) - lifetime - 1);
        ASSERT_TRUE(stale);
        EXPECT_EQ(resultCode(chargeCode(cyUser, *stale, "1")), devserver::code::kStaleTime);
        const auto fresh = QV_ZPPay_QVViewController::paymentCode(bob.id, a, static_cast<double>(stackTime()));
        ASSERT_TRUE(fresh);
        walletStackClockAhead += 59;
        EXPECT_EQ(resultCode(chargeCode(cyUser, *fresh, "1")), devserver::code::kSuccess);
    }
    EXPECT_EQ(balance(bob), 800);
    EXPECT_EQ(balance(cy), 200);

    // No balance goes below zero: a fen more than Bob has is refused, all
    // of it passes, and then a fen is refused.
    struct Case {
        std::string money;
        int64_t result;
        int64_t bobAfter;
    };
    for (const Case& c : {Case{"8.01", devserver::code::kBalanceLow, 800}, Case{"8", devserver::code::kSuccess, 0},
                          Case{"0.01", devserver::code::kBalanceLow, 0}}) {
        SCOPED_TRACE(c.money);
        walletStackClockAhead += QV_ZPPay_QVViewController::kDivisorHigh;
        const auto fresh = QV_ZPPay_QVViewController::paymentCode(bob.id, QV_ZPPay_QVViewController::kDivisorHigh,
                                                                  static_cast<double>(stackTime()));
        ASSERT_TRUE(fresh);
        EXPECT_EQ(resultCode(chargeCode(cyUser, *fresh, c.money)), c.result);
        EXPECT_EQ(balance(bob), c.bobAfter);
        EXPECT_EQ(balance(cy), 200 + 800 - c.bobAfter);
    }

    // Ann's own code, charged by Cy: the 90 redraws it on her screen.
    ASSERT_NO_FATAL_FAILURE(alignStackClockWithApp());
    auto annPay = std::make_shared<QV_ZPPay_QVViewController>();
    annPay->init();
    navigation->pushViewController(annPay, false);
    settle(0.3);
    const auto drawn = annPay->qrCode->image();
    ASSERT_EQ(resultCode(chargeCode(cyUser, annPay->codeStr, "1")), devserver::code::kSuccess);
    EXPECT_EQ(balance(ann), 400);
    ASSERT_TRUE(client->runUntil([&] { return annPay->qrCode->image() != drawn; })) << "the 90 redrew nothing";
    EXPECT_EQ(qrTexts(annPay->qrCode->image()), std::vector<std::string>{annPay->codeStr});
}

// The road a person takes with money, Bob and Cy beside her on the stack:
// Ann sets her pay password in the security settings, tops up by bank
// transfer, sends Bob a transfer he accepts, gives him a red packet and
// her group of three a lucky one each member opens, and withdraws for the
// operator's approval; after each step every balance is its journal and
// every bill lists it.
TEST_F(WalletStackTest, TheMoneyRoadKeepsEveryBalanceAndBillWithTheLedger) {
    const User bobUser = stack->logIn(bob.phone, bob.password);
    const User cyUser = stack->logIn(cy.phone, cy.password);
    std::vector<std::shared_ptr<AppAlert>> alerts;
    AppDelegateHooks::shared().presentAlert = [&](const std::shared_ptr<AppAlert>& alert) { alerts.push_back(alert); };
    signInApp(ann);
    const User annUser = appUser();
    platform::UserDefaults::standard().remove("payPassword");

    // The pay password, set in the security settings.
    auto settings = openSettings();
    tapPayRow(*settings, 0);
    ASSERT_TRUE(top<Step>());
    ASSERT_TRUE(enterNewPayPassword(kWalletStackPay));
    ASSERT_TRUE(stackTakesPayPassword(kWalletStackPay));
    expectBalanceAndLedgerAgree(annUser, 0);

    // 100.00 by bank transfer: a card bound, the order placed, and the
    // operator's confirmation reaching the screen through Prosody.
    auto bank = std::make_shared<QV_BankRecharge_QVVC>();
    bank->money = "100";
    bank->init();
    navigation->pushViewController(bank, false);
    answered(bank);
    // No card is bound yet: the pop-up comes a second after the toast.
    advance(QV_BankRecharge_QVVC::kAddCardDelay);
    settle(0.1);
    ASSERT_TRUE(bank->addBankView) << "no card pop-up";
    bank->addBankView->namePopView->inputTF->setText("Ann");
    bank->addBankView->cardNumPopView->inputTF->setText("6225880012345678");
    bank->addBankView->submit();
    ASSERT_TRUE(client->runUntil([&] { return bank->isOrderRunning() && !ZPServer::sharedServer().hasRequestsOf(bank); }));
    ASSERT_TRUE(driver->answerAlert(size_t{0})) << "the order's alert";
    const Json confirmed = stackCommand("confirm-bank-order", {{"user", ann.phone}});
    ASSERT_TRUE(client->runUntil([&] { return !alerts.empty(); })) << "no credit notice: " << confirmed.dump();
    EXPECT_EQ(alerts.front()->message, localized("ZPBank_Credited"));
    alerts.front()->tap(0);
    settleSlide();
    EXPECT_NE(top<QV_BankRecharge_QVVC>(), bank);
    expectBalanceAndLedgerAgree(annUser, 10000);

    // 8.50 to Bob on the transfer screen, which he accepts.
    auto chat = openChat(friendRow(bob.id, "Bob"));
    chat->onTransfer();
    settleSlide();
    auto screen = top<QV_ZPTransfer_QVViewController>();
    ASSERT_TRUE(screen);
    answered(screen);
    ASSERT_NO_FATAL_FAILURE(payOnScreen(*screen, "8.50"));
    answered(screen);
    ASSERT_FALSE(chat->array.empty());
    ASSERT_EQ(chat->array.back()->typeValue(), Msg::kTypeTransfer);
    const std::string transfer = chat->array.back()->objectId.value_or("");
    expectBalanceAndLedgerAgree(annUser, 9150);
    // Her bill's row of it is under way until Bob accepts, then done.
    const auto newestBillState = [&] {
        const Json bill = stack->requestAs(annUser, "user/consumeRecord/list", {{"pageIndex", "0"}});
        const Json rows = bill.is_object() ? bill["data"].value("pageData", Json::array()) : Json::array();
        return rows.empty() ? int64_t{-9} : rows[0].value("status", int64_t{-9});
    };
    EXPECT_EQ(newestBillState(), 2);
    ASSERT_EQ(resultCode(receiveTransfer(bobUser, transfer, stackTime())), devserver::code::kSuccess);
    EXPECT_EQ(newestBillState(), 1);
    expectBalanceAndLedgerAgree(annUser, 9150);
    expectBalanceAndLedgerAgree(bobUser, 850);

    // A red packet of 2.00 in Bob's chat, which he opens.
    ASSERT_NO_FATAL_FAILURE(refreshBalance(*chat, 9150));
    const MsgRef packet = sendPacketOnScreen(*chat, "2", "");
    ASSERT_TRUE(packet);
    expectBalanceAndLedgerAgree(annUser, 8950);
    const Json bobsOpen = openPacket(bobUser, packet->objectId.value_or(""));
    ASSERT_EQ(resultCode(bobsOpen), devserver::code::kSuccess) << bobsOpen.dump();
    EXPECT_EQ(shareOf(bobsOpen["data"], bob.id), 200);
    expectBalanceAndLedgerAgree(bobUser, 1050);

    // A lucky 5.00 in three shares in the group of Ann, Bob and Cy: each
    // member opens one, and the three make the 500 fen exactly.
    auto group = makeGroupWith({{bob, "Bob"}, {cy, "Cy"}});
    ASSERT_TRUE(group);
    ASSERT_NO_FATAL_FAILURE(refreshBalance(*group, 8950));
    const MsgRef lucky = sendPacketOnScreen(*group, "5.00", "3");
    ASSERT_TRUE(lucky);
    expectBalanceAndLedgerAgree(annUser, 8450);
    std::map<int64_t, int64_t> shares;
    for (const auto* user : {&annUser, &bobUser, &cyUser}) {
        const Json opened = openPacket(*user, lucky->objectId.value_or(""));
        ASSERT_EQ(resultCode(opened), devserver::code::kSuccess) << opened.dump();
        shares[user->userId] = shareOf(opened["data"], std::to_string(user->userId));
        EXPECT_GE(shares[user->userId], 1) << user->userId;
    }
    EXPECT_EQ(shares[annUser.userId] + shares[bobUser.userId] + shares[cyUser.userId], 500);
    expectBalanceAndLedgerAgree(annUser, 8450 + shares[annUser.userId]);
    expectBalanceAndLedgerAgree(bobUser, 1050 + shares[bobUser.userId]);
    expectBalanceAndLedgerAgree(cyUser, shares[cyUser.userId]);

    // 12.50 withdrawn to her Alipay account for the operator's review; the
    // operator approves it.
    const int64_t before = 8450 + shares[annUser.userId];
    const Json account = {{"type", "1"}, {"alipayName", "Ann"}, {"alipayNumber", "ann@example.com"}};
    ASSERT_TRUE(client->request([&](ZPServer& s, const auto& to) { s.wallet().QV_addWithdrawalAccountWithParam(account, to); }).ok());
    ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(before));
    auto withdrawal = std::make_shared<QV_WithdrawalToBackground_QVViewController>();
    withdrawal->init();
    navigation->pushViewController(withdrawal, false);
    answered(withdrawal);
    ASSERT_FALSE(withdrawal->selectedAccountDic.empty()) << "the account is preselected";
    withdrawal->moneyTextField->setText("12.50");
    ASSERT_TRUE(driver->tap(withdrawal->qv_confirmButton));
    settle(0.1);
    ASSERT_TRUE(withdrawal->verVC()) << "no sheet; toasts: " << testing::PrintToString(toasts);
    ASSERT_TRUE(driver->typeText(kWalletStackPay));
    answered(withdrawal);
    settle(0.6);
    EXPECT_TRUE(top<QV_SuccessfulWithdrawal_QVViewController>()) << "the success page";
    expectBalanceAndLedgerAgree(annUser, before - 1250);
    const Json approved = stackCommand("approve-withdrawal", {{"user", ann.phone}});
    EXPECT_EQ(approved.value("status", int64_t{0}), devserver::reviewwithdrawals::kApproved) << approved.dump();
    expectBalanceAndLedgerAgree(annUser, before - 1250);
    expectBalanceAndLedgerAgree(bobUser, 1050 + shares[bobUser.userId]);
    expectBalanceAndLedgerAgree(cyUser, shares[cyUser.userId]);

    // Her bill in the app: the six rows of her journal, newest first.
    auto bill = std::make_shared<QV_ZPRecordCode_QVVC>();
    navigation->pushViewController(bill, false);
    answered(bill);
    std::vector<int64_t> shown;
    for (const auto& row : bill->qv_dataArr)
        shown.push_back(ZPMoneyAmount::fromServer(row.value("money", Json())).value_or(ZPMoneyAmount::fromFen(-1)).fen());
    EXPECT_EQ(shown, (std::vector<int64_t>{-1250, shares[annUser.userId], -500, -200, -850, 10000}));
    // Every row is done: black titles, incomes in gold, spending in black,
    // the approved withdrawal in the card's own colour.
    const platform::Color gold = platform::Color::fromRgb(0xEEB026), black = platform::Color::blackColor();
    const std::vector<platform::Color> amountColours = {QV_ZPRecordTB_QVCell::kDefaultAmountColor, gold, black, black,
                                                        black, gold};
    for (size_t i = 0; i < std::min(shown.size(), amountColours.size()); ++i) {
        SCOPED_TRACE(bill->qv_dataArr[i].dump());
        bill->tableView->scrollToRow({static_cast<int>(i), 0}, platform::TableViewScrollPosition::Middle, false);
        driver->layout();
        auto card = std::dynamic_pointer_cast<QV_ZPRecordTB_QVCell>(
            bill->tableView->cellForRowAtIndexPath({static_cast<int>(i), 0}));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->titleLabel->textColor(), black);
        EXPECT_EQ(card->moneyLabel->textColor(), amountColours[i]);
    }
    bill->tableView->scrollToRow({0, 0}, platform::TableViewScrollPosition::Top, false);
    settle(0.1);
    EXPECT_FALSE(driver->writeSnapshot("money-road-bill").empty());
    bill->actionQuit();
    settleSlide();

    // Her wallet home shows what the stack holds.
    auto home = std::make_shared<QV_MyWallet_QVViewController>();
    home->init();
    navigation->pushViewController(home, false);
    answered(home);
    EXPECT_EQ(home->qv_moneyLabel->text(), "¥" + ZPMoneyAmount::fromFen(before - 1250).twoDecimals());
}
