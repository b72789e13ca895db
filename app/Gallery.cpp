/*
 * Builds a one-window showcase of the toolkit's views and controls, laid out from top to bottom at
 * fixed heights, with widths taken from the window. The constructor does all the work, and
 * afterwards the screen changes only through the handlers attached during the build. Some handlers
 * link one control to another: the slider drives the progress bar, a switch drives the spinner and
 * the date picker drives a label. The tap counter instead goes through members of the object.
 */
#include "Gallery.h"

#include "ActivityIndicatorView.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "DatePicker.h"
#include "Label.h"
#include "PageControl.h"
#include "ProgressView.h"
#include "ScrollView.h"
#include "SearchBar.h"
#include "SegmentedControl.h"
#include "Slider.h"
#include "Switch.h"
#include "TextField.h"
#include "Window.h"

#include <algorithm>
#include <string>

using namespace platform;

namespace {

std::shared_ptr<Label> makeLabel(Rect frame, const std::string& text, Font font, Color color) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(color);
    return label;
}

} // namespace

// The views are built before the window becomes key and visible, so it is first shown with its
// full content.
Gallery::Gallery(Rect frame) : window_(std::make_shared<Window>(frame)) {
    build();
    window_->makeKeyAndVisible();
}

Gallery::~Gallery() = default;

// Meant to run once per object. A second call would add another set of views over the first and
// point the button and counter members at the new ones.
void Gallery::build() {
    const double width = window_->bounds().width();
    window_->setBackgroundColor(Color::fromRgb(kBackgroundRgb));

    window_->addSubview(makeLabel(Rect(20, 54, width - 40, 30), "zpchat", Font::boldSystemFont(24),
                                  Color::blackColor()));
    window_->addSubview(makeLabel(Rect(20, 88, width - 40, 22), "Views and controls", Font::systemFont(15),
                                  Color::darkGrayColor()));

    primaryButton_ = std::make_shared<Button>(primaryButtonFrame());
    primaryButton_->setBackgroundColor(Color::fromRgb(kPrimaryButtonRgb));
    primaryButton_->setCornerRadius(8);
    primaryButton_->setTitle("Tap me");
    primaryButton_->setAccessibilityLabel("primary");
    window_->addSubview(primaryButton_);

    // Starts at 195 and ends 20 short of the right edge: a width of 375 gives 160, so it spans 195
    // to 355.
    auto secondary = std::make_shared<Button>(Rect(195, 120, width - 215, 44));
    secondary->setTitle("Outlined");
    secondary->setTitleColor(Color::fromRgb(kPrimaryButtonRgb));
    secondary->setBorderColor(Color::fromRgb(kPrimaryButtonRgb));
    secondary->setBorderWidth(1);
    secondary->setCornerRadius(8);
    secondary->setBackgroundColor(Color::whiteColor());
    window_->addSubview(secondary);

    tapCountLabel_ = makeLabel(Rect(20, 168, width - 40, 20), "Taps: 0", Font::systemFont(13), Color::grayColor());
    window_->addSubview(tapCountLabel_);
    // The handler captures this, not the label, so it must not run once the Gallery is destroyed.
    primaryButton_->addTarget(ControlEvent::TouchUpInside, [this](Control&) {
        ++tapCount_;
        tapCountLabel_->setText("Taps: " + std::to_string(tapCount_));
    });

    auto field = std::make_shared<TextField>(Rect(20, 192, width - 40, 36));
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setBackgroundColor(Color::whiteColor());
    field->setPlaceholder("Type here");
    window_->addSubview(field);

    auto toggle = std::make_shared<Switch>(Rect(20, 240, 0, 0));
    toggle->setOn(true);
    window_->addSubview(toggle);
    auto slider = std::make_shared<Slider>(Rect(90, 238, width - 110, 34));
    slider->setValue(0.4);
    window_->addSubview(slider);

    auto progress = std::make_shared<ProgressView>(Rect(20, 284, width - 40, 4));
    // Repeats the slider's starting 0.4 by hand, because that value was set before the handler
    // below is attached.
    progress->setProgress(0.4);
    // The capture shares ownership of the bar, and the cast holds because this handler is attached
    // to a slider only.
    slider->addTarget(ControlEvent::ValueChanged,
                      [progress](Control& c) { progress->setProgress(static_cast<Slider&>(c).value()); });
    window_->addSubview(progress);

    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"Chats", "Contacts", "Me"},
                                                       Rect(20, 300, width - 40, 32));
    segments->setSelectedSegmentIndex(0);
    window_->addSubview(segments);

    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray, Rect(20, 344, 0, 0));
    // Keeps the spinner on screen while stopped, which is also how it starts, as nothing here
    // animates it until the switch changes.
    spinner->setHidesWhenStopped(false);
    window_->addSubview(spinner);
    auto spin = std::make_shared<Switch>(Rect(50, 338, 0, 0));
    spin->addTarget(ControlEvent::ValueChanged, [spinner](Control& c) {
        if (static_cast<Switch&>(c).isOn()) spinner->startAnimating();
        else spinner->stopAnimating();
    });
    window_->addSubview(spin);

    auto pages = std::make_shared<PageControl>(Rect(110, 336, width - 130, 37));
    pages->setNumberOfPages(5);
    pages->setCurrentPage(1);
    window_->addSubview(pages);

    auto search = std::make_shared<SearchBar>(Rect(0, 384, width, 0));
    search->setPlaceholder("Search");
    window_->addSubview(search);

    auto dates = std::make_shared<DatePicker>(Rect(0, 436, width, 0));
    dates->setMode(DatePickerMode::DateAndTime);
    dates->setBackgroundColor(Color::whiteColor());
    window_->addSubview(dates);
    // Reads the picker's text after its mode is set, so the first text matches that mode; later
    // changes arrive through the handler.
    auto dateLabel = makeLabel(Rect(20, 660, width - 40, 22), dates->visibleText(), Font::systemFont(15),
                               Color::darkGrayColor());
    dates->addTarget(ControlEvent::ValueChanged, [dateLabel](Control& c) { dateLabel->setText(c.visibleText()); });
    window_->addSubview(dateLabel);

    // A list to drag and to scroll with the wheel.
    double listTop = 688, listHeight = std::max(44.0, window_->bounds().height() - listTop - 34);
    // Fills the window down to 34 above its bottom: a height of 896 gives 174. Below 766 the
    // minimum of 44, one row, takes over and the list runs into that margin or past the window.
    auto list = std::make_shared<ScrollView>(Rect(0, listTop, width, listHeight));
    list->setBackgroundColor(Color::whiteColor());
    list->setAccessibilityLabel("list");
    const int rows = 30;
    for (int i = 0; i < rows; ++i) {
        auto row = makeLabel(Rect(20, i * 44.0, width - 40, 44), "Row " + std::to_string(i + 1),
                             Font::systemFont(16), Color::blackColor());
        list->addSubview(row);
        // Each separator sits on the top edge of its row, so the first row has none and 30 rows
        // get 29 lines.
        if (i > 0) {
            auto line = std::make_shared<View>(Rect(20, i * 44.0, width - 20, 0.5));
            line->setBackgroundColor(Color::white(0.85));
            list->addSubview(line);
        }
    }
    // Must match the rows laid out above: 30 rows of 44 make 1320, and a smaller height would
    // leave the last rows out of scrolling reach.
    list->setContentSize(Size{width, rows * 44.0});
    window_->addSubview(list);
}
