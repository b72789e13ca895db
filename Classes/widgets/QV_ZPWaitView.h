#pragma once

#include "ActivityIndicatorView.h"

#include <memory>

// A grey spinning indicator centred on a parent view (the players show it
// while media loads). It hides while stopped. Main thread only.
class QV_ZPWaitView : public platform::ActivityIndicatorView {
public:
    // Sits in `parent`, or in the key window when it is null (none when
    // there is no key window).
    static std::shared_ptr<QV_ZPWaitView> initWithParent(const std::shared_ptr<platform::View>& parent);

    // Use initWithParent().
    QV_ZPWaitView();
    ~QV_ZPWaitView() override;
    std::string className() const override { return "QV_ZPWaitView"; }

    // The view it sits in. Held weakly: the parent owns the indicator as its
    // subview, and a parent that goes away takes the indicator with it.
    std::shared_ptr<platform::View> parent() const { return parent_.lock(); }
    // Moves the indicator into `parent` (nothing for its current parent).
    void setParent(const std::shared_ptr<platform::View>& parent);

    // Adds the indicator to its parent and centres it there.
    void QV_adjust();
    // Starts spinning and shows it.
    void QV_start();
    // Stops spinning and hides it.
    void QV_stop();

private:
    std::weak_ptr<platform::View> parent_;
};
