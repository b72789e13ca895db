#pragma once

#include "Color.h"
#include "Label.h"

#include <cstdint>
#include <memory>

// One letter of the A-Z index bar beside the contact and country lists. The
// bar sets the text, index, frame and corner radius; a highlighted item
// shows as a plain white pill (white text on white), the others as grey
// letters on clear. The colours follow the flag at the next layout. (The
// window hands each touch sequence to one view; there is no exclusive or
// multiple touch switch to set.) Main thread only.
class LetterIndexNavigationItem : public platform::Label {
public:
    static std::shared_ptr<LetterIndexNavigationItem> initWithFrame(const platform::Rect& frame);

    explicit LetterIndexNavigationItem(platform::Rect frame = {});
    std::string className() const override { return "LetterIndexNavigationItem"; }

    // The grey of a letter that is not highlighted.
    static platform::Color letterColor() { return platform::Color::rgba(174 / 255.0, 175 / 255.0, 179 / 255.0); }

    // The key's position in the bar.
    int64_t index() const { return index_; }
    void setIndex(int64_t index) { index_ = index; }
    // The bar's highlight (not the label's own highlighted state).
    bool isHighlighted() const { return isHighlighted_; }
    // Stores the flag and asks for a layout.
    void setIsHighlighted(bool highlighted);

    void layoutSubviews() override;

private:
    // Clear, centred grey system 12 letters, not clipped; called by both
    // ways of making an item.
    void setUp();

    int64_t index_ = 0;
    bool isHighlighted_ = false;
};
