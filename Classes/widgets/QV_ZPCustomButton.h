#pragma once

#include "Button.h"

#include <memory>
#include <string>

// A button whose owner may fix where its title and its image go (the
// bottom buttons of the call screens): a rectangle that is not empty (a
// width and a height above zero) replaces the button's own layout of that
// part; an empty one leaves it to the plain button. Main thread only.
class QV_ZPCustomButton : public platform::Button {
public:
    explicit QV_ZPCustomButton(platform::Rect frame = {});
    ~QV_ZPCustomButton() override;
    std::string className() const override { return "QV_ZPCustomButton"; }

    // Zero by default; setting one lays the button out again.
    platform::Rect titleRect() const { return titleRect_; }
    void setTitleRect(platform::Rect rect);
    platform::Rect imageRect() const { return imageRect_; }
    void setImageRect(platform::Rect rect);

    // titleRect / imageRect when not empty, else the plain button's
    // rectangle for the content rectangle.
    platform::Rect titleRectForContentRect(const platform::Rect& contentRect) const;
    platform::Rect imageRectForContentRect(const platform::Rect& contentRect) const;

    // The plain layout, then the title and image placed by the two
    // operations above.
    void layoutSubviews() override;

private:
    platform::Rect titleRect_;
    platform::Rect imageRect_;
};
