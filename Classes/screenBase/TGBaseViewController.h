#pragma once

#include "BarButtonItem.h"
#include "Color.h"
#include "InterfaceOrientation.h"
#include "NotificationCenter.h"
#include "TypedNotification.h"
#include "ViewController.h"
#include "ZPHouseStyle.h"
#include "ZPReply.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Button;
class Font;
class GestureRecognizer;
class ScreenEdgePanGestureRecognizer;
class ScrollView;
class View;
} // namespace platform
class QV_ZPProgressIndicator;
class ZPLabel;

// The base of the app's ordinary screens: a header bar with the centred
// title and an optional back button, an optional footer bar, and the
// scrolling body between them that a subclass fills. The bars are plain
// views (the navigator, ZPNavigation, shows no bar of its own).
//
// A subclass sets qv_isGotoBack, the title, qv_heightFooter (most screens
// 0), where needed qv_heightHeader and qv_isNotCreateqv_tableBody, then
// calls createHeadAndFoot() once and fills qv_tableBody. An ordinary screen
// (back button, no footer) gets those from its constructor instead:
// TGBaseViewController(kScreenDefaults). It observes notifications with
// qv_addObserver, so that leaving drops them all, and hears its requests
// through reply() (see "How to add: a screen" in docs/architecture.md).
// actionQuit() is the common way out; a subclass that holds timers,
// observers of its own or players overrides it, releases them and calls
// the base. Portrait only. Main thread only.
class TGBaseViewController : public platform::ViewController {
public:
    // The ordinary screen's start (see the constructor taking it).
    struct ScreenDefaults {};
    static constexpr ScreenDefaults kScreenDefaults{};

    // Bar heights, by whether the status bar is taller than 20 points.
    static constexpr int32_t kHeaderHeightTall = ZPHouseStyle::kHeaderHeightTall;
    static constexpr int32_t kHeaderHeight = ZPHouseStyle::kHeaderHeight;
    static constexpr int32_t kFooterHeightTall = 93;
    static constexpr int32_t kFooterHeight = 59;
    // The footer of a screen made through the nib initialiser.
    static constexpr int32_t kNibFooterHeight = 49;
    // The standard header's back button.
    static constexpr int kBackButtonTag = 2357;
    static constexpr const char* kBackImage = "title_back";
    // The coloured header's back button.
    static constexpr const char* kColoredBackImage = "icon_back";
    // The footer's middle and right buttons.
    static constexpr const char* kFooterMidImage = "singing_button_normal";
    static constexpr const char* kFooterMidPressedImage = "singing_button_press";
    static constexpr const char* kFooterRightImage = "nearby_button_normal";
    static constexpr const char* kFooterRightPressedImage = "nearby_button_press";
    // Where onGotoHome moves the view.
    static constexpr double kHomeOffsetX = 260;
    // The slides of resetViewFrame and onGotoHome.
    static constexpr double kSlideDuration = 0.3;

    // 88 with a status bar taller than 20 points, else 64.
    static int32_t standardHeaderHeight();
    // 93 with a status bar taller than 20 points, else 59.
    static int32_t standardFooterHeight();
    // Resigns the key window's first responder (the keyboard goes away).
    static void endEditingInKeyWindow();

    // init: header and footer heights by the status bar; ends editing in the
    // key window.
    TGBaseViewController();
    // init with the ordinary screen's defaults: the back button
    // (qv_isGotoBack), no footer (qv_heightFooter 0), the standard header;
    // the body is the page background as createHeadAndFoot() paints it.
    // A screen then sets only its title and what differs.
    explicit TGBaseViewController(ScreenDefaults);
    // initWithNibName:bundle: the header height by the status bar, the
    // footer 49 points; editing is left alone. There are no nib files here:
    // the names are only kept.
    TGBaseViewController(std::string nibName, std::string nibBundle);
    static std::shared_ptr<TGBaseViewController> initWithNibName(std::string nibName, std::string nibBundle);
    ~TGBaseViewController() override;

    const std::string& nibName() const { return nibName_; }
    const std::string& nibBundle() const { return nibBundle_; }

    // ---- fields
    // The app's shared progress indicator, taken when the view loads.
    std::shared_ptr<QV_ZPProgressIndicator> wait;
    // The header gets the back button, which runs actionQuit(); the footer
    // then gets no buttons.
    bool qv_isGotoBack = false;
    // A flag for subclasses; the base does not act on it.
    bool qv_isFreeOnClose = true;
    // createHeadAndFoot() makes no body.
    bool qv_isNotCreateqv_tableBody = false;
    // Set before createHeadAndFoot(); 0 or less: no bar.
    int32_t qv_heightFooter = 0;
    int32_t qv_heightHeader = 0;

    // Items whose custom views sit in the header: the left one at
    // (7, status bar + 7, 65, 30), the right one 72 points from the view's
    // right edge at the same height. An item set before the header exists
    // is placed when it is built; a replaced item's view leaves the header.
    const platform::BarButtonItemRef& leftBarButtonItem() const { return leftBarButtonItem_; }
    const platform::BarButtonItemRef& rightBarButtonItem() const { return rightBarButtonItem_; }
    void setLeftBarButtonItem(platform::BarButtonItemRef item);
    void setRightBarButtonItem(platform::BarButtonItemRef item);

