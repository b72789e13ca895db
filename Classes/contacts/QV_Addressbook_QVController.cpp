/*
 * Assembles the contacts tab from a header with an add button, a segment switch and a pager
 * holding the friend, group and new-friend screens. A tapped segment moves the pager, and a pager
 * scroll that comes to rest moves the segment, each also ending any text editing. The friend
 * screen reports new-request counts, which turn the red dot on segment 2 on or off. init() has to
 * run first, as it creates the parts the other methods work on.
 */
#include "QV_Addressbook_QVController.h"

#include "Button.h"
#include "QV_AddressbookSwitch_QVController.h"
#include "QV_SegmentSwitch.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPFriend_QVViewController.h"
#include "QV_ZPGroup_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_AddFriend_QVController.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <vector>

QV_Addressbook_QVController::QV_Addressbook_QVController() = default;

QV_Addressbook_QVController::~QV_Addressbook_QVController() = default;

// The order matters: createHeadAndFoot() comes after the heights and the table flag are set,
// setupSwitchVC() places the pager below qv_heightHeader, and buildTop() adds its button to the
// header if there is one. A status bar of 20 points picks the ordinary sizes, one of 44 the tall
// ones.
void QV_Addressbook_QVController::init() {
    const bool tall = platform::Screen::statusBarHeight() > 20;
    qv_heightHeader = tall ? kHeaderHeightTall : kHeaderHeight;
    qv_heightFooter = 0;
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZP_MailList"));
    createHeadAndFoot();
    setupSwitchVC();
    buildTop();
}

void QV_Addressbook_QVController::setupSwitchVC() {
    const bool tall = platform::Screen::statusBarHeight() > 20;
    const double footer = tall ? kFooterHeightTall : kFooterHeight;
    const double header = qv_heightHeader;
    const platform::Rect bounds = view()->bounds();
    switchVC = std::make_shared<QV_AddressbookSwitch_QVController>();
    switchVC->view()->setFrame(platform::Rect(0, header, bounds.width(), bounds.height() - header - footer));
    view()->addSubview(switchVC->view());
    addChildViewController(switchVC);
    switchVC->didMoveToParentViewController(this);

    auto friends = std::make_shared<QV_ZPFriend_QVViewController>();
    auto groups = std::make_shared<QV_ZPGroup_QVViewController>();
    auto requests = std::make_shared<QV_ZPNewFriend_QVViewController>();
    // The positions are relied on elsewhere: friendVC() takes the first page, the pager's touch
    // filter treats page 1 differently, and index 2 carries the red dot. Reordering the pages
    // means changing those places and the segment titles in buildTop().
    std::vector<std::shared_ptr<platform::ViewController>> pages{friends, groups, requests};
    // The pages are initialised before the loop below asks for their views, because that request
    // loads them.
    friends->init();
    groups->init();
    requests->init();
    for (const auto& page : pages) page->view()->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // The callbacks are stored in objects this controller owns, so a strong reference in them
    // would form a cycle and keep the tab alive for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    friends->onNewMsgCount = [weak](int64_t count) {
        if (auto self = weak.lock()) static_cast<QV_Addressbook_QVController&>(*self).showNewMsgCount(count);
    };
    switchVC->setupViewControllers(std::move(pages));
    switchVC->onCurrentIndexChange = [weak](int64_t index) {
        auto self = weak.lock();
        if (!self) return;
        auto& tab = static_cast<QV_Addressbook_QVController&>(*self);
        if (tab.addressSwitch) tab.addressSwitch->setQv_currentIndex(index);
        tab.switchVCHandler();
    };
}

void QV_Addressbook_QVController::buildTop() {
    const bool tall = platform::Screen::statusBarHeight() > 20;
    addressSwitch = QV_SegmentSwitch::initWithFrameTitlesSlideColor(
        platform::Rect(92, tall ? 52 : 28, 192, 28),
        {localized("ZPContacts_All"), localized("ZPContacts_Groups"), localized("ZPNewFriendVC_NewFirend")},
        ZPHouseStyle::kHouseRed);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    addressSwitch->QV_onClickBtn = [weak](int64_t index) {
        if (auto self = weak.lock()) static_cast<QV_Addressbook_QVController&>(*self).segmentTapped(index);
    };

    const double width = platform::Screen::width();
    addButton = std::make_shared<platform::Button>(platform::Rect(width - 54, tall ? 44 : 20, 44, 44));
    // The button and the image inside it both lead to onMore(), so a tap beside the image counts
    // as well.
    addButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { onMore(); });
    moreBtn = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        std::string(kAddImage), std::nullopt, [this](platform::Control&) { onMore(); });
    moreBtn->setFrame(platform::Rect(20, 10, 28, 28));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*moreBtn, kAddButtonThrottleSeconds);
    addButton->addSubview(moreBtn);
    if (qv_tableHeader) qv_tableHeader->addSubview(addButton);
}

// Without a config both config flags are false, so the tap hides the image instead of opening the
// search. Only moreBtn is hidden; addButton still takes taps, and the conditions are read afresh
// on each one.
void QV_Addressbook_QVController::onMore() {
    auto& server = ZPServer::sharedServer();
    const auto& config = server.config;
    const bool hidden = config && ZPInteger(config->hideSearchByFriends) == 1;
    const bool common = config && ZPInteger(config->isCommonFindFriends) == 0;
    const bool hasRole = server.myself && server.myself->role.json().is_array() && !server.myself->role.json().empty();
    if (hidden && (common || hasRole)) {
        onSearch();
        return;
    }
    if (moreBtn) moreBtn->setHidden(true);
}

void QV_Addressbook_QVController::onSearch() {
    auto screen = std::make_shared<QV_AddFriend_QVController>();
    screen->init();
    ZPNavigation::push(screen);
}

// The last argument of the dot call is true to hide the dot, hence the negation: a count of 3
// passes false and shows it, 0 passes true. The flag is kept even when there is no segment switch
// yet.
void QV_Addressbook_QVController::showNewMsgCount(int64_t count) {
    newFriendDotShown_ = count > 0;
    if (addressSwitch) addressSwitch->QV_setRedDotWithSegmentIndex(2, !newFriendDotShown_);
}

bool QV_Addressbook_QVController::isNewFriendDotShown() const { return newFriendDotShown_; }

void QV_Addressbook_QVController::switchVCHandler() {
    TGBaseViewController::endEditingInKeyWindow();
}

// Gives null before the pager exists, while it has no pages, or when its first page is of another
// type, so callers have to test the result.
std::shared_ptr<QV_ZPFriend_QVViewController> QV_Addressbook_QVController::friendVC() const {
    if (!switchVC || switchVC->viewControllers.empty()) return nullptr;
    return std::dynamic_pointer_cast<QV_ZPFriend_QVViewController>(switchVC->viewControllers.front());
}

void QV_Addressbook_QVController::segmentTapped(int64_t index) {
    if (!switchVC) return;
    switchVC->setCurrentPageIndex(index);
    switchVCHandler();
    // Opening the new-friend page counts as having seen the requests. The dot and its flag are
    // reset after clearNewMsgCount(), so they end up off even if that call reports a count back
    // through showNewMsgCount().
    if (index == 2) {
        if (auto friends = friendVC()) friends->clearNewMsgCount();
        if (addressSwitch) addressSwitch->QV_setRedDotWithSegmentIndex(2, true);
        newFriendDotShown_ = false;
    }
}

