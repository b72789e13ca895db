/*
 * Lays out a gift banner and takes it through its life: slide in, count up, rise and fade,
 * removal. phase_ goes from Waiting through Shown and Leaving to Gone and decides what a call may
 * still do. animateWithCompleteBlock() starts the slide; shakeNumberLabel() raises the count and,
 * once the banner has arrived, renews the hide timer. When that timer runs out, hidePresendView()
 * plays the exit, hands the final count to the complete block and removes the banner. Timer and
 * completion callbacks hold the banner weakly, so they must cope with its being gone.
 */
#include "PresentView.h"

#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "ShakeLabel.h"
#include "UIView+QV_HeaderRadius.h"

#include <string>

using platform::Color;
using platform::Rect;

namespace {

const Color kCyan{0, 1, 1, 1};
const Color kYellow{1, 1, 0, 1};

std::string countText(int64_t count) { return "X " + std::to_string(count); }

} // namespace

PresentView::PresentView(Rect frame)
    : View(frame), bgImageView_(std::make_shared<platform::ImageView>()),
      headImageView_(std::make_shared<platform::ImageView>()), giftImageView_(std::make_shared<platform::ImageView>()),
      nameLabel_(std::make_shared<platform::Label>()), giftLabel_(std::make_shared<platform::Label>()),
      skLabel_(std::make_shared<ShakeLabel>()), originFrame_(frame) {
    bgImageView_->setBackgroundColor(Color::blackColor().withAlpha(kBackgroundAlpha));
    headImageView_->setBorderWidth(1);
    headImageView_->setBorderColor(kCyan);
    nameLabel_->setTextColor(Color::whiteColor());
    nameLabel_->setFont(platform::Font::systemFont(kTextFontSize));
    giftLabel_->setTextColor(kYellow);
    giftLabel_->setFont(platform::Font::systemFont(kTextFontSize));
    skLabel_->setFont(platform::Font::systemFont(kCountFontSize));
    skLabel_->setTextColor(Color::greenColor());
    skLabel_->setBorderColor(kYellow);
    skLabel_->setTextAlignment(platform::TextAlignment::Center);
    // Later subviews lie on top, so the background has to be added first. The list names its
    // element type because the parts are of different classes.
    for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{
             bgImageView_, headImageView_, nameLabel_, giftLabel_, giftImageView_, skLabel_})
        addSubview(part);
}

PresentView::~PresentView() = default;

// The parts by the banner's size w × h (the manager's banners are half the
// room wide and 40 high): the gift picture stands out above the banner's
// right end and the count sits beyond that end, 20 pt higher.
void PresentView::layoutSubviews() {
    View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    bgImageView_->setFrame(Rect(0, 0, w, h));
    // Half the height as radius gives the background round ends; the same radius on the square
    // head picture below makes it a circle.
    UIView_QV_HeaderRadius::headRadiusWithAngle(*bgImageView_, h / 2);
    headImageView_->setFrame(Rect(0, 0, h, h));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView_, h / 2);
    nameLabel_->setFrame(Rect(h + kTextInset, kTextInset, 3 * h, kTextLineHeight));
    giftLabel_->setFrame(Rect(h + kTextInset, h - kTextInset - kTextLineHeight, 3 * h, kTextLineHeight));
    giftImageView_->setFrame(Rect(w - kGiftPictureSide, h - kGiftPictureSide, kGiftPictureSide, kGiftPictureSide));
    // This frame starts to the right of the banner's bounds and above them, so clipping the banner
    // to its bounds would hide the count.
    skLabel_->setFrame(Rect(w + kTextInset, -kCountRise, kCountWidth, kCountHeight));
}

// Replaces pictures and texts only. Count, phase and hide timer stay as they are, so a new model
// does not restart the banner.
void PresentView::setModel(const GiftModel& model) {
    model_ = model;
    headImageView_->setImage(model.headImage);
    giftImageView_->setImage(model.giftImage);
    nameLabel_->setText(model.name);
    giftLabel_->setText(localized("ZPLiveVC_Give") + model.giftName);
}

void PresentView::animateWithCompleteBlock(CompleteBlock complete) {
    completeBlock_ = std::move(complete);
    Rect target = frame();
    // Only x changes, so the banner slides sideways at the height it was placed at.
    target.origin.x = 0;
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(kSlideDuration, [this, target] { setFrame(target); },
                  [weakSelf](bool) {
                      auto self = std::static_pointer_cast<PresentView>(weakSelf.lock());
                      // If the banner was told to hide during the slide, the phase is already
                      // Leaving, and this late completion must not set it back to Shown.
                      if (!self || self->phase_ != Phase::Waiting) return;
                      self->phase_ = Phase::Shown;
                      // The arrival itself counts as one. Two repeats during the slide leave
                      // animCount_ at 2, this call makes it 3, and the label first reads "X 3".
                      self->shakeNumberLabel();
                  });
}

void PresentView::shakeNumberLabel() {
    // A banner on its way out takes no more gifts: the count to be reported stays as it was when
    // the exit began.
    if (phase_ == Phase::Leaving || phase_ == Phase::Gone) return;
    ++animCount_;
    // Until the slide has ended a repeat only raises the count the banner
    // arrives with.
    if (phase_ == Phase::Waiting) return;
    std::weak_ptr<View> weakSelf = weak_from_this();
    // Each bump puts a new timer in the place of the last, so the banner stays for kHideAfterBump
    // after the most recent bump, not the first.
    hideTimer_ = platform::RunLoop::main().postAfter(kHideAfterBump, [weakSelf] {
        if (auto self = std::static_pointer_cast<PresentView>(weakSelf.lock())) self->hidePresendView();
    });
    skLabel_->setText(countText(animCount_));
    skLabel_->startAnimWithDuration(kPopDuration);
}

void PresentView::hidePresendView() {
    // Lets the exit start only once, whether the timer or another caller asks for it, so the
    // complete block isn't run twice.
    if (phase_ == Phase::Leaving || phase_ == Phase::Gone) return;
    phase_ = Phase::Leaving;
    hideTimer_.reset();
    platform::AnimationOptions easeOut;
    easeOut.curve = platform::AnimationCurve::EaseOut;
    std::weak_ptr<View> weakSelf = weak_from_this();
    View::animate(
        kHideDuration, kHideDelay, easeOut,
        [this] {
            Rect raised = frame();
            raised.origin.y -= kHideRise;
            setFrame(raised);
            setAlpha(0);
        },
        [weakSelf](bool finished) {
            auto self = std::static_pointer_cast<PresentView>(weakSelf.lock());
            if (!self) return;
            // The completion may release the operation that holds the banner.
            CompleteBlock complete = std::move(self->completeBlock_);
            // Must come before reset(), which sets animCount_ to 0. The local self keeps the
            // banner alive for the lines after this, even if the block drops its owner.
            if (complete) complete(finished, self->animCount_);
            self->reset();
            // Nothing here returns the phase to Waiting, so later shakes and hides of this banner
            // are ignored although reset() has restored its frame and alpha.
            self->phase_ = Phase::Gone;
            self->removeFromSuperview();
        });
}

void PresentView::reset() {
    hideTimer_.reset();
    // Undoes the rise and the fade in one jump; animated, the banner would be seen travelling
    // back.
    View::performWithoutAnimation([this] {
        setFrame(originFrame_);
        setAlpha(1);
    });
    animCount_ = 0;
    skLabel_->setText("");
}
