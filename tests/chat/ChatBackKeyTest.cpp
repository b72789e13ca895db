// The desktop window's back key over an open chat: whatever lies on top (a
// viewer, the player, a card, a sheet, an alert, a calendar, a pushed screen)
// closes itself, an alert as its Cancel, and nothing beneath it moves.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegate.h"
#include "AppDelegateHooks.h"
#include "AlertController.h"
#include "AlertViewDelegate.h"
#include "Button.h"
#include "DesktopWindow.h"
#include "Image.h"
#include "LDCalendarView.h"
#include "PresentationList.h"
#include "QV_ConfirmView.h"
#include "QV_CustomActionSheetView.h"
#include "QV_GroupSignIn_QVViewController.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_RoomData.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_ZPVideo_QVCell.h"
#include "RunLoop.h"
#include "UIFactory.h"
#include "UIView+CustomAlertView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Key = platform::DesktopWindow::Key;

// Hears the answers of the layers that answer.
class ChatBackKeyListener : public platform::AlertViewDelegate,
                            public AppAlertDelegate,
                            public QV_ZPActionSheet_QVVCDelegate {
public:
    void alertViewClickedButtonAtIndex(platform::AlertView&, int index) override { answers.push_back(index); }
    void alertView(const std::shared_ptr<AppAlert>&, long index) override { answers.push_back(static_cast<int>(index)); }
    void actionSheet(QV_ZPActionSheet_QVVC&, int row) override { answers.push_back(row); }
    // All three callbacks append here, so one comparison covers whichever kind of layer answered.
    // A layer that closes without an answer leaves it empty, and a second answer to one key press
    // would show as a second entry.
    std::vector<int> answers;
};

class ChatBackKeyTest : public ChatScreenTest {
protected:
    // The base set-up comes first because the desktop window is built over the fixture's window.
    // If open() fails, the fatal assertion leaves before the listener exists, and the test body
    // does not run.
    void SetUp() override {
        ChatScreenTest::SetUp();
        installDesktopAppDelegateHooks();
        platform::DesktopWindow::Options options;
        options.headless = true;
        options.scale = 1;
        desktop = std::make_unique<platform::DesktopWindow>(window, options);
        ASSERT_TRUE(desktop->open());
        listener = std::make_shared<ChatBackKeyListener>();
    }
    void TearDown() override {
        // The desktop window goes before the fixture it was built over is taken down; reset() also
        // copes with a set-up that stopped early.
        desktop.reset();
        ChatScreenTest::TearDown();
    }
    // Whether a presented layer has gone: nothing presented over the
    // screens, and its view out of the window.
    std::function<bool()> presentedGone(const std::shared_ptr<platform::ViewController>& layer) {
        // A weak reference keeps the check from holding the layer alive, so one that was destroyed
        // on closing counts as gone. One that still lives must also have left its superview.
        std::weak_ptr<platform::ViewController> weak = layer;
        return [this, weak] {
            auto shown = weak.lock();
            return !navigation->presentedViewController() && (!shown || !shown->view()->superview());
        };
    }
    void press(Key key, unsigned modifiers) {
        desktop->injectKey(key, modifiers);
        desktop->processEvents();
        settle(1.2);
    }
    std::unique_ptr<platform::DesktopWindow> desktop;
    std::shared_ptr<ChatBackKeyListener> listener;
};

