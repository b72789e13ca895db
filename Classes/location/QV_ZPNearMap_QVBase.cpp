/*
 * Holds what the nearby map tabs share: the request for people around a position, the list it
 * brings, and a paged strip of three reusable cards. A subclass calls buildStripAndZoom once its
 * view has a size, then draws its markers in rowsReplaced and selectionFollowedStrip. Replies pass
 * through nearbyArrived, which replaces nearbyData and puts the strip away. The chosen person is
 * currentIndex, a row of that list: a marker tap or a swipe sets it, and setData lays that row and
 * its neighbours over the cards.
 */
#include "QV_ZPNearMap_QVBase.h"

#include "AlertView.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "LocationService.h"
#include "Log.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPNearSettings.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_SkinManage.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Friend.h"
#include "ZPServer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

using platform::Rect;

// The filter exists from the start, so a request made before setSearch still has one to send.
QV_ZPNearMap_QVBase::QV_ZPNearMap_QVBase() : search_(std::make_shared<QV_SearchData>()) {}

QV_ZPNearMap_QVBase::~QV_ZPNearMap_QVBase() = default;

void QV_ZPNearMap_QVBase::setSearch(const QV_SearchData& search) {
    // A copy of our own: a request already sent keeps the filter it went with.
    search_ = std::make_shared<QV_SearchData>(search);
}

// view() cannot be called on a const object, hence the cast; just the bounds are read.
double QV_ZPNearMap_QVBase::width() const {
    return const_cast<QV_ZPNearMap_QVBase*>(this)->view()->bounds().width();
}

double QV_ZPNearMap_QVBase::height() const {
    return const_cast<QV_ZPNearMap_QVBase*>(this)->view()->bounds().height();
}

// Needs the final width and height, because the frames are computed here from the current bounds.
// It also needs a shared owner, since the scroll delegate comes from shared_from_this().
void QV_ZPNearMap_QVBase::buildStripAndZoom(const std::shared_ptr<platform::View>& host, const Rect& zoomFrame) {
    const double w = width(), h = height();
    // Starts a full strip height below the bottom edge, out of sight; showStrip slides it up and
    // hideStrip returns it to this frame.
    scrollBackground = std::make_shared<platform::View>(Rect(0, h + kStripHeight, w, kStripHeight));
    host->addSubview(scrollBackground);
    resumeScrolView = std::make_shared<platform::ScrollView>(Rect(0, 0, w, kStripHeight));
    // The scroll callbacks compare this tag and ignore other scroll views.
    resumeScrolView->setTag(kCarouselTag);
    resumeScrolView->setShowsHorizontalScrollIndicator(false);
    resumeScrolView->setDelegate(std::dynamic_pointer_cast<platform::ScrollViewDelegate>(shared_from_this()));
    resumeScrolView->setHidden(true);
    resumeScrolView->setPagingEnabled(true);
    resumeScrolView->setContentSize({3 * w, kStripHeight});
    scrollBackground->addSubview(resumeScrolView);
    // Cards are numbered from 1, and card n fills page n - 1: with a width of 375 they start at x
    // 0, 375 and 750.
    int index = 1;
    for (Card* card : {&jobDetailOne, &jobDetailTwo, &jobDetailThree}) creatJobDetailView(*card, index++);

    scaleView = std::make_shared<platform::View>(zoomFrame);
    scaleView->setBackgroundColor(platform::Color::whiteColor());
    scaleView->setCornerRadius(15);
    scaleView->setClipsToBounds(true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (auto [x, tag, image] : {std::tuple{15.0, kZoomOutTag, "lose"}, std::tuple{45.0, kZoomInTag, "map_zoom_in"}}) {
        auto button = std::make_shared<platform::Button>(Rect(x, 0, 30, 30));
        button->setCornerRadius(15);
        button->setTag(tag);
        button->setImage(QV_SkinManage::imageNamed(image));
        // The tag is copied into the handler because the loop's variables are gone by the time of
        // a tap. The weak pointer keeps the button from holding the screen.
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag = tag](platform::Control&) {
            if (auto self = std::dynamic_pointer_cast<QV_ZPNearMap_QVBase>(weak.lock())) self->doScale(tag);
        });
        scaleView->addSubview(button);
    }
    host->addSubview(scaleView);
}

