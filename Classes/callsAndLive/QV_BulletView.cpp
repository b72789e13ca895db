/*
 * Fits a bullet to its text and moves it across the screen in chained animations. fit() has to
 * come before startAnimation(), since it sets the size, screen width and speed from which the
 * phases work out their distances and times. Each phase runs through moveTo(), whose completion
 * reports a status and, except after the last phase, starts the next one.
 */
#include "QV_BulletView.h"

#include "Screen.h"
#include "TextLayout.h"

#include <algorithm>

namespace {
constexpr double kBulletDefaultHeight = 25;
constexpr double kBulletDefaultFontSize = 14;
constexpr double kBulletTextInset = 5;
} // namespace

std::shared_ptr<QV_BulletView> QV_BulletView::initWithCommentDic(const BulletSettingDic& settings) {
    std::shared_ptr<QV_BulletView> bullet(new QV_BulletView());
    // fit() divides by this duration, so it is set first.
    bullet->qv_moveDuration_ = settings.bulletAnimationDuration();
    bullet->commentLabel_ = std::make_shared<platform::Label>();
    bullet->commentLabel_->setBackgroundColor(platform::Color::clearColor());
    bullet->addSubview(bullet->commentLabel_);
    bullet->fit(settings);
    return bullet;
}

void QV_BulletView::reloadDataWithDic(const BulletSettingDic& settings) { fit(settings); }

void QV_BulletView::fit(const BulletSettingDic& settings) {
    const auto text = settings.bulletText();
    if (!text) {
        return;
    }
    setBackgroundColor(settings.bulletBackgroundColor().value_or(platform::Color::clearColor()));
    const float height = settings.bulletHeight();
    const double h = height == 0 ? kBulletDefaultHeight : height;
    const platform::Font font = settings.bulletTextFont().value_or(platform::Font::systemFont(kBulletDefaultFontSize));
    const auto textWidth = static_cast<float>(platform::TextLayout::measure(*text, font, 1e6, 1).width);
    setBounds({0, 0, textWidth + 2 * kBulletTextInset, h});
    commentLabel_->setFrame({kBulletTextInset, 0, textWidth, h});
    commentLabel_->setText(*text);
    commentLabel_->setFont(font);
    commentLabel_->setTextColor(settings.bulletTextColor().value_or(platform::Color::blackColor()));
    screenWidth_ = platform::Screen::width();
    // A bullet 80 wide on a screen of 375 with a duration of 5 gets (80 + 375) / 5 = 91 points a
    // second. A speed rate of 2 makes real_speed_ 182 and halves the time.
    qv_speed_ = static_cast<float>((bounds().width() + screenWidth_) / qv_moveDuration_);
    real_speed_ = settings.bulletAnimationSpeedRate() * qv_speed_;
}

void QV_BulletView::moveTo(double x, double duration, std::function<void()> then) {
    const uint64_t run = run_;
    std::weak_ptr<QV_BulletView> weak = std::static_pointer_cast<QV_BulletView>(shared_from_this());
    platform::AnimationOptions linear;
    linear.curve = platform::AnimationCurve::Linear;
    // A bullet that starts left of the screen's right edge gives the first phase a negative time,
    // which is cut to 0 here.
    View::animate(
        std::max(0.0, duration), 0, linear,
        [this, x] {
            platform::Rect f = frame();
            f.origin.x = x;
            setFrame(f);
        },
        [weak, run, then = std::move(then)](bool) {
            // The phases capture a bare this, so self has to keep the bullet alive while then()
            // runs.
            const auto self = weak.lock();
            if (self && self->run_ == run) {
                then();
            }
        });
}

void QV_BulletView::report(int64_t status) {
    if (qv_moveBlock) {
        // The callback may start another bullet or pool this one: keep a copy.
        const auto block = qv_moveBlock;
        block(status);
    }
}

void QV_BulletView::startAnimation() {
    const double s = screenWidth_;
    moveTo(s, (frame().x() - s) / real_speed_, [this] {
        removeAllAnimations();
        report(kMoveStatusEntering);
        beginMoveIn();
    });
}

void QV_BulletView::beginMoveIn() {
    const double w = bounds().width();
    moveTo(screenWidth_ - w, w / real_speed_, [this] {
        removeAllAnimations();
        report(kMoveStatusFullyShown);
        enterIn();
    });
}

void QV_BulletView::enterIn() {
    const double w = bounds().width();
    // At 91 points a second this takes 375 / 91, about 4.12 s, after 0.88 s for the 80 points of
    // moving in: 5 s together.
    moveTo(-w, screenWidth_ / real_speed_, [this] {
        // The callback and the superview may both let go of the bullet below; this hold lasts
        // until the last call is done.
        const auto keep = shared_from_this();
        report(kMoveStatusGone);
        removeAllAnimations();
        removeFromSuperview();
    });
}

void QV_BulletView::stopAnimation() {
    // Raised before the animations are removed, so that a completion set off by the removal
    // already finds a newer run. No status is reported for a bullet stopped this way.
    ++run_;
    removeAllAnimations();
    removeFromSuperview();
}
