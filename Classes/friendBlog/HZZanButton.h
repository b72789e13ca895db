#pragma once

#include "Button.h"

#include <string>

// The feed's plain button (the items of a post's pop-over bar are built from
// it); it behaves as the platform's button.
class HZZanButton : public platform::Button {
public:
    explicit HZZanButton(const platform::Rect& frame = {});
    ~HZZanButton() override;
    std::string className() const override { return "HZZanButton"; }
};