void QV_ZPNearMap_QVBase::creatJobDetailView(Card& card, int index) {
    const double w = width();
    card.jobDetail = std::make_shared<platform::View>(Rect((index - 1) * w, 0, w, kStripHeight));
    card.jobDetail->setTag(index);
    resumeScrolView->addSubview(card.jobDetail);
    card.button = std::make_shared<platform::Button>(Rect(20, 0, w - 40, 90));
    card.button->setBackgroundColor(platform::Color::whiteColor());
    card.button->setCornerRadius(5);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // A tap opens the person of currentIndex, not the row stored in the card, so currentIndex has
    // to follow the page on show.
    card.button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::dynamic_pointer_cast<QV_ZPNearMap_QVBase>(weak.lock())) self->showDetailResume();
    });
    card.jobDetail->addSubview(card.button);
    auto label = [&](const Rect& frame, double fontSize, platform::TextAlignment alignment) {
        auto l = std::make_shared<platform::Label>(frame);
        l->setFont(platform::Font::systemFont(fontSize));
        l->setTextAlignment(alignment);
        // The labels let a tap through to the card's button.
        l->setUserInteractionEnabled(false);
        card.jobDetail->addSubview(l);
        return l;
    };
    card.titleLabel = label(Rect(30, 5, w - 160, 20), 15, platform::TextAlignment::Left);
    card.payLabel = label(Rect(w - 150, 5, 110, 20), 11, platform::TextAlignment::Right);
    card.detailLabel = label(Rect(30, 28, w - 100, 15), 10, platform::TextAlignment::Left);
    card.detailLabel->setNumberOfLines(2);
    card.headImage = std::make_shared<QV_ZPImageView>(Rect(30, 53, 30, 30));
    card.headImage->setCornerRadius(UIFactory::sharedUIFactory().headViewCornerRadius);
    card.headImage->setClipsToBounds(true);
    card.headImage->setUserInteractionEnabled(false);
    card.jobDetail->addSubview(card.headImage);
    card.nameLabel = label(Rect(65, 60, 200, 15), 11, platform::TextAlignment::Left);
    card.distanceLabel = label(Rect(w - 150, 60, 110, 20), 11, platform::TextAlignment::Right);
}

// The pointer leads into nearbyData and is good until the list is next replaced. The sign is
// tested before the cast, since -1 as size_t would be a huge index.
const nlohmann::json* QV_ZPNearMap_QVBase::rowRecord(int64_t row) const {
    if (!nearbyData.is_array() || row < 0 || row >= int64_t(nearbyData.size())) return nullptr;
    const auto& record = nearbyData[size_t(row)];
    return record.is_object() ? &record : nullptr;
}

bool QV_ZPNearMap_QVBase::positionOf(const nlohmann::json& record, double& latitude, double& longitude) {
    const nlohmann::json* loc = ZPEntry(record, "loc");
    if (!loc || !loc->is_object()) return false;
    latitude = ZPReal(ZPEntry(*loc, "lat"));
    longitude = ZPReal(ZPEntry(*loc, "lng"));
    // Zero in both counts as no position, but zero in one is accepted: a person on the equator at
    // longitude 114 is placed. The output values may have been written even when the result is
    // false.
    return std::isfinite(latitude) && std::isfinite(longitude) && !(latitude == 0 && longitude == 0);
}

void QV_ZPNearMap_QVBase::fillCard(Card& card, int32_t row) {
    const nlohmann::json* record = rowRecord(row);
    // A row without a record leaves -1 in the card, which the swipe handling skips; the card's old
    // texts stay as they are.
    card.row = record ? row : -1;
    if (!record) return;
    const std::string nickname = ZPStringOrEmpty(ZPValueIn(*record, "nickname"));
    card.titleLabel->setText(nickname);
    // The telephone only for the special account, as the grid shows it.
    auto& server = ZPServer::sharedServer();
    // Without a signed-in user the first test fails and the profile is not touched.
    const bool special = server.myself && QV_ZPNearIsSpecialAccount(server.myself->profile().telephone);
    card.payLabel->setText(special ? ZPStringOrEmpty(ZPValueIn(*record, "telephone")) : std::string());
    const int64_t userId = ZPInteger(ZPValueIn(*record, "userId"));
    server.avatars().QV_getHeadImageSmallWIthUserId(fmt::format("{}", userId), nickname, card.headImage);
    // No distance while either end has no position.
    double latitude = 0, longitude = 0;
    // The distance runs from the shared position that storePosition keeps, so after a map move it
    // is measured from the place moved to. 850 metres reads "0.850km".
    const bool known = positionOf(*record, latitude, longitude) && !(server.latitude == 0 && server.longitude == 0);
    card.distanceLabel->setText(
        known ? fmt::format("{:.3f}km", server.QV_getLocationWithLatitude(latitude, longitude) / 1000) : std::string());
}

