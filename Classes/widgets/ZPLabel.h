#pragma once

#include "Label.h"
#include "ZPSelector.h"

#include <memory>
#include <optional>
#include <vector>

// A label that acts as a button once it is given a method to send: it then
// takes touches and dims to half opacity while pressed, and a touch that
// ends inside it sends the method from the main run loop with the label.
// A touch within kTouchInterval of the last accepted one is ignored.
// Without a method it is a plain label that lets touches through. Main
// thread only.
class ZPLabel : public platform::Label {
public:
    static constexpr double kTouchInterval = 1;
    static constexpr double kPressedAlpha = 0.5;

    explicit ZPLabel(platform::Rect frame = {});
    ~ZPLabel() override;
    std::string className() const override { return "ZPLabel"; }

    // The method and its receiver (the phone's didTouch and qv_delegate);
    // the label takes touches from now on.
    void setDidTouch(ZPSelector<ZPLabel> didTouch);
    const ZPSelector<ZPLabel>& didTouch() const { return didTouch_; }

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

private:
    void unpress();

    ZPSelector<ZPLabel> didTouch_;
    // The alpha to go back to while pressed.
    std::optional<double> alphaBeforePress_;
    // Run-loop time of the last accepted touch.
    std::optional<double> lastAccepted_;
};
