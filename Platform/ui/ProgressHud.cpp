/*
 * Shows a panel with an indicator and text over a view or window, and takes it away again at once,
 * after a delay or with a fade. The setters store a value and mostly call relayout(), which
 * rebuilds the panel from the stored state; drawIndicator() paints the built-in indicators.
 * Showing goes through enterHost(), or straight to the list when there is no window, and the hide
 * calls meet in finishHiding(). hideTimer_ and fadingOut_ hold a pending or running hide, which
 * showing again cancels.
 */
#include "ProgressHud.h"

#include "Canvas.h"
#include "Label.h"
#include "Log.h"
#include "Screen.h"
#include "Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

// The hud's own view: it covers the area, swallows the touches there and
// lays the panel out again whenever its size changes.
class ProgressHudCoverView : public View {
public:
    std::string className() const override { return "ProgressHud"; }
    void layoutSubviews() override {
        // The hud's destructor clears onLayout, and the cover may outlive the hud, hence the test.
        if (onLayout) onLayout();
    }
    std::function<void()> onLayout;
};

namespace {

// White, bold, centred text of any number of lines.
std::shared_ptr<Label> makeProgressHudLabel(double fontSize) {
    auto label = std::make_shared<Label>();
    label->setFont(Font::boldSystemFont(fontSize));
    label->setTextColor(Color::whiteColor());
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

} // namespace

std::shared_ptr<ProgressHud> ProgressHud::show(std::string text, Window* window) {
    auto hud = std::make_shared<ProgressHud>();
    hud->setText(std::move(text));
    hud->setSquare(true);
    hud->setMinSize({100, 100});
    // The window may be null: showIn() then tries the key window.
    hud->showIn(window);
    return hud;
}

std::shared_ptr<ProgressHud> ProgressHud::showOn(const std::shared_ptr<View>& view, bool animated) {
    if (!view) {
        ZPLOG_INFO("ProgressHud: no view to show a hud on");
        return nullptr;
    }
    auto hud = std::make_shared<ProgressHud>();
    hud->showInView(view, animated);
    return hud;
}

ProgressHud::ProgressHud() : panelColor_(Color::rgba(0, 0, 0, kPanelAlpha)) {
    auto cover = std::make_shared<ProgressHudCoverView>();
    // Captures a plain pointer, as the drawing closure below does: a shared one would make a
    // cycle, with the hud owning the view and the view owning the hud. The destructor has to clear
    // both closures in return.
    cover->onLayout = [this] { relayout(); };
    auto swallow = [](const std::vector<Touch>&) {};
    cover->onTouchesBegan = swallow;
    cover->onTouchesMoved = swallow;
    cover->onTouchesEnded = swallow;
    cover->onTouchesCancelled = swallow;
    hudView_ = cover;

    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(panelColor_);
    panel_->setCornerRadius(10);
    hudView_->addSubview(panel_);
    indicator_ = std::make_shared<View>(Rect(0, 0, kIndicatorSize, kIndicatorSize));
    indicator_->onDraw = [this](Canvas& canvas, const Rect& bounds) { drawIndicator(canvas, bounds); };
    panel_->addSubview(indicator_);
    label_ = makeProgressHudLabel(15);
    panel_->addSubview(label_);
    detailLabel_ = makeProgressHudLabel(12);
    panel_->addSubview(detailLabel_);
}

ProgressHud::~ProgressHud() {
    // A host or a running fade can still hold these views after the hud is gone; their closures
    // would then call into a destroyed object.
    indicator_->onDraw = nullptr;
    // The cast relies on the constructor having made hudView_ a ProgressHudCoverView.
    static_cast<ProgressHudCoverView&>(*hudView_).onLayout = nullptr;
}

const std::shared_ptr<View>& ProgressHud::hudView() const { return hudView_; }

// ---- showing

void ProgressHud::showIn(Window* window) {
    if (isShown()) return;
    if (!window) window = Window::keyWindow();
    if (window) {
        enterHost(window->shared_from_this(), false);
        return;
    }
    // With no window at all the hud is still listed and laid out, using the screen's size, but its
    // view has no parent.
    hudView_->setFrame(Screen::bounds());
    enterListOnly(shared_from_this(), hudView_);
    relayout();
}

void ProgressHud::showInView(const std::shared_ptr<View>& view, bool animated) {
    if (!view) {
        ZPLOG_INFO("ProgressHud: no view to show the hud on");
        return;
    }
    // A hud already shown stays in its present host, even when `view` is a different one.
    if (isShown()) {
        // Shown again while about to hide: it stays.
        hideTimer_.reset();
        if (fadingOut_) {
            // Clearing the flag makes the end of the running fade do nothing; otherwise it would
            // still hide the hud.
            fadingOut_ = false;
            hudView_->removeAllAnimations();
            hudView_->setAlpha(1);
        }
        return;
    }
    enterHost(view, animated);
}

void ProgressHud::enterHost(const std::shared_ptr<View>& host, bool animated) {
    // Clears whatever an earlier showing left behind: a timer, a fade, or the hidden flag that
    // finishHiding() sets when the view stays in its host.
    hideTimer_.reset();
    fadingOut_ = false;
    hudView_->removeAllAnimations();
    hudView_->setHidden(false);
    hudView_->setFrame(host->bounds());
    hudView_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    host->addSubview(hudView_);
    // Uses shared_from_this(), so the hud must already be owned by a shared_ptr, as show() and
    // showOn() arrange.
    enterListOnly(shared_from_this(), hudView_);
    relayout();
    if (!animated) {
        hudView_->setAlpha(1);
        return;
    }
    hudView_->setAlpha(0);
    // The closure holds the view and not the hud, so the fade does not depend on the hud's
    // lifetime.
    std::shared_ptr<View> cover = hudView_;
    View::animate(kAnimationDuration, [cover] { cover->setAlpha(1); });
}

void ProgressHud::showWhileExecuting(const std::shared_ptr<View>& view, Task task, bool animated,
                                     std::function<void()> completion) {
    if (!view) {
        ZPLOG_INFO("ProgressHud: no view to show the hud on while a task runs");
        return;
    }
    showInView(view, animated);
    // Stored until finishHiding() runs it. On a hud that is already shown it replaces an earlier
    // completion.
    completion_ = std::move(completion);
    if (!task) {
        ZPLOG_INFO("ProgressHud: no task to run");
        return;
    }
    // The task's callback does not keep the hud alive, and a call that comes after the hud has
    // been hidden does nothing.
    std::weak_ptr<ProgressHud> weak = weak_from_this();
    task([weak, animated] {
        auto hud = weak.lock();
        if (!hud || !hud->isShown()) return;
        if (animated)
            hud->hideAnimated();
        else
            hud->hide();
    });
}

// ---- content

void ProgressHud::setText(std::string text) {
    text_ = std::move(text);
    relayout();
}

void ProgressHud::setDetailText(std::string text) {
    detailText_ = std::move(text);
    relayout();
}

void ProgressHud::setMode(Mode mode) {
    mode_ = mode;
    relayout();
}

void ProgressHud::setProgress(double progress) {
    // NaN is turned into 0 first because std::clamp would let it through; 1.7 becomes 1 and -0.2
    // becomes 0.
    progress_ = std::clamp(std::isnan(progress) ? 0.0 : progress, 0.0, 1.0);
    indicator_->setNeedsDisplay();
}

void ProgressHud::setCustomView(std::shared_ptr<View> view) {
    // Setting the same view again leaves it in the panel; relayout() adds a new one when the mode
    // calls for it.
    if (customView_ && customView_ != view) customView_->removeFromSuperview();
    customView_ = std::move(view);
    relayout();
}

void ProgressHud::setPanelColor(Color color) {
    panelColor_ = color;
    panel_->setBackgroundColor(color);
}

void ProgressHud::setDimsBackground(bool dims) {
    dimsBackground_ = dims;
    hudView_->setBackgroundColor(dims ? std::optional<Color>(Color::rgba(0, 0, 0, kDimAlpha)) : std::nullopt);
}

void ProgressHud::setMinSize(Size size) {
    minSize_ = size;
    relayout();
}

void ProgressHud::setSquare(bool square) {
    square_ = square;
    relayout();
}

void ProgressHud::setOffset(Point offset) {
    offset_ = offset;
    relayout();
}

void ProgressHud::setMargin(double margin) {
    margin_ = std::max(0.0, margin);
    relayout();
}

// ---- layout and drawing

Size ProgressHud::indicatorSize() const {
    switch (mode_) {
    case Mode::Indeterminate:
    case Mode::Determinate:
    case Mode::Pie: return {kIndicatorSize, kIndicatorSize};
    case Mode::HorizontalBar: return {kBarWidth, kBarHeight};
    // The size the view already has is kept: relayout() centres it without resizing it.
    case Mode::CustomView: return customView_ ? customView_->bounds().size : Size{};
    case Mode::TextOnly: break;
    }
    return {};
}

// Runs after most setters and again from the cover's layoutSubviews(), so it must give the same
// result when repeated. It sets frames below the cover and leaves the cover's own frame alone.
void ProgressHud::relayout() {
    label_->setText(text_);
    label_->setHidden(text_.empty());
    detailLabel_->setText(detailText_);
    detailLabel_->setHidden(detailText_.empty());
    // CustomView mode without a view shows no indicator, just the texts.
    const bool custom = mode_ == Mode::CustomView && customView_;
    if (custom && customView_->superview() != panel_) panel_->addSubview(customView_);
    if (customView_) customView_->setHidden(!custom);
    const bool drawn = mode_ != Mode::TextOnly && mode_ != Mode::CustomView;
    indicator_->setHidden(!drawn);
    indicator_->setNeedsDisplay();

    const Rect area = hudView_->bounds();
    // Two margins go inside the panel and two are left outside it: with margin 20 in an area 320
    // wide the text gets 240 and the panel at most 280 from it, leaving 20 at each side. The floor
    // of 40 keeps a narrow area from giving a zero or negative width.
    const double maxText = std::max(40.0, area.width() - 4 * margin_);
    // What the panel stacks, top to bottom.
    struct Stacked {
        std::shared_ptr<View> view;
        Size size;
    };
    std::vector<Stacked> parts;
    if (drawn) parts.push_back({indicator_, indicatorSize()});
    if (custom) parts.push_back({customView_, indicatorSize()});
    if (!text_.empty()) parts.push_back({label_, label_->sizeThatFits({maxText, 0})});
    if (!detailText_.empty()) parts.push_back({detailLabel_, detailLabel_->sizeThatFits({maxText, 0})});

    double contentWidth = 0, contentHeight = 0;
    for (const Stacked& part : parts) {
        contentWidth = std::max(contentWidth, part.size.width);
        contentHeight += part.size.height;
    }
    // Three parts have two gaps. The test also keeps size() - 1 from wrapping round when the panel
    // is empty.
    if (parts.size() > 1) contentHeight += kPadding * static_cast<double>(parts.size() - 1);
    double width = contentWidth + 2 * margin_;
    double height = contentHeight + 2 * margin_;
    // Squaring comes before the minimum size, so the minimum can make the panel oblong again: 100
    // x 77 becomes 100 x 100, and a minimum of 120 x 80 then gives 120 x 100.
    if (square_) width = height = std::max(width, height);
    width = std::max(width, minSize_.width);
    height = std::max(height, minSize_.height);

    // Height added by the square or the minimum is split evenly: content 40 high in a panel of 100
    // starts at 30.
    double y = (height - contentHeight) / 2;
    for (const Stacked& part : parts) {
        part.view->setFrame(Rect((width - part.size.width) / 2, y, part.size.width, part.size.height));
        y += part.size.height + kPadding;
    }
    panel_->setFrame(Rect((area.width() - width) / 2 + offset_.x, (area.height() - height) / 2 + offset_.y, width,
                          height));
}

void ProgressHud::drawIndicator(Canvas& canvas, const Rect& bounds) const {
    const Point c{bounds.width() / 2, bounds.height() / 2};
    // The 2 points taken off leave room for the outer half of the 3 point line.
    const double r = std::min(bounds.width(), bounds.height()) / 2 - 2;
    const double pi = std::numbers::pi;
    // Minus a quarter turn puts the start at twelve o'clock; a progress of 0.25 then ends at angle
    // 0, three o'clock.
    const double start = -pi / 2;
    const double end = start + 2 * pi * progress_;
    switch (mode_) {
    case Mode::Determinate:
        canvas.setLineWidth(3);
        canvas.setStrokeColor(Color::white(1, 0.3));
        canvas.beginPath();
        canvas.arc(c, r, 0, 2 * pi);
        canvas.strokePath();
        if (progress_ > 0) {
            canvas.setStrokeColor(Color::whiteColor());
            canvas.beginPath();
            canvas.arc(c, r, start, end);
            canvas.strokePath();
        }
        return;
    case Mode::Pie:
        // A white rim, the sector filled inside it.
        canvas.setLineWidth(2);
        canvas.setStrokeColor(Color::whiteColor());
        canvas.beginPath();
        canvas.arc(c, r, 0, 2 * pi);
        canvas.strokePath();
        if (progress_ > 0) {
            canvas.setFillColor(Color::whiteColor());
            canvas.beginPath();
            canvas.moveTo(c);
            // The rim is 2 wide and centred on r, so its inner edge is at r - 1; a sector of
            // radius r - 2 leaves a 1 point ring between them.
            canvas.arc(c, r - 2, start, end);
            canvas.closePath();
            canvas.fillPath();
        }
        return;
    case Mode::HorizontalBar: {
        // A rounded white outline, filled from the left inside it.
        const Rect outline = bounds.inset(1, 1);
        canvas.strokeRoundedRect(outline, outline.height() / 2, Color::whiteColor(), 2);
        const Rect track = outline.inset(3, 3);
        if (progress_ > 0) {
            // The full rounded track is painted through this clip, so the left end keeps its curve
            // at small values and the growing edge is straight. Narrowing the rounded rectangle
            // itself would distort its ends.
            const Rect filled(track.x(), track.y(), track.width() * progress_, track.height());
            canvas.save();
            canvas.clipToRect(filled);
            canvas.fillRoundedRect(track, track.height() / 2, Color::whiteColor());
            canvas.restore();
        }
        return;
    }
    case Mode::Indeterminate:
        // Twelve spokes fading round the circle.
        canvas.setLineWidth(3);
        for (int i = 0; i < 12; ++i) {
            const double a = 2 * pi * i / 12;
            // The opacity climbs from 0.25 for the first spoke to 1 for the last; each runs from
            // half the radius to the full one.
            canvas.setStrokeColor(Color::white(1, 0.25 + 0.75 * i / 11.0));
            canvas.beginPath();
            canvas.moveTo({c.x + std::cos(a) * r * 0.5, c.y + std::sin(a) * r * 0.5});
            canvas.lineTo({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
            canvas.strokePath();
        }
        return;
    case Mode::CustomView:
    case Mode::TextOnly: return;
    }
}

// ---- hiding

void ProgressHud::hide() {
    hideTimer_.reset();
    fadingOut_ = false;
    finishHiding();
}

void ProgressHud::hide(double afterDelay) {
    if (afterDelay <= 0) {
        hide();
        return;
    }
    // A pending hide does not keep the hud alive.
    std::weak_ptr<ProgressHud> weak = weak_from_this();
    // hideAnimated() stores its timer in the same member, so the later of two delayed hides takes
    // the place of the earlier.
    hideTimer_ = RunLoop::main().postAfter(afterDelay, [weak] {
        if (auto hud = weak.lock()) hud->hide();
    });
}

void ProgressHud::hideAnimated(double afterDelay) {
    std::weak_ptr<ProgressHud> weak = weak_from_this();
    auto fadeOut = [weak] {
        auto hud = weak.lock();
        // The hud may have been hidden some other way before the delay ran out.
        if (!hud || !hud->isShown()) return;
        hud->hideTimer_.reset();
        hud->fadingOut_ = true;
        std::shared_ptr<View> cover = hud->hudView_;
        View::animate(kAnimationDuration, [cover] { cover->setAlpha(0); }, [weak](bool) {
            auto faded = weak.lock();
            // fadingOut_ is false here if the hud was shown again, hidden at once or removed
            // during the fade; the late end of the animation is then ignored.
            if (faded && faded->fadingOut_) faded->finishHiding();
        });
    };
    if (afterDelay <= 0) {
        fadeOut();
        return;
    }
    hideTimer_ = RunLoop::main().postAfter(afterDelay, fadeOut);
}

void ProgressHud::finishHiding() {
    hideTimer_.reset();
    fadingOut_ = false;
    if (!isShown()) return;
    // leaveList() drops the list's reference, which may be the last one, while the members are
    // still needed below.
    auto keep = shared_from_this();
    std::shared_ptr<View> host = hudView_->superview();
    size_t index = 0;
    if (host) {
        const auto& siblings = host->subviews();
        // Taken before leaveList(), which removes the view from its host; the position would be
        // lost afterwards.
        index = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), hudView_) - siblings.begin());
    }
    leaveList();
    if (!removeOnHide_ && host) {
        // Left where it was, out of sight, until its owner removes it.
        host->insertSubview(hudView_, index);
        hudView_->setHidden(true);
    }
    // Called once isShown() is false, and before the completion.
    if (delegate_.hudWasHidden) delegate_.hudWasHidden(*this);
    if (completion_) {
        // Moved out and cleared before the call, so a completion that shows the hud again can
        // store a new one without losing it.
        auto completion = std::move(completion_);
        completion_ = nullptr;
        completion();
    }
}

// Takes the hud away at once without telling the delegate or running completion_, unlike
// finishHiding(). It also removes the hidden view that a hide leaves in its host when
// removeOnHide_ is false.
void ProgressHud::removeFromSuperview() {
    if (isShown()) {
        hideTimer_.reset();
        fadingOut_ = false;
        leaveList();
    }
    hudView_->removeFromSuperview();
}

} // namespace platform
