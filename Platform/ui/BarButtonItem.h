#pragma once

#include "View.h"

#include <memory>
#include <utility>

namespace platform {

// An item of a header bar. Screens here draw their own bars, so an item is
// only the custom view its owner builds (a button, a label) and the bar's
// owner places.
class BarButtonItem {
public:
    explicit BarButtonItem(std::shared_ptr<View> customView = nullptr) : customView_(std::move(customView)) {}

    static std::shared_ptr<BarButtonItem> initWithCustomView(std::shared_ptr<View> customView) {
        return std::make_shared<BarButtonItem>(std::move(customView));
    }

    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }

private:
    std::shared_ptr<View> customView_;
};

using BarButtonItemRef = std::shared_ptr<BarButtonItem>;

} // namespace platform
