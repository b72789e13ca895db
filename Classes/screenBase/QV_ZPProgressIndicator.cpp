/*
 * Runs one shared progress panel, whose state is a hud pointer and a flag for a fade under way.
 * Both start() forms go through show(), which reuses a panel that is up or builds a new one.
 * stop() sets the flag and fades, while hide() clears it and removes the panel at once.
 */
#include "QV_ZPProgressIndicator.h"

#include "ProgressHud.h"
#include "SharedSlot.h"
#include "Window.h"

std::shared_ptr<QV_ZPProgressIndicator> QV_ZPProgressIndicator::sharedInstance() {
    auto& slot = platform::sharedSlot<QV_ZPProgressIndicator>();
    if (!slot) slot = std::make_shared<QV_ZPProgressIndicator>();
    return slot;
}

void QV_ZPProgressIndicator::resetForTesting() {
    // Moved out first, so the shared slot is already empty while hide() runs.
    auto old = std::move(platform::sharedSlot<QV_ZPProgressIndicator>());
    if (old) old->hide();
}

QV_ZPProgressIndicator::QV_ZPProgressIndicator() = default;

QV_ZPProgressIndicator::~QV_ZPProgressIndicator() = default;

void QV_ZPProgressIndicator::start() { show(std::string()); }

void QV_ZPProgressIndicator::start(const std::string& caption) { show(caption); }

void QV_ZPProgressIndicator::show(const std::string& caption) {
    // Remembered before the flag is cleared, as the case without a host view depends on it.
    const bool wasStopping = stopping_;
    stopping_ = false;
    if (hud_ && hud_->isShown()) {
        // Already up: the same panel stays, and a fade-out is called off.
        if (auto host = hud_->hudView()->superview()) {
            hud_->showInView(host, false);
            hud_->setText(caption);
            return;
        }
        if (!wasStopping) {
            hud_->setText(caption);
            return;
        }
        // Only listed (no window) and fading: a new one takes its place.
        hud_->hide();
    }
    hud_ = std::make_shared<platform::ProgressHud>();
    hud_->setSquare(true);
    hud_->setMinSize({kMinSide, kMinSide});
    hud_->setText(caption);
    hud_->showIn(platform::Window::keyWindow());
}

void QV_ZPProgressIndicator::stop() {
    // A second stop() during the fade is ignored, so the animation is not started again.
    if (!hud_ || !hud_->isShown() || stopping_) return;
    stopping_ = true;
    hud_->hideAnimated();
}

void QV_ZPProgressIndicator::hide() {
    stopping_ = false;
    if (hud_) hud_->hide();
}

bool QV_ZPProgressIndicator::isShowing() const { return hud_ && hud_->isShown() && !stopping_; }

std::string QV_ZPProgressIndicator::caption() const { return hud_ ? hud_->text() : std::string(); }
