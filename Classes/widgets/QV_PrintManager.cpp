/*
 * Builds a log text view and its clear button on first use and slides them in and out as a pair.
 * Both keep the frames they are made with, and only their transforms change. Showing and hiding
 * run through slide(), which fetches both views through their accessors, attaches them if needed
 * and animates them to one common transform. The button takes its position from the panel, so the
 * panel is made first.
 */
#include "QV_PrintManager.h"

#include "Button.h"
#include "Log.h"
#include "PresentationList.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TextView.h"
#include "Window.h"

QV_PrintManager& QV_PrintManager::shared() {
    static QV_PrintManager instance;
    return instance;
}

void QV_PrintManager::resetForTesting() {
    QV_PrintManager& manager = shared();
    // Reads the members, not the accessors, which would build the views just to remove them.
    // Detaching comes first because the manager cannot reach the views once its pointers are
    // reset.
    if (manager.clearButton_) manager.clearButton_->removeFromSuperview();
    if (manager.logTextView_) manager.logTextView_->removeFromSuperview();
    manager.clearButton_.reset();
    manager.logTextView_.reset();
}

QV_PrintManager::QV_PrintManager() = default;

QV_PrintManager::~QV_PrintManager() = default;

platform::Window* QV_PrintManager::keyWindow() const { return platform::Window::keyWindow(); }

void QV_PrintManager::attach(const std::shared_ptr<platform::View>& view) const {
    // A view that already has a superview is left alone, so slide() can call this each time and
    // thereby retry a view made before there was a window.
    if (view->superview()) return;
    if (platform::Window* window = keyWindow())
        platform::PresentationList::insertContentView(*window, view);
    else
        ZPLOG_INFO("QV_PrintManager: no window to show the log panel in yet");
}

const std::shared_ptr<platform::TextView>& QV_PrintManager::logTextView() {
    if (!logTextView_) {
        const double height = platform::Screen::height() / 2;
        logTextView_ = std::make_shared<platform::TextView>(platform::Rect(0, 0, platform::Screen::width(), height));
        logTextView_->setEditable(false);
        logTextView_->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));
        logTextView_->setTextColor(platform::Color::whiteColor());
        logTextView_->setText(localized("ZP_RealTimeLog"));
        // On a screen 800 high the panel spans y 0 to 400, and the shift by -400 puts its bottom
        // edge at 0. Set before attaching, so the panel does not show up in place first.
        logTextView_->setTransform(platform::AffineTransform::translation(0, -height));
        attach(logTextView_);
    }
    return logTextView_;
}

const std::shared_ptr<platform::Button>& QV_PrintManager::clearButton() {
    if (!clearButton_) {
        // With a screen 375 wide and a panel 400 high the button starts at (325, 350) and ends at
        // (369, 380).
        const double panelHeight = logTextView()->bounds().height();
        clearButton_ = std::make_shared<platform::Button>(platform::Rect(
            platform::Screen::width() - kButtonInset, panelHeight - kButtonInset, kButtonWidth, kButtonHeight));
        clearButton_->setBackgroundColor(platform::Color::rgba(1, 0, 0, 0.3));
        clearButton_->setCornerRadius(4);
        clearButton_->setClipsToBounds(true);
        clearButton_->setTitle(localized("ZP_ClearLog"));
        clearButton_->setTitleColor(platform::Color::whiteColor());
        clearButton_->addTarget(platform::ControlEvent::TouchUpInside,
                                [](platform::Control&) { QV_PrintManager::shared().clearText(); });
        clearButton_->setTransform(platform::AffineTransform::translation(0, -panelHeight));
        attach(clearButton_);
    }
    return clearButton_;
}

// Removes the log title too, and builds the panel if there is none yet.
void QV_PrintManager::clearText() { logTextView()->setText(""); }

void QV_PrintManager::showOutputLogPan() { slide(true); }

void QV_PrintManager::hideOutputLogPan() { slide(false); }

void QV_PrintManager::slide(bool intoView) {
    std::shared_ptr<platform::TextView> panel = logTextView();
    std::shared_ptr<platform::Button> button = clearButton();
    attach(panel);
    attach(button);
    const platform::AffineTransform place =
        intoView ? platform::AffineTransform::identity()
                 : platform::AffineTransform::translation(0, -panel->bounds().height());
    // The closure holds its own shared pointers, so the views outlive a reset of the members while
    // it exists.
    platform::View::animate(kSlideSeconds, [panel, button, place] {
        panel->setTransform(place);
        button->setTransform(place);
    });
}

void QV_PrintManager::showDragView() {}
