#pragma once

#include "Button.h"
#include "GestureRecognizer.h"
#include "PanGestureRecognizer.h"
#include "QV_SkinManage.h"
#include "View.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the text tool's labels and the sticker tool's stickers share: their
// delete button, their drag gestures and who takes over when one goes.

// The square "btn_delete" button, `side` points, that runs `deleted`.
inline std::shared_ptr<platform::Button> QV_KKOverlayDeleteButton(double side, const std::string& accessibilityLabel,
                                                                  std::function<void()> deleted) {
    auto button = std::make_shared<platform::Button>(platform::Rect(0, 0, side, side));
    button->setImage(QV_SkinManage::imageNamed("btn_delete"));
    button->setAccessibilityLabel(accessibilityLabel);
    button->addTarget(platform::ControlEvent::TouchUpInside,
                      [deleted = std::move(deleted)](platform::Control&) { deleted(); });
    return button;
}

// A pan on `view` that calls `moved` on every change of the gesture.
inline void QV_KKOverlayAddPan(platform::View& view, std::function<void(platform::GestureRecognizer&)> moved) {
    auto pan = std::make_shared<platform::PanGestureRecognizer>();
    pan->addTarget([moved = std::move(moved)](platform::GestureRecognizer& g) { moved(g); });
    view.addGestureRecognizer(pan);
}

// Moves `view` with a pan: its centre at the start (kept in `initialPoint`)
// plus the gesture's translation in its parent.
inline void QV_KKOverlayFollowPan(platform::View& view, platform::Point& initialPoint,
                                  platform::GestureRecognizer& gesture) {
    auto& pan = static_cast<platform::PanGestureRecognizer&>(gesture);
    auto parent = view.superview();
    if (gesture.state() == platform::GestureRecognizer::State::Began) initialPoint = view.center();
    const platform::Point moved = pan.translationInView(parent.get());
    view.setCenter(platform::Point{initialPoint.x + moved.x, initialPoint.y + moved.y});
}

// The one active item of kind T in the process, made active (shown with
// its buttons, in front of its siblings) by QV_KKOverlaySetActive.
template <class T> std::shared_ptr<T>& QV_KKOverlayActiveItem() {
    static std::shared_ptr<T> active;
    return active;
}

template <class T> void QV_KKOverlaySetActive(const std::shared_ptr<T>& item) {
    auto& active = QV_KKOverlayActiveItem<T>();
    if (item == active) return;
    if (active) active->setAvtive(false);
    active = item;
    if (item) {
        item->setAvtive(true);
        if (auto parent = item->superview()) parent->bringSubviewToFront(item);
    }
}

// The overlay item of kind T that takes over from `item` when it is
// deleted: the next one of its kind after it among its parent's subviews,
// else the nearest one before it, else none.
template <class T> std::shared_ptr<T> QV_KKOverlayNeighbour(const std::shared_ptr<T>& item) {
    auto parent = item ? item->superview() : nullptr;
    if (!parent) return nullptr;
    std::vector<std::shared_ptr<T>> items;
    for (const auto& v : parent->subviews())
        if (auto same = std::dynamic_pointer_cast<T>(v)) items.push_back(std::move(same));
    const auto at = std::find(items.begin(), items.end(), item);
    if (at == items.end()) return nullptr;
    if (at + 1 != items.end()) return *(at + 1);
    if (at != items.begin()) return *(at - 1);
    return nullptr;
}