// Puts the chosen row on a page that leaves room to swipe to its neighbours. Of five rows, row 0
// is shown on the first page, row 2 on the middle page between rows 1 and 3, and row 4 on the
// last. An index outside the list changes nothing.
void QV_ZPNearMap_QVBase::setData(int32_t n) {
    const int32_t count = nearbyData.is_array() ? int32_t(nearbyData.size()) : 0;
    if (n < 0 || n >= count) return;
    const double w = width();
    double offset = 0;
    if (n == 0) {
        setOneData(0);
        if (count >= 2) setTwoData(1);
    } else if (n + 1 < count) {
        setTwoData(n);
        setOneData(n - 1);
        setThreeData(n + 1);
        offset = w;
    } else if (count == 2) {
        // Two rows make two pages: the second one's card is the second page.
        setTwoData(n);
        setOneData(n - 1);
        offset = w;
    } else {
        setThreeData(n);
        setTwoData(n - 1);
        offset = 2 * w;
    }
    // Moves the strip to the chosen row's page without animation. After a swipe from row 1 to row
    // 2 of five, the cards are refilled with rows 1, 2 and 3 and the strip jumps back to the
    // middle, where row 2 now stands.
    resumeScrolView->setContentOffset({offset, 0});
}

int QV_ZPNearMap_QVBase::shownPage() const {
    // The lower bound of 1 avoids dividing by zero before the strip has a width.
    const double w = std::max(1.0, resumeScrolView->bounds().width());
    // Rounds to the nearest page: at width 375 an offset of 560 is page 1 and 570 is page 2. The
    // clamp keeps a bounce past either end within the three cards.
    return std::clamp(int(std::lround(resumeScrolView->contentOffset().x / w)), 0, 2);
}

// The pointer test lets this be asked before the strip is built; the answer is then false.
bool QV_ZPNearMap_QVBase::isStripShown() const { return resumeScrolView && !resumeScrolView->isHidden(); }

void QV_ZPNearMap_QVBase::showDetailResume() {
    // An index that no longer names a record opens nothing.
    const nlohmann::json* record = rowRecord(currentIndex);
    if (!record) return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = fmt::format("{}", ZPInteger(ZPValueIn(*record, "userId")));
    profile->qv_fromAddType = 6;
    profile->init();
    ZPNavigation::push(profile, true);
}

void QV_ZPNearMap_QVBase::showStrip() {
    // Made visible before the animation starts, so the cards can be seen sliding in.
    resumeScrolView->setHidden(false);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::View::animate(kSlideSeconds, [weak] {
        auto self = std::dynamic_pointer_cast<QV_ZPNearMap_QVBase>(weak.lock());
        if (!self) return;
        self->scrollBackground->setFrame(Rect(0, self->height() - kStripHeight, self->width(), kStripHeight));
        // Inside the animation block, so the subclass's buttons travel together with the strip.
        self->moveControls(true);
    });
}

void QV_ZPNearMap_QVBase::hideStrip(bool animated) {
    // The same changes serve both ways out: animated when the user dismisses the strip, at once
    // when the list under it has been replaced.
    auto changes = [this] {
        scrollBackground->setFrame(Rect(0, height() + kStripHeight, width(), kStripHeight));
        resumeScrolView->setHidden(true);
        moveControls(false);
    };
    if (animated) platform::View::animate(kSlideSeconds, changes);
    else platform::View::performWithoutAnimation(changes);
}

// ---- requests

void QV_ZPNearMap_QVBase::getDataByCurrentLocation() { requestAround(locY, locX); }

void QV_ZPNearMap_QVBase::QV_getServerData() {
    // A denied permission stops here, before the indicator starts; the other states go on to the
    // request. getDataByCurrentLocation skips this check and the indicator.
    if (platform::LocationService::authorizationStatus() == platform::LocationAuthorizationStatus::Denied) {
        platform::AlertView::make(localized("ZP_Tip"), localized("ZP_LocationDisable"), {}, localized("ZP_Cencal"),
                                  {localized("ZP_Confirm")})
            ->show();
        return;
    }
    // Stopped again by nearbyArrived or by the failure handlers of requestAround.
    QV_ZPProgressIndicator::sharedInstance()->start();
    requestAround(locY, locX);
}

