#pragma once

#include "QV_ConfirmView.h"

// The alert box behind UIFactory::showAlert(): the confirmation box's skin,
// except that each button becomes 135 x 33 points about its old centre
// line with its bottom edge kept. Main thread only.
class QV_AlertView : public QV_ConfirmView {
public:
    static constexpr double kButtonWidth = 135;

    static std::shared_ptr<QV_AlertView> make(std::string title, std::string message,
                                              std::weak_ptr<platform::AlertViewDelegate> delegate,
                                              std::string cancelButtonTitle,
                                              std::vector<std::string> otherButtonTitles);
    using QV_ConfirmView::QV_ConfirmView;

    platform::Rect skinnedButtonFrame(const platform::Rect& frame) const override;
};
