#pragma once

#include "Label.h"
#include "ZPSelector.h"
#include "ZPTouchGuard.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The app's label, which also acts as a button once it is given a method
// to send (setDidTouch): it then takes touches, dims to kPressedAlpha while
// pressed (qv_changeAlpha) and, when a touch ends inside it, sends the
// method with the label from the main run loop. A handled release starts a
// guard of kTouchInterval during which further releases send nothing; a
// touch that ends outside the label sends nothing but starts the guard all
// the same. Without a method it is a plain label that lets touches
// through.
//
// It can also draw a line of qv_line points under its text, in the text
// colour, as wide as the text. Main thread only.
class ZPLabel : public platform::Label {
public:
    static constexpr double kTouchInterval = ZPTouchGuard::kInterval;
    static constexpr double kPressedAlpha = ZPPressDimmer::kPressedAlpha;

    explicit ZPLabel(platform::Rect frame = {});
    ~ZPLabel() override;
    std::string className() const override { return "ZPLabel"; }

    // The method and its receiver (held weakly). An empty selector changes
    // nothing; otherwise it is stored, dimming is turned on and the label
    // takes touches from now on. A selector without a receiver (or one
    // whose receiver has gone) still dims and sends nothing.
    void setDidTouch(ZPSelector<ZPLabel> didTouch);
    const ZPSelector<ZPLabel>& didTouch() const { return didTouch_; }

    // Dim while pressed; setDidTouch turns it on, an owner may turn it off
    // afterwards.
    bool qv_changeAlpha = false;
    // A release was handled less than kTouchInterval ago.
    bool isAction() const { return guard_.isEngaged(); }

    // Width of the line under the text; below 1 draws none.
    int32_t qv_line() const { return line_; }
    void setQv_line(int32_t width);
    // Where that line runs, in the label's own coordinates (none while no
    // line is drawn): along the bottom edge of the text as it is drawn
    // (placed by the alignment, centred vertically), from its left to its
    // right end.
    std::optional<std::pair<platform::Point, platform::Point>> underlineSegment() const;

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    ZPSelector<ZPLabel> didTouch_;
    ZPTouchGuard guard_;
    ZPPressDimmer dimmer_;
    int32_t line_ = 0;
};