// Latitude comes first, so callers holding locX and locY pass them as (locY, locX).
void QV_ZPNearMap_QVBase::requestAround(double latitude, double longitude) {
    using Request = ZPReply::Request;
    ZPServer::sharedServer().friends().nearbyUser(
        search_, true, latitude, longitude, 0,
        zpreply(weak_from_this())
            .onStart([this](const Request& request) { latestRequest_ = request; })
            .onOk([this](const Request& request, const nlohmann::json&, const nlohmann::json& array) {
                nearbyArrived(request, array);
            })
            .onFail([] {
                QV_ZPProgressIndicator::sharedInstance()->stop();
                return 0;
            })
            .onError([] {
                QV_ZPProgressIndicator::sharedInstance()->stop();
                return 0;
            }));
}

void QV_ZPNearMap_QVBase::storePosition(double latitude, double longitude) {
    // Zero in both coordinates means no position elsewhere in this class, so such a pair, or one
    // that is not finite, must not overwrite a good one.
    if ((latitude == 0 && longitude == 0) || !std::isfinite(latitude) || !std::isfinite(longitude)) return;
    locX = longitude;
    locY = latitude;
    auto& server = ZPServer::sharedServer();
    server.latitude = latitude;
    server.longitude = longitude;
}

void QV_ZPNearMap_QVBase::nearbyArrived(const std::shared_ptr<QV_ZPConnection>& request,
                                        const nlohmann::json& array) {
    // Panning can put several requests under way at once, and their replies may come in any order.
    // A late one must not replace newer people, and it leaves the indicator alone because the
    // newest request is still running.
    if (request != latestRequest_) {
        ZPLOG_INFO("nearby map: a reply to an older request is dropped");
        return;
    }
    latestRequest_.reset();
    QV_ZPProgressIndicator::sharedInstance()->stop();
    // From here on nearbyData is an array, empty if the reply held no list, so rowsReplaced can
    // loop over it without checking its kind.
    nearbyData = array.is_array() ? array : nlohmann::json::array();
    if (!array.is_array() && !array.is_null()) ZPLOG_WARN("nearby map: the reply's data is no list; no people shown");
    // The cards' row numbers belonged to the old list and could now name other people; -1 marks
    // them as unfilled until setData runs again.
    for (Card* card : {&jobDetailOne, &jobDetailTwo, &jobDetailThree}) card->row = -1;
    rowsReplaced();
    const size_t count = nearbyData.size();
    // One or two rows get as many pages, so the user cannot swipe to a card that has no person;
    // longer lists share the three pages.
    const double pages = count == 1 ? 1 : count == 2 ? 2 : 3;
    resumeScrolView->setContentSize({pages * width(), kStripHeight});
    // The cards still show people from the old list, so the strip goes away until a new choice
    // fills them.
    if (isStripShown()) hideStrip(false);
}

// ---- the strip's swipes

void QV_ZPNearMap_QVBase::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
    if (scrollView.tag() != kCarouselTag) return;
    lastContentSet = scrollView.contentOffset();
    // No second drag while this one comes to rest.
    scrollView.setUserInteractionEnabled(false);
}

void QV_ZPNearMap_QVBase::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) {
    if (scrollView.tag() != kCarouselTag) return;
    // Compares with the offset saved when the drag began: -1 when the content moved back towards
    // the first page, 1 otherwise, also when it did not move.
    direction = lastContentSet.x > scrollView.contentOffset().x ? -1 : 1;
    // Without deceleration no further callback will release the strip, so it takes touches again
    // here; otherwise scrollViewDidEndDecelerating does it.
    if (!willDecelerate) scrollView.setUserInteractionEnabled(true);
}

void QV_ZPNearMap_QVBase::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    if (scrollView.tag() != kCarouselTag) return;
    scrollView.setUserInteractionEnabled(true);
    // The person is the one of the page the strip came to rest on.
    const Card* pages[] = {&jobDetailOne, &jobDetailTwo, &jobDetailThree};
    const int row = pages[shownPage()]->row;
    // An unfilled card, or the person already chosen, needs no update; this covers a swipe that
    // springs back to its own page.
    if (row < 0 || row == currentIndex) return;
    // Set before the calls below, because selectionFollowedStrip looks up the marker by
    // currentIndex. setData then refills the cards around the new row, so the next swipe has
    // neighbours to reach.
    currentIndex = row;
    setData(row);
    selectionFollowedStrip();
}
