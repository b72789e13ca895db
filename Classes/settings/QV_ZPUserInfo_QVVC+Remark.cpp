// The profile page's other actions: the remark-and-labels screen and its
// hand-back, the avatar viewer, the person's posts, the more button, and
// the location-and-call card (built and kept up to date, not placed).

#include "QV_ZPUserInfo_QVVC.h"

#include "AppDelegateHooks.h"
#include "Application.h"
#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "LongPressGestureRecognizer.h"
#include "NotificationCenter.h"
#include "QV_UserSettingViewController.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageScroll_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPNearSettings.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "ZPContactsNotifications.h"
#include "ZPFriendRemarkSave.h"
#include "ZPGoogleMapVC.h"
#include "ZPJsonRead.h"
#include "ZPLocationVC.h"
#include "ZPMapData.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"
#include "userWeiboVC.h"

#include <fmt/format.h>

// ---- remark -----------------------------------------------------------------------------------

void QV_ZPUserInfo_QVVC::onRemark() {
    // The callback holds the page weakly, so an edit handed back after the page is destroyed
    // changes nothing.
    auto self = std::static_pointer_cast<QV_ZPUserInfo_QVVC>(shared_from_this());
    std::weak_ptr<QV_ZPUserInfo_QVVC> weak = self;
    QV_ZPSetNoteAndLabel_QVVC::open(person(), self, [weak](const std::shared_ptr<QV_ZPUserObject>& edited) {
        if (auto page = weak.lock()) page->QV_refreshLabel(edited);
    });
}

// Takes only the remark name and the description from the edited record; the page keeps its own
// object. Labels need no copying, because setLabelAndDescribe and layoutCards read them from
// QV_ZPLabelObject by user id. A null record leaves page and store as they were.
void QV_ZPUserInfo_QVVC::QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited) {
    if (!edited) return;
    auto user = person();
    user->remarkName = edited->remarkName;
    user->describe = edited->describe;
    // Must run before layoutCards: it sets the header card's height, and the layout starts from
    // the header's bottom edge. A first remark for a person with an account grows the header from
    // 106 to 126, so the cards below move down by 20.
    setLabelAndDescribe();
    layoutCards();
    // The save writes the remark and description columns alone; the
    // conversation's summary stays.
    if (!remarkSave) remarkSave = ZPFriendRemarkSave::make();
    remarkSave->send(*user);
}

// ---- avatar, posts, settings ------------------------------------------------------------------

void QV_ZPUserInfo_QVVC::QV_on_QVHeadImage() {
    // Works from the id alone, so it also opens for a page that has no record yet; the viewer then
    // gets an empty nickname.
    const std::string id = shownUserId();
    if (id.empty()) return;
    auto avatars = ZPServer::sharedServer().avatars();
    avatars.QV_delHeadImageWithUserId(id);
    auto viewer = QV_ZPImageScroll_QVVC::forAvatar(id, qv_user ? qv_user->userNickname : std::string());
    avatarViewer = viewer;
    presentViewController(viewer, true);
}

// The person and the back flag are set before init, and init runs before the push. The other
// screens opened here follow the same order.
void QV_ZPUserInfo_QVVC::openPosts(const std::shared_ptr<QV_ZPUserObject>& user) {
    auto posts = std::make_shared<userWeiboVC>();
    posts->user = user;
    posts->qv_isGotoBack = true;
    posts->init();
    ZPNavigation::push(posts);
}

// Uses no member of the page, because the send-message action calls it after actionQuit has
// already taken the page off the stack.
void QV_ZPUserInfo_QVVC::openChat(const std::shared_ptr<QV_ZPUserObject>& user) {
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->title = user->userNickname;
    chat->setChatPerson(user);
    chat->init();
    ZPNavigation::push(chat);
}

void QV_ZPUserInfo_QVVC::onMyBlog() { openPosts(person()); }

// Hands over the page's own friendStatus beside the record, as the two can differ for a while:
// doMakeFriend sets friendStatus at once, but the record's status changes only when the receipt
// arrives.
void QV_ZPUserInfo_QVVC::onMore() {
    auto settings = std::make_shared<QV_UserSettingViewController>();
    settings->qv_user = person();
    settings->qv_friendStatus = friendStatus;
    settings->qv_fromAddType = qv_fromAddType;
    settings->init();
    ZPNavigation::push(settings);
}

// ---- location and call ------------------------------------------------------------------------

std::string QV_ZPUserInfo_QVVC::dialNumber(const std::string& telephone) {
    // Drops one leading "86", then accepts an optional '+' followed by digits only. "8612345"
    // gives "12345", "+12345" stays as it is, and "12-345" gives an empty string, which onCall and
    // onCallLongPress take as no number.
    std::string n = telephone.rfind("86", 0) == 0 ? telephone.substr(2) : telephone;
    const size_t start = !n.empty() && n[0] == '+' ? 1 : 0;
    // Nothing is left to dial: "", "+" and "86" all end here.
    if (n.size() == start) return {};
    for (size_t i = start; i < n.size(); ++i)
        if (n[i] < '0' || n[i] > '9') return {};
    return n;
}

// A telephone without the "86" prefix is returned unchanged. With it, the rest is looked up in the
// signed-in user's phoneDic, whose keys onCall writes in the same prefix-free form; a hit appends
// the localized text and the time of that call.
std::string QV_ZPUserInfo_QVVC::callText() const {
    if (!qv_user) return {};
    const std::string t = qv_user->profile().telephone;
    if (t.rfind("86", 0) != 0) return t;
    const std::string n = t.substr(2);
    const auto& dialled = QV_ZPUserObject::sharedUserInstance()->profile().phoneDic;
    const auto at = dialled.find(n);
    if (at == dialled.end()) return n;
    return fmt::format("{},{}:{}", n, localized("ZP_HaveToDial"),
                       TimeUtil::getTimeStrStyle1(static_cast<int64_t>(at->second)));
}

