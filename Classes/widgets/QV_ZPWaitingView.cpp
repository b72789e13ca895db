/*
 * Builds the nested views of a loading overlay once and reuses them: qv_start() sets the caption,
 * attaches the overlay to the current key window and runs the spinner, and qv_stop() takes it off
 * again. Starts are not counted, so one qv_stop() ends any number of them. The mutex guards the
 * slot of the shared instance, not the views.
 */
#include "QV_ZPWaitingView.h"

#include "ActivityIndicatorView.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "Window.h"
#include "SharedSlot.h"

#include <mutex>

namespace {

std::mutex sharedMutex;
} // namespace

QV_ZPWaitingView& QV_ZPWaitingView::sharedInstance() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    auto& slot = platform::sharedSlot<QV_ZPWaitingView>();
    if (!slot) slot = initWithTitle(std::nullopt);
    // The reference is good while the slot keeps the instance; resetForTesting() empties the slot.
    return *slot;
}

void QV_ZPWaitingView::resetForTesting() {
    std::shared_ptr<QV_ZPWaitingView> old;
    {
        std::lock_guard<std::mutex> lock(sharedMutex);
        // Only the move happens under the lock. The old overlay is stopped after it is released,
        // and the next sharedInstance() call builds a new one.
        old = std::move(platform::sharedSlot<QV_ZPWaitingView>());
    }
    if (old) old->qv_stop();
}

std::shared_ptr<QV_ZPWaitingView> QV_ZPWaitingView::initWithTitle(const std::optional<std::string>& title) {
    platform::Window* window = platform::Window::keyWindow();
    // The size is fixed here; qv_start() does not fit the overlay to a later window.
    auto overlay = std::make_shared<QV_ZPWaitingView>(window ? window->bounds() : platform::Screen::bounds());
    overlay->build(title);
    return overlay;
}

QV_ZPWaitingView::QV_ZPWaitingView(const platform::Rect& frame) : View(frame) {}

QV_ZPWaitingView::~QV_ZPWaitingView() = default;

void QV_ZPWaitingView::build(const std::optional<std::string>& title) {
    const platform::Rect area = bounds();
    auto dim = std::make_shared<platform::View>(area);
    dim->setBackgroundColor(platform::Color::blackColor());
    // Set on a backdrop of its own, so the panel beside it is not faded.
    dim->setAlpha(kDimAlpha);
    addSubview(dim);

    _iv = std::make_shared<platform::ImageView>(
        platform::Rect(kPanelX, (area.height() - kPanelSide) * 0.5, kPanelSide, kPanelSide));
    _iv->setImage(QV_SkinManage::imageNamed(kPanelImage));
    _iv->setAlpha(1);
    addSubview(_iv);

    const double panelWidth = _iv->frame().width();
    const double panelHeight = _iv->frame().height();
    _title = std::make_shared<platform::Label>(platform::Rect(0, 160, panelWidth, 20));
    _title->setText(title.value_or(""));
    _title->setTextColor(platform::Color::whiteColor());
    _title->setBackgroundColor(platform::Color::clearColor());
    _title->setTextAlignment(platform::TextAlignment::Center);
    _iv->addSubview(_title);

    _aiv = std::make_shared<platform::ActivityIndicatorView>(
        platform::ActivityIndicatorViewStyle::WhiteLarge,
        platform::Rect((panelWidth - kSpinnerSide) * 0.5, (panelHeight - kSpinnerSide) * 0.5, kSpinnerSide,
                       kSpinnerSide));
    _iv->addSubview(_aiv);
    qv_isShowing_ = false;
}

void QV_ZPWaitingView::qv_start(const std::optional<std::string>& caption) {
    // Set even when no key window is found, so qv_isShowing() tells that a start was asked for,
    // not that the overlay is visible.
    qv_isShowing_ = true;
    // Only an absent caption brings the loading text; an empty string is shown as an empty
    // caption.
    _title->setText(caption ? *caption : QV_ZPConstant::sharedConstant().LocalizedWithStr(kLoadingKey));
    if (platform::Window* window = platform::Window::keyWindow())
        window->addSubview(shared_from_this());
    else
        ZPLOG_INFO("loading overlay: no key window to show it in");
    setHidden(false);
    _aiv->startAnimating();
}

void QV_ZPWaitingView::qv_stop() {
    qv_isShowing_ = false;
    removeFromSuperview();
    setHidden(true);
    _aiv->stopAnimating();
}
