#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPSelector.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Slider;
} // namespace platform
class QV_ZPMessageObject;

// The chat text size: a six-step slider (positions 1 to 6 are 14 to 19
// points) over a live preview of two text bubbles. Moving the slider
// changes the shared size (QV_ZPConstant::chatFont) at once, for the
// preview; Finish keeps it and has every stored bubble measured again (each
// "msg_" table's chatMsgHeight back to "0"); leaving without Finish puts
// the size back. Leaving stores the size as "kChatFont".
//
// Create it with std::make_shared, call init(), then push it. Main thread
// only.
class QV_ZPSetChatTextFont_QVVC : public QV_ZPTableViewController, public ZPSelectorTarget {
public:
    static constexpr uint32_t kBackgroundRgb = 0xD0D0D0;
    static constexpr int kMinPosition = 1;
    static constexpr int kMaxPosition = 6;
    // A position's size is the position plus this.
    static constexpr double kSizeOffset = 13;

    QV_ZPSetChatTextFont_QVVC();
    ~QV_ZPSetChatTextFont_QVVC() override;

    // The two preview messages.
    std::vector<std::shared_ptr<QV_ZPMessageObject>> array;
    std::shared_ptr<platform::Slider> slider;
    std::shared_ptr<platform::ImageView> trackImage;
    std::shared_ptr<platform::Button> finishButton;
    std::shared_ptr<platform::View> sliderPanel;
    // The size to go back to on leaving: the size when the screen opened or
    // at the last Finish.
    double oldFont = 0;

    // Takes the size to fall back to and builds the preview messages; the
    // view is built when the screen is pushed.
    void init();
    void viewDidLoad() override;
    void getData();

    // The value rounded to a whole number, halves to the even neighbour.
    static std::string numberFormat(double value);
    // The slider moved.
    void valueChanged(platform::Slider& sender);
    // A tap on the slider at `x` (the slider's own coordinates).
    void tapAction(double x);
    // Finish: keep the size and measure every stored bubble again.
    void done();
    void actionQuit() override;

    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override {}

private:
    void applyPosition(int position);
};