TEST_F(ChatBackKeyTest, TheBackKeyClosesTheTopLayerOverTheChatAndNothingBeneath) {
    auto row = friendRow();
    storeText("v1", http.url("/v/theirs.mp4"), false, 80, kFriend, Msg::kTypeVideo);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 1u);
    const std::string cancel = localized("ZP_Cencal");

    // What tells that an opened layer has gone, and what takes it away when
    // it stayed.
    struct Opened {
        // Must be false right after opening and true after the key; the first half keeps a layer
        // that never appeared from passing as closed.
        std::function<bool()> closed;
        std::function<void()> tidy = [] {};
    };
    // The cases fill these members by position, so their order matters: {name, open, false, -1,
    // {}, true} is a layer that is no viewer, gives no answer, leaves the chat on top and is
    // itself a pushed screen.
    struct Case {
        std::string name;
        std::function<Opened()> open;
        // Also Alt+Left (the viewers).
        bool viewer = false;
        // The answer the layer's listener hears (none: -1).
        int answer = -1;
        // The screen left on top, when not the chat.
        std::function<platform::ViewControllerRef()> top = {};
        // The layer is a pushed screen: it leaves the stack.
        bool pushed = false;
    };
    std::shared_ptr<QV_GroupSignIn_QVViewController> signIn;
    auto pushSignIn = [&] {
        signIn = std::make_shared<QV_GroupSignIn_QVViewController>();
        signIn->room = std::make_shared<QV_RoomData>();
        signIn->room->roomId = kRoomId;
        signIn->init();
        navigation->pushViewController(signIn, false);
        // Its requests' progress indicator blocks the screen (and keeps the
        // back key) until the server has answered.
        auto busy = [] {
            return !platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::ProgressHud}).empty();
        };
        // At most 100 rounds, so an answer that never comes fails the expectation below and does
        // not hang the test. The predicate is never true, so runUntil only lets the run loop work
        // for 0.05 s a round.
        for (int i = 0; i < 100 && busy(); ++i) {
            platform::RunLoop::main().runUntil([] { return false; }, 0.05);
            settle(0.1);
        }
        EXPECT_FALSE(busy());
    };
    const std::vector<Case> cases = {
        {"picture viewer",
         [&]() -> Opened {
             auto browser = QV_ImageBrowser_QVViewController::show(
                 chat, std::static_pointer_cast<ImageBrowserVCDelegate>(chat),
                 QV_ImageBrowser_QVViewController::kTypeModal, {}, 0, [] {
                     return std::vector<QV_ImageBrowser_QVViewController::Item>{
                         platform::Image::solidColor(platform::Color::redColor(), {40, 40})};
                 });
             // The openers return a value, so they use EXPECT; gtest's ASSERT macros need a
             // function returning void.
             EXPECT_TRUE(browser);
             return {presentedGone(browser)};
         },
         true},
        {"video player",
         [&]() -> Opened {
             auto cell = std::dynamic_pointer_cast<QV_ZPVideo_QVCell>(cellAt(*chat, 0));
             EXPECT_TRUE(cell && driver->tap(cell->pauseBtn));
             settle();
             auto player = chat->player;
             EXPECT_TRUE(player && player->parent() && player->parent()->superview());
             // Holding the player by shared pointer keeps this check valid after the chat lets go
             // of it. Gone means no parent view, or a parent that has itself left its superview.
             auto closed = [player] { return !player || !player->parent() || !player->parent()->superview(); };
             return {closed, [player, closed] {
                         if (!closed()) player->exitVideoPlayer();
                     }};
         },
         true},
        {"alert box",
         [&]() -> Opened {
             UIFactory::showConfirm("Sure?", 7, std::static_pointer_cast<platform::AlertViewDelegate>(listener));
             settle();
             return {[] { return platform::PresentationList::shared().answerableItems().empty(); }};
         },
         false, 0},
        {"app alert",
         [&]() -> Opened {
             auto alert = std::make_shared<AppAlert>();
             alert->message = "Delete?";
             // Cancel stands second, so the key must answer index 1; taking the first button would
             // record 0 and fail. In the alert box above the expected index is 0.
             alert->buttons = {localized("ZPLiveVC_StillDelete"), cancel};
             alert->delegate = std::static_pointer_cast<AppAlertDelegate>(listener);
             AppDelegateHooks::shared().presentAlert(alert);
             settle();
             return {[] { return platform::PresentationList::shared().answerableItems().empty(); }};
         },
         false, 1},
        {"action sheet",
         [&]() -> Opened {
             auto sheet = QV_ZPActionSheet_QVVC::initWithImages({}, {"Copy", "Forward"});
             sheet->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(listener);
             chat->presentViewController(sheet, false);
             settle();
             return {presentedGone(sheet)};
         }},
        {"pop-up sheet",
         [&]() -> Opened {
             auto sheet = QV_CustomActionSheetView::initWithFrameWithTitleSureBtnColor(
                 platform::Rect(0, 0, platform::Screen::width(), 226), "Recall all?", platform::Color::redColor());
             // Shown in the window and not presented by the chat, so neither presentedGone nor the
             // dismissal at the end of the loop fits; the sheet's own superview tells, and
             // hideView tidies.
             UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
                 sheet, UIView_CustomAlertView::kModeBottomSheet, nullptr, 0.5, false);
             settle();
             std::weak_ptr<QV_CustomActionSheetView> weak = sheet;
             return {[weak] {
                         auto shownSheet = weak.lock();
                         return !shownSheet || !shownSheet->superview();
                     },
                     [weak] {
                         if (auto shownSheet = weak.lock()) UIView_CustomAlertView::hideView(shownSheet);
                     }};
         }},
        {"QR card",
         [&]() -> Opened {
             auto card = std::make_shared<QV_QRCode_QVViewController>();
             card->type = QV_QRCode_QVViewController::kTypeUser;
             card->qv_userId = kFriend;
             card->qv_nickName = kFriendName;
             card->init();
             chat->presentViewController(card, false);
             settle();
             return {presentedGone(card)};
         }},
        {"sign-in calendar",
         [&]() -> Opened {
             pushSignIn();
             EXPECT_TRUE(driver->tap(signIn->calendarButton));
             settle();
             // Looks the calendar up again at each call, so no pointer to a view that may be gone
             // is kept. The closure is copied into the returned check because this local ends with
             // the opener.
             auto calendar = [this] {
                 return driver->find([](const platform::View& v) { return dynamic_cast<const LDCalendarView*>(&v); });
             };
             EXPECT_TRUE(calendar());
             return {[calendar] { return !calendar(); }};
         },
         false, -1, [&] { return platform::ViewControllerRef(signIn); }},
        {"pushed screen",
         [&]() -> Opened {
             // The layer here is the screen itself, so closed means the chat is on top again,
             // while in the calendar case the same sign-in screen must stay.
             pushSignIn();
             return {[&] { return navigation->topViewController() == chat; }};
         },
         false, -1, {}, true},
    };

    for (const Case& c : cases) {
        // Nine cases with Escape and two of them again with Alt+Left give eleven runs, each
        // opening its layer anew.
        std::vector<std::pair<Key, unsigned>> keys = {{Key::Escape, platform::DesktopWindow::kNoModifiers}};
        if (c.viewer) keys.push_back({Key::Left, platform::DesktopWindow::kAlt});
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(c.name + (key == Key::Escape ? ", Escape" : ", Alt+Left"));
            listener->answers.clear();
            const Opened opened = c.open();
            // Fatal, since a layer that isn't there would let the remaining checks pass without
            // the key doing anything.
            ASSERT_FALSE(opened.closed()) << "the layer shows";
            // Taken after opening, so for the calendar it holds {home, chat, sign-in}, all of
            // which must stay. For the pushed screen the last entry is dropped, which leaves
            // {home, chat} as the expected stack.
            auto stack = navigation->subViews();
            if (c.pushed) stack.pop_back();
            press(key, modifiers);
            EXPECT_TRUE(opened.closed());
            EXPECT_TRUE(navigation->subViews() == stack) << "the screens beneath stay";
            EXPECT_TRUE(navigation->topViewController() == (c.top ? c.top() : platform::ViewControllerRef(chat)));
            EXPECT_FALSE(navigation->presentedViewController());
            EXPECT_TRUE(platform::PresentationList::shared().answerableItems().empty());
            // -1 becomes an empty list, otherwise exactly one answer is wanted: for the app alert
            // {1}, so {1, 1} would fail.
            EXPECT_EQ(listener->answers, c.answer < 0 ? std::vector<int>{} : std::vector<int>{c.answer});
            // Back to the bare chat for the next layer.
            opened.tidy();
            // These steps run even when an expectation above failed, to keep a layer that stayed
            // out of the next run; setting the stack also removes the sign-in screen the calendar
            // case leaves.
            if (navigation->presentedViewController()) navigation->dismissViewController(false);
            platform::PresentationList::shared().resetForTesting();
            navigation->setSubViews({home, chat});
            settle();
        }
    }
}

} // namespace
