#pragma once

#include "View.h"

#include <memory>
#include <string>
#include <vector>

// The emoji panel the chat screens share (the app delegate keeps one): a
// panel along the bottom of the screen that the chat screens show in place
// of the keyboard. Its pages of faces come with the chat screen.
class emojiViewController : public platform::View {
public:
    // The panel's height when the status bar is taller than 20 points, and
    // otherwise.
    static constexpr double kTallHeight = 253;
    static constexpr double kHeight = 218;

    static std::shared_ptr<emojiViewController> initWithFrame(const platform::Rect& frame);
    explicit emojiViewController(const platform::Rect& frame);
    std::string className() const override { return "emojiViewController"; }
    // The frame it takes on the current screen: the whole width along the
    // bottom edge.
    static platform::Rect standardFrame();

    // The emoji table of the constants database, read once when the panel
    // is made, index-aligned and in the table's order: the picture names
    // ("filename"), and the codes "[english]" and "[chinese]". The emoji
    // label and the chat's input read the codes from the app's panel.
    std::vector<std::string> imageArray;
    std::vector<std::string> shortNameArrayE;
    std::vector<std::string> shortNameArrayC;

private:
    void readEmojiTable();
};
