/*
 * Keeps a spinner centred in a view it refers to weakly, and ties its visibility to its spinning.
 * The factory chooses the parent and attaches the spinner, while starting and stopping leave the
 * parent alone.
 */
#include "QV_ZPWaitView.h"

#include "UIView+Frame.h"
#include "Window.h"

std::shared_ptr<QV_ZPWaitView> QV_ZPWaitView::initWithParent(const std::shared_ptr<platform::View>& parent) {
    auto wait = std::make_shared<QV_ZPWaitView>();
    std::shared_ptr<platform::View> home = parent;
    if (!home) {
        if (platform::Window* window = platform::Window::keyWindow()) home = window->weak_from_this().lock();
    }
    wait->parent_ = home;
    // Needs the finished shared pointer, because QV_adjust() calls shared_from_this().
    wait->QV_adjust();
    return wait;
}

QV_ZPWaitView::QV_ZPWaitView() : ActivityIndicatorView(platform::ActivityIndicatorViewStyle::Gray) {
    sizeToFit();
}

QV_ZPWaitView::~QV_ZPWaitView() = default;

void QV_ZPWaitView::setParent(const std::shared_ptr<platform::View>& parent) {
    // Runs for an unchanged parent too, which recentres the spinner if that view was resized.
    QV_adjust();
    if (parent != parent_.lock()) {
        parent_ = parent;
        QV_adjust();
    }
}

void QV_ZPWaitView::QV_adjust() {
    auto parent = parent_.lock();
    if (!parent) return;
    parent->addSubview(shared_from_this());
    setCenter({UIView_Frame::width(*parent) * 0.5, UIView_Frame::height(*parent) * 0.5});
}

void QV_ZPWaitView::QV_start() {
    startAnimating();
    setHidden(false);
}

void QV_ZPWaitView::QV_stop() {
    stopAnimating();
    setHidden(true);
}
