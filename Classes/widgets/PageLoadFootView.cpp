/*
 * Builds a list footer that switches between a loading and a finished look and asks for the next
 * page when scrolling stops near the end. The owner passes the scroll event on, the footer sets
 * its loading flag and calls the delegate, and only QV_loadFinish clears the flag again. Without
 * that call no further page is requested.
 */
#include "PageLoadFootView.h"

#include "Font.h"
#include "LayerAnimation.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"

#include <numbers>
#include <string>
#include <utility>

namespace {

std::shared_ptr<platform::Label> pageLoadFootLabel(platform::Rect frame, std::string text) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setBackgroundColor(platform::Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(platform::Color::grayColor());
    label->setFont(platform::Font::systemFont(12));
    label->setText(std::move(text));
    return label;
}

} // namespace

PageLoadFootViewDelegate::~PageLoadFootViewDelegate() = default;

std::shared_ptr<PageLoadFootView> PageLoadFootView::initWithFrame(platform::Rect frame) {
    auto footer = std::make_shared<PageLoadFootView>(frame);
    footer->build();
    return footer;
}

PageLoadFootView::PageLoadFootView(platform::Rect)
    : View(platform::Rect(0, 0, platform::Screen::width(), kHeight)) {}

PageLoadFootView::~PageLoadFootView() = default;

void PageLoadFootView::build() {
    image_ = std::make_shared<platform::ImageView>(platform::Rect(120, 23, 15, 15));
    image_->setImage(QV_SkinManage::imageNamed(kSpinImage));
    addSubview(image_);
    loadText_ = pageLoadFootLabel(platform::Rect(140, 20, 60, 20), localized("PageLoadFootView_Loading"));
    addSubview(loadText_);
    // This label overlaps the loading text, so one of the two has to be hidden. The footer starts
    // with the loading look although no load is running yet.
    finishText_ = pageLoadFootLabel(platform::Rect(130, 20, 60, 20), localized("PageLoadFootView_LoadOK"));
    finishText_->setHidden(true);
    addSubview(finishText_);
    animmation();
}

void PageLoadFootView::animmation() {
    auto spin = platform::LayerAnimation::basic("transform.rotation.z");
    spin.toValue = 2 * std::numbers::pi;
    spin.duration = 1;
    spin.cumulative = true;
    spin.repeatCount = platform::LayerAnimation::kRepeatForever;
    image_->addAnimation(spin, kRotationAnimationKey);
}

void PageLoadFootView::QV_scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    // With content 1000 high in a view of 600, the limit is 1000 - 600 - 20 = 380. Content shorter
    // than the view gives a negative limit, and then the kMinimumOffset test is what prevents a
    // load at offset 0.
    const double end = scrollView.contentSize().height - scrollView.bounds().height() - kEndSlack;
    if (y < end || isLoading_ || y <= kMinimumOffset) return;
    begin();
    // Set before the delegate is asked: a delegate that calls QV_loadFinish within the call would
    // otherwise have its reset overwritten.
    isLoading_ = true;
    // Keeps the footer alive through the call, in case the delegate releases the last reference to
    // it.
    auto keepAlive = weak_from_this().lock();
    if (auto delegate = delegate_.lock()) delegate->QV_footViewBeginLoad(*this);
}

void PageLoadFootView::begin() {
    image_->setHidden(false);
    loadText_->setHidden(false);
    finishText_->setHidden(true);
}

void PageLoadFootView::QV_end() {
    image_->setHidden(true);
    loadText_->setHidden(true);
    finishText_->setHidden(false);
}

void PageLoadFootView::QV_loadFinish() {
    isLoading_ = false;
    QV_end();
}