    // ---- built by createHeadAndFoot()
    std::shared_ptr<platform::View> qv_tableHeader;
    std::shared_ptr<platform::View> qv_tableFooter;
    std::shared_ptr<platform::ScrollView> qv_tableBody;
    // The footer's buttons; the base never fills the left one, and fills the
    // others only without the back button.
    std::shared_ptr<platform::Button> qv_footerBtnLeft;
    std::shared_ptr<platform::Button> qv_footerBtnMid;
    std::shared_ptr<platform::Button> qv_footerBtnRight;
    std::shared_ptr<ZPLabel> qv_headerTitle;
    // The header's back button (with qv_isGotoBack).
    std::shared_ptr<platform::Button> qv_gotoBackBtn;

    // The header title's text, then the screen's own title.
    void setTitle(std::string title);

    // Header (when its height is above 0), footer (likewise, at the bottom)
    // and, unless qv_isNotCreateqv_tableBody, the body between them in the
    // page background colour, its content half a point taller than itself.
    void createHeadAndFoot();
    // The same with the coloured header and a white body, which is made
    // whatever qv_isNotCreateqv_tableBody says.
    void createHeadAndFootWithColor(platform::Color color);
    // The header bar: the header colour (the skin's theme colour, white for
    // the default skin), the title and, with qv_isGotoBack, the back button.
    void createHeaderView();
    // A header of the given colour with a black title and, with
    // qv_isGotoBack, the round back button.
    void createHeaderViewWithColor(platform::Color color);
    // The footer bar with its top separator line and, without the back
    // button, the middle and right buttons.
    void createFooterView();

    // ---- the API client's replies
    // A reply to one request for this screen (ZPReply.h), with the screen's
    // default failure: a refusal and a transport error stop the wait
    // indicator and show the API client's message (return 1). onFail and
    // onError replace it; the screen must be owned by a shared_ptr already.
    ZPReplyBuilder reply();
    // The wait indicator stops (when the screen has one).
    void stopWaiting();
    // The wait indicator starts (when the screen has one).
    void startWaiting();

    // The way out: the wait indicator stops, the screen's pending API
    // requests are cancelled (its own and its replies'), editing ends in the
    // key window, every observation registered with qv_addObserver goes,
    // and the navigator takes the screen off its stack with the slide. Safe
    // to call again, and for a screen no longer stacked.
    virtual void actionQuit();
    // Takes the screen's view out of its superview (nothing else).
    void doQuit();
    // The back key on the screen: a layer inside the screen closes first
    // (ViewController::closeLayerInView); else the front-most shown back
    // button (kBackButtonTag) is tapped, so the screen leaves the way its
    // own button takes it, or, when something inside the screen covers the
    // button from a click, nothing moves; else the platform's way (a
    // presented screen dismisses itself, a stacked one is popped).
    bool handleBack() override;

    // ---- hooks, empty here
    // The footer's right button.
    virtual void onBtnRight() {}
    // The footer's middle button.
    virtual void onSing() {}
    // A tap on the header title (the title sends it; the base does nothing).
    virtual void QV_actionTitle(ZPLabel& title) { (void)title; }
    virtual void actionTitle(ZPLabel& title) { (void)title; }

    // Observes `name` with the screen as owner until actionQuit() (or the
    // screen's end); the handler may use the screen freely, it is never
    // called once the screen has gone. Needs the screen to be owned by a
    // shared_ptr already (not from the constructor).
    void qv_addObserver(const std::string& name, platform::NotificationCenter::Handler handler);
    // The same for a typed name: the handler takes the name's object (see
    // platform::observe).
    template <class Payload, class Handler>
    void qv_addObserver(const platform::Name<Payload>& name, Handler handler) {
        if (qv_isOwnedForObserving(name.text)) platform::observe(weak_from_this(), name, std::move(handler));
    }

    // Portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const;

    // ---- moving the screen's view
    // Back to (0, 0, screen width, its height) over kSlideDuration.
    void resetViewFrame();
    // To (260, 0) with its size over kSlideDuration, eased in and out,
    // unless it is there already.
    void onGotoHome();
    // The screen's own swipe-back: a left-edge pan on the screen's view
    // (installed once; the navigator installs its own on pushed screens
    // instead). Starting, it cancels the touches of the view under the
    // finger, the body's drag among them.
    std::shared_ptr<platform::ScreenEdgePanGestureRecognizer> screenEdgePanGestureRecognizer();
    // Follows the pan: the view at x = the horizontal movement; at the end
    // actionQuit() past half the screen's width, resetViewFrame() otherwise.
    void screenPanAction(platform::GestureRecognizer& recognizer);

    void viewDidLoad() override;

private:
    // Whether a shared_ptr owns the screen, as observing needs; logs the name
    // when not.
    bool qv_isOwnedForObserving(std::string_view name) const;
    // createHeadAndFoot(), with the coloured header when a colour is given.
    void buildFrame(const std::optional<platform::Color>& headerColor);
    // A button whose touch-up calls the hook on this screen (while it lives).
    std::shared_ptr<platform::Button> makeHookButton(platform::Rect frame, void (TGBaseViewController::*hook)());
    void placeBarItem(const platform::BarButtonItemRef& item, bool left);
    void addTitle(platform::Color color, const platform::Font& font);

    std::string nibName_;
    std::string nibBundle_;
    platform::BarButtonItemRef leftBarButtonItem_;
    platform::BarButtonItemRef rightBarButtonItem_;
    std::shared_ptr<platform::ScreenEdgePanGestureRecognizer> edgePan_;
};
