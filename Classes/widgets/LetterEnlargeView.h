#pragma once

#include "ImageView.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

// The bubble beside the letter index bar that shows the touched letter
// large: the picture "enlarge" (a balloon pointing right) with the letter
// in white, system 18, centred in the balloon's left 80 %.
//
// Main thread only.
class LetterEnlargeView : public platform::ImageView {
public:
    static constexpr double kLetterFontSize = 18;
    static constexpr double kLetterWidthShare = 0.8;
    static constexpr const char* kImageName = "enlarge";

    static std::shared_ptr<LetterEnlargeView> initWithFrame(const platform::Rect& frame);

    // Use initWithFrame(): the label is added once the view is owned.
    explicit LetterEnlargeView(const platform::Rect& frame);
    ~LetterEnlargeView() override;
    std::string className() const override { return "LetterEnlargeView"; }

    const std::string& letter() const { return letter_; }
    void setLetter(const std::string& letter);

    const std::shared_ptr<platform::Label>& letterLabel() const { return letterLabel_; }

private:
    std::string letter_;
    std::shared_ptr<platform::Label> letterLabel_;
};
