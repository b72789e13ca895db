#include "ProgressHud.h"

#include "Canvas.h"
#include "Label.h"
#include "Screen.h"
#include "Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {
constexpr double kIndicatorSize = 37;
constexpr double kHudMargin = 20;
} // namespace

std::shared_ptr<ProgressHud> ProgressHud::show(std::string text, Window* window) {
    auto hud = std::make_shared<ProgressHud>();
    hud->setText(std::move(text));
    hud->showIn(window);
    return hud;
}

ProgressHud::ProgressHud() {
    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(Color::rgba(0, 0, 0, 0.8));
    panel_->setCornerRadius(10);
    indicator_ = std::make_shared<View>(Rect(0, 0, kIndicatorSize, kIndicatorSize));
    indicator_->onDraw = [this](Canvas& canvas, const Rect& bounds) {
        const Point c{bounds.width() / 2, bounds.height() / 2};
        const double r = std::min(bounds.width(), bounds.height()) / 2 - 2;
        const double pi = std::numbers::pi;
        if (mode_ == Mode::Determinate) {
            canvas.setLineWidth(3);
            canvas.setStrokeColor(Color::white(1, 0.3));
            canvas.beginPath();
            canvas.arc(c, r, 0, 2 * pi);
            canvas.strokePath();
            if (progress_ > 0) {
                canvas.setStrokeColor(Color::whiteColor());
                canvas.beginPath();
                canvas.arc(c, r, -pi / 2, -pi / 2 + 2 * pi * progress_);
                canvas.strokePath();
            }
        } else {
            // Twelve spokes fading round the circle.
            canvas.setLineWidth(3);
            for (int i = 0; i < 12; ++i) {
                const double a = 2 * pi * i / 12;
                canvas.setStrokeColor(Color::white(1, 0.25 + 0.75 * i / 11.0));
                canvas.beginPath();
                canvas.moveTo({c.x + std::cos(a) * r * 0.5, c.y + std::sin(a) * r * 0.5});
                canvas.lineTo({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
                canvas.strokePath();
            }
        }
    };
    panel_->addSubview(indicator_);
    label_ = std::make_shared<Label>();
    label_->setFont(Font::boldSystemFont(15));
    label_->setTextColor(Color::whiteColor());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setNumberOfLines(0);
    panel_->addSubview(label_);
}

ProgressHud::~ProgressHud() { indicator_->onDraw = nullptr; }

void ProgressHud::showIn(Window* window) {
    if (isShown()) return;
    if (!window) window = Window::keyWindow();
    auto backdrop = std::make_shared<View>(window ? window->bounds() : Screen::bounds());
    backdrop->addSubview(panel_);
    enterList(shared_from_this(), backdrop, window);
    relayout();
}

void ProgressHud::setText(std::string text) {
    text_ = std::move(text);
    relayout();
}

void ProgressHud::setMode(Mode mode) {
    mode_ = mode;
    relayout();
}

void ProgressHud::setProgress(double progress) {
    progress_ = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
    indicator_->setNeedsDisplay();
}

void ProgressHud::relayout() {
    label_->setText(text_);
    label_->setHidden(text_.empty());
    indicator_->setHidden(mode_ == Mode::TextOnly);
    indicator_->setNeedsDisplay();
    auto host = panel_->superview();
    const Rect bounds = host ? host->bounds() : Screen::bounds();
    const double maxText = std::max(40.0, bounds.width() - 4 * kHudMargin);
    Size textSize = text_.empty() ? Size{} : label_->sizeThatFits({maxText, 0});
    const bool showIndicator = mode_ != Mode::TextOnly;
    double width = std::max({showIndicator ? kIndicatorSize : 0.0, textSize.width}) + 2 * kHudMargin;
    double height = 2 * kHudMargin + (showIndicator ? kIndicatorSize : 0) + textSize.height +
                    (showIndicator && !text_.empty() ? 8 : 0);
    if (showIndicator) {
        width = std::max(width, height);
        height = std::max(height, 100.0);
        width = std::max(width, 100.0);
    }
    double y = (height - ((showIndicator ? kIndicatorSize : 0) + textSize.height +
                          (showIndicator && !text_.empty() ? 8 : 0))) /
               2;
    if (showIndicator) {
        indicator_->setFrame(Rect((width - kIndicatorSize) / 2, y, kIndicatorSize, kIndicatorSize));
        y += kIndicatorSize + (text_.empty() ? 0 : 8);
    }
    label_->setFrame(Rect((width - textSize.width) / 2, y, textSize.width, textSize.height));
    panel_->setFrame(Rect((bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height));
}

void ProgressHud::hide() {
    hideTimer_.reset();
    if (!isShown()) return;
    auto keep = shared_from_this();
    panel_->removeFromSuperview();
    leaveList();
}

void ProgressHud::hide(double afterDelay) {
    if (afterDelay <= 0) {
        hide();
        return;
    }
    std::weak_ptr<ProgressHud> weak = weak_from_this();
    hideTimer_ = RunLoop::main().postAfter(afterDelay, [weak] {
        if (auto hud = weak.lock()) hud->hide();
    });
}

} // namespace platform
