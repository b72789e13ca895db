#pragma once

// Fixture of the red-packet send screen's tests: the transfer screens'
// fixture (the app launched on its window, a signed-in user, the Chinese
// texts, the API client on a loopback test server, the manual clock) with a
// pay password set, a cached balance of 1,000.00, toasts and alerts
// recorded by the shell's hooks, and the screen opened for
// a group of four or for the partner Bob, its delegate recording what it
// hands back.

#include "TransferTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_SegmentSwitch.h"
#include "QV_ZPRedInputView.h"
#include "QV_ZPSendRedPacket_QVViewController.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UserDefaults.h"
#include "ZPLabel.h"
#include "ZPMoneyAction.h"

#include <memory>
#include <string>
#include <vector>

// Hears what the screen hands back, and by which door.
class SendRedPacketChat : public QV_ZPSendRedPacket_QVViewControllerDelegate {
public:
    std::vector<nlohmann::json> everyone;
    std::vector<nlohmann::json> chosen;
    void sendRedPacketDelegate(const nlohmann::json& dict) override { everyone.push_back(dict); }
    void sendReceiveRedPacketDelegate(const nlohmann::json& dict) override { chosen.push_back(dict); }
};

class SendRedPacketScreensTest : public TransferScreensTest {
protected:
    using Screen = QV_ZPSendRedPacket_QVViewController;
    using Composer = QV_ZPRedInputView;
    static constexpr const char* kPacketPath = "/redPacket/sendRedPacket/v1";
    static constexpr const char* kRoomJid = "lounge@muc.zpchat.test";
    static constexpr const char* kRoomId = "room-77";

    void SetUp() override {
        TransferScreensTest::SetUp();
        // Toasts and alerts recorded (alerts with their tags) instead of shown.
        shell.install();
        platform::UserDefaults::standard().set("payPassword", 1);
        ZPMoneyAction::storeBalance(ZPMoneyAmount::fromFen(100000));
    }

    static std::string text(const std::string& key) { return localized(key); }
    static std::string titleOf(const TGBaseViewController& screen) {
        return screen.qv_headerTitle ? screen.qv_headerTitle->text() : std::string();
    }
    static bool hasField(const RecordedRequest& request, const std::string& name) {
        for (const auto& field : request.form) {
            if (field.first == name) return true;
        }
        return false;
    }

    // The screen for the group (four members stored) or for Bob, pushed.
    std::shared_ptr<Screen> openScreen(bool room) {
        auto screen = std::make_shared<Screen>();
        screen->isRoom = room;
        if (room) {
            screen->qv_roomJid = kRoomJid;
            screen->qv_roomId = kRoomId;
            screen->memberCount = "4";
        } else {
            screen->qv_toUserId = kPeer;
        }
        screen->delegate = chat;
        screen->init();
        AppDelegate::shared().navigation->pushViewController(screen, false);
        driver->layout();
        driver->settle();
        return screen;
    }
    // Brings the field's page into view, taps the field and types the keys
    // one by one, from an empty field.
    void typeKeys(const std::shared_ptr<platform::TextField>& field, const std::string& keys) {
        for (auto view = field->superview(); view && view->superview(); view = view->superview()) {
            auto* body = dynamic_cast<platform::ScrollView*>(view->superview().get());
            if (dynamic_cast<Composer*>(view.get()) && body) {
                body->setContentOffset(platform::Point(view->frame().x(), 0));
            }
        }
        field->setText("");
        typeInto(field, keys);
        driver->layout();
    }
    // The composer's three texts as they stand, without the filter.
    static void fill(Composer& composer, const std::string& amount, const std::string& count,
                     const std::string& greet) {
        composer.qv_moneyTextField->setText(amount);
        composer.qv_countTextField->setText(count);
        composer.qv_greetTextField->setText(greet);
    }
    // Brings the composer's page into view and taps its send button.
    bool tapSend(Screen& screen, Composer& composer) {
        endEditing();
        screen.qv_tableBody->setContentOffset(platform::Point(composer.frame().x(), 0));
        driver->layout();
        const bool tapped = driver->tap(composer.qv_sendButton);
        driver->settle();
        return tapped;
    }
    // Sends the composer's texts with the digits on the sheet and waits for
    // the request's answer.
    void send(Screen& screen, Composer& composer, const std::string& digits = "123456") {
        ASSERT_TRUE(tapSend(screen, composer));
        ASSERT_TRUE(screen.verVC());
        ASSERT_TRUE(driver->typeText(digits));
        ASSERT_TRUE(answeredAll(screen.shared_from_this()));
    }

    std::shared_ptr<SendRedPacketChat> chat = std::make_shared<SendRedPacketChat>();
};