// Builds up to two 55-point rows, with y as the running top, so the call row moves up to 0 when
// the location row is left out. The 298 is only a starting top; layoutCards sets the real one.
void QV_ZPUserInfo_QVVC::createLocationAndCall() {
    const double width = platform::Screen::width();
    locationCallView = std::make_shared<platform::View>(platform::Rect(0, 298, width, 0));
    std::weak_ptr<QV_ZPUserInfo_QVVC> weak = std::static_pointer_cast<QV_ZPUserInfo_QVVC>(shared_from_this());
    double y = 0;
    const auto config = ZPServer::sharedServer().config;
    // Without a config there is no location row, whereas setLabelAndDescribe still looks the
    // address up in that case.
    if (config && ZPInteger(config->isOpenPositionService) == 0 && !qv_isJustShow) {
        locationRow = std::make_shared<platform::Button>(platform::Rect(0, y, width, 55));
        locationRow->setTitle(localized("Quvo_ZPUserInfo_QuvoVC_Loation"), platform::ControlState::Normal);
        locationRow->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto page = weak.lock()) page->onLocation();
        });
        locationCallView->addSubview(locationRow);
        y += 55;
    }
    // The test is on the signed-in user's telephone, not on that of the person shown. When it
    // fails, callRow and callLabel stay null.
    if (QV_ZPNearIsSpecialAccount(QV_ZPUserObject::sharedUserInstance()->profile().telephone)) {
        callRow = std::make_shared<platform::Button>(platform::Rect(0, y, width, 55));
        callRow->setTitle(localized("ZP_MobilePhoneNo."), platform::ControlState::Normal);
        callRow->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto page = weak.lock()) page->onCall();
        });
        auto press = std::make_shared<platform::LongPressGestureRecognizer>();
        press->addTarget([weak](platform::GestureRecognizer& r) {
            // One long press reports several states as it goes on; acting on Began alone makes it
            // delete the entry once.
            if (r.state() != platform::GestureRecognizer::State::Began) return;
            if (auto page = weak.lock()) page->onCallLongPress();
        });
        callRow->addGestureRecognizer(press);
        callLabel = std::make_shared<platform::Label>(platform::Rect(width / 2, 0, width / 2 - 20, 55));
        callLabel->setTextAlignment(platform::TextAlignment::Right);
        callRow->addSubview(callLabel);
        locationCallView->addSubview(callRow);
        y += 55;
    }
    // The height is known only now: 0, 55 or 110.
    locationCallView->setFrame(platform::Rect(0, 298, width, y));
    refreshCallLabel();
}

// setUserInfo calls this for every new record, also when no call row was built, hence the null
// check.
void QV_ZPUserInfo_QVVC::refreshCallLabel() {
    if (callLabel) callLabel->setText(callText());
}

void QV_ZPUserInfo_QVVC::onLocation() {
    if (!(_latitude > 0) && !(_longitude > 0)) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NotShareLocation"));
        return;
    }
    ZPMapData place;
    // Six decimals are written, so 31.5 becomes "31.500000".
    place.latitude = fmt::format("{:f}", _latitude);
    place.longitude = fmt::format("{:f}", _longitude);
    auto me = QV_ZPUserObject::sharedUserInstance();
    // The signed-in user's own setting picks the map screen; both get the same single place and
    // the show-only type.
    if (ZPInteger(me->profile().isUseGoogleMap) >= 1) {
        auto map = std::make_shared<ZPGoogleMapVC>();
        map->locations = {place};
        map->locationType = ZPGoogleMapVC::kLocationTypeShow;
        map->init();
        ZPNavigation::push(map);
    } else {
        auto map = std::make_shared<ZPLocationVC>();
        map->locations = {place};
        map->locationType = ZPLocationVC::kLocationTypeShow;
        map->init();
        ZPNavigation::push(map);
    }
}

void QV_ZPUserInfo_QVVC::onCall() {
    if (!qv_user) return;
    const std::string n = dialNumber(qv_user->profile().telephone);
    if (n.empty()) {
        ZPLOG_WARN("profile page: the telephone is no number to dial");
        return;
    }
    // One time value goes to both the store and phoneDic, so the two agree on when the call was
    // made.
    const double now = platform::wallNow();
    auto me = QV_ZPUserObject::sharedUserInstance();
    me->insertPhone(n, now);
    me->profile().phoneDic[n] = now;
    // Has to follow the phoneDic write, because callText reads the time from there.
    refreshCallLabel();
    platform::post(zpcontacts::kNearRefreshCallPhoneNotification);
    platform::Application::shared().openURL("telprompt://" + n);
}

// Undoes what onCall recorded: the stored entry and the one in phoneDic, both under the same
// prefix-free key.
void QV_ZPUserInfo_QVVC::onCallLongPress() {
    if (!qv_user) return;
    const std::string n = dialNumber(qv_user->profile().telephone);
    if (n.empty()) return;
    auto me = QV_ZPUserObject::sharedUserInstance();
    me->deletePhone(n);
    me->profile().phoneDic.erase(n);
    // With the entry gone, callText would give this same bare number, so it is set directly.
    if (callLabel) callLabel->setText(n);
    platform::post(zpcontacts::kNearRefreshCallPhoneNotification);
}
