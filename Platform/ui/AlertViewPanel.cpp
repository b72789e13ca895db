/*
 * Builds and lays out the view that alerts and sheets are drawn with. make() constructs the panel
 * and then runs build(), which creates the labels and buttons once; layoutSubviews() afterwards
 * only places them, remaking the separator lines on each pass. Both layouts run a y position
 * downwards through the rounded panel and use its final value as the panel's height. A tap reports
 * the button's position in the list given to make(), through onButton.
 */
#include "AlertViewPanel.h"

#include "Button.h"
#include "Label.h"
#include "Screen.h"
#include "TextField.h"

#include <algorithm>

namespace platform {

namespace {

// Space left and right of the labels and text fields, in the panel's own coordinates.
constexpr double kPadding = 16;
constexpr double kSeparator = 0.5;

Color tintColor() { return Color::rgba(0, 0.48, 1); }
Color separatorColor() { return Color::white(0.8); }
Color panelColor() { return Color::white(0.97); }

} // namespace

std::shared_ptr<AlertViewPanel> AlertViewPanel::make(Layout layout, std::string title, std::string message,
                                                     std::vector<AlertViewPanelButton> buttons,
                                                     std::vector<std::shared_ptr<TextField>> textFields) {
    auto panel = std::make_shared<AlertViewPanel>(layout, std::move(buttons), std::move(textFields));
    panel->build(std::move(title), std::move(message));
    return panel;
}

AlertViewPanel::AlertViewPanel(Layout layout, std::vector<AlertViewPanelButton> buttons,
                               std::vector<std::shared_ptr<TextField>> textFields)
    : View(Screen::bounds()), layout_(layout), specs_(std::move(buttons)), textFields_(std::move(textFields)) {}

void AlertViewPanel::build(std::string title, std::string message) {
    const Layout layout = layout_;
    setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
    panel_ = std::make_shared<View>();
    panel_->setBackgroundColor(panelColor());
    panel_->setCornerRadius(layout == Layout::Alert ? 13 : 10);
    panel_->setClipsToBounds(true);
    addSubview(panel_);

    const bool sheet = layout == Layout::Sheet;
    if (!title.empty()) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setText(std::move(title));
        titleLabel_->setFont(sheet ? Font::boldSystemFont(13) : Font::boldSystemFont(17));
        titleLabel_->setTextColor(sheet ? Color::grayColor() : Color::blackColor());
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        panel_->addSubview(titleLabel_);
    }
    if (!message.empty()) {
        messageLabel_ = std::make_shared<Label>();
        messageLabel_->setText(std::move(message));
        messageLabel_->setFont(Font::systemFont(13));
        messageLabel_->setTextColor(sheet ? Color::grayColor() : Color::blackColor());
        messageLabel_->setTextAlignment(TextAlignment::Center);
        messageLabel_->setNumberOfLines(0);
        panel_->addSubview(messageLabel_);
    }
    for (auto& field : textFields_) {
        field->setBorderStyle(TextBorderStyle::Line);
        field->setBackgroundColor(Color::whiteColor());
        panel_->addSubview(field);
    }
    // buttons_ is filled in the order of specs_, so an index means the same button in both,
    // wherever the button is placed on screen.
    for (size_t i = 0; i < specs_.size(); ++i) {
        const AlertViewPanelButton& spec = specs_[i];
        auto button = std::make_shared<Button>();
        button->setTitle(spec.title);
        button->setTitleColor(spec.style == AlertActionStyle::Destructive ? Color::redColor() : tintColor());
        const double size = sheet ? 20 : 17;
        button->titleLabel()->setFont(spec.style == AlertActionStyle::Cancel ? Font::boldSystemFont(size)
                                                                             : Font::systemFont(size));
        button->addTarget(ControlEvent::TouchUpInside, [this, i](Control&) {
            // onButton is looked up at the time of the tap, so an owner can set it after make()
            // and clear it before it goes away.
            if (onButton) onButton(i);
        });
        // Only the first cancel button of a sheet gets a panel of its own; a further one would
        // join the other buttons. It keeps its index i either way.
        if (sheet && spec.style == AlertActionStyle::Cancel && !cancelPanel_) {
            cancelPanel_ = std::make_shared<View>();
            cancelPanel_->setBackgroundColor(Color::whiteColor());
            cancelPanel_->setCornerRadius(10);
            cancelPanel_->setClipsToBounds(true);
            cancelPanel_->addSubview(button);
            addSubview(cancelPanel_);
        } else {
            panel_->addSubview(button);
        }
        buttons_.push_back(std::move(button));
    }
}

AlertViewPanel::~AlertViewPanel() = default;

void AlertViewPanel::layoutSubviews() {
    // Lines from the last pass are taken out first, otherwise they would pile up with every
    // layout.
    for (auto& separator : separators_) separator->removeFromSuperview();
    separators_.clear();
    if (layout_ == Layout::Alert) {
        layoutAlert();
    } else {
        layoutSheet();
    }
}

// Stacks the title and message from top downwards and returns the y below the last one, or top
// itself when there is neither. With top 20, a title 20 high and a message 16 high, the title sits
// at 20, the message at 44, and the result is 60.
double AlertViewPanel::layoutTexts(double width, double top) {
    double y = top;
    const double textWidth = width - 2 * kPadding;
    for (const auto& label : {titleLabel_, messageLabel_}) {
        if (!label) continue;
        // The gap goes only between two texts, so a message without a title starts right at top.
        if (y > top) y += 4;
        const Size size = label->sizeThatFits({textWidth, 0});
        label->setFrame(Rect(kPadding, y, textWidth, size.height));
        y += size.height;
    }
    return y;
}

void AlertViewPanel::layoutAlert() {
    const Size size = bounds().size;
    // At least 20 stays free on each side: a view 320 wide gives the full 270, one 300 wide gives
    // 260.
    const double width = std::min(kAlertWidth, size.width - 40);
    double y = layoutTexts(width, 20);
    if (!textFields_.empty()) y += 12;
    for (auto& field : textFields_) {
        field->setFrame(Rect(kPadding, y, width - 2 * kPadding, 28));
        // Each field takes 28 and a gap of 6, so with the 14 added below, the last field ends 20
        // above the buttons.
        y += 28 + 6;
    }
    y += 14;
    auto addSeparator = [this](Rect r) {
        auto line = std::make_shared<View>(r);
        line->setBackgroundColor(separatorColor());
        panel_->addSubview(line);
        separators_.push_back(line);
    };
    // Exactly two buttons share one row, the first on the left; at width 270 each is 135 wide. Any
    // other number is stacked, and none at all adds no height.
    if (buttons_.size() == 2) {
        addSeparator(Rect(0, y, width, kSeparator));
        buttons_[0]->setFrame(Rect(0, y, width / 2, kButtonHeight));
        buttons_[1]->setFrame(Rect(width / 2, y, width / 2, kButtonHeight));
        addSeparator(Rect(width / 2, y, kSeparator, kButtonHeight));
        y += kButtonHeight;
    } else {
        for (auto& button : buttons_) {
            addSeparator(Rect(0, y, width, kSeparator));
            button->setFrame(Rect(0, y, width, kButtonHeight));
            y += kButtonHeight;
        }
    }
    // The frame can be set only now that y holds the full height. Texts ending at 60 plus 14 and
    // one button row of 44 make 118, which in a 320 by 480 view puts the panel at (25, 181).
    panel_->setFrame(Rect((size.width - width) / 2, (size.height - y) / 2, width, y));
}

void AlertViewPanel::layoutSheet() {
    const Size size = bounds().size;
    const double width = size.width - 16;
    // bottom is the lower edge still free, and the sheet is filled upwards from it. In a view 568
    // high with no bottom inset it starts at 560; a cancel panel then sits at 503 and leaves 495
    // for the main panel.
    double bottom = size.height - Screen::current().safeAreaInsets.bottom - 8;
    if (cancelPanel_) {
        cancelPanel_->setFrame(Rect(8, bottom - kSheetButtonHeight, width, kSheetButtonHeight));
        for (auto& button : buttons_) {
            if (button->superview() == cancelPanel_) button->setFrame(Rect(0, 0, width, kSheetButtonHeight));
        }
        bottom -= kSheetButtonHeight + 8;
    }
    double y = 0;
    if (titleLabel_ || messageLabel_) y = layoutTexts(width, 14) + 14;
    for (auto& button : buttons_) {
        // The cancel button has its frame already, within its own panel, and must not take up a
        // row here.
        if (button->superview() != panel_) continue;
        // A first button with no text above it gets no line, as it starts at the panel's top edge.
        if (y > 0) {
            auto line = std::make_shared<View>(Rect(0, y, width, kSeparator));
            line->setBackgroundColor(separatorColor());
            panel_->addSubview(line);
            separators_.push_back(line);
        }
        button->setFrame(Rect(0, y, width, kSheetButtonHeight));
        y += kSheetButtonHeight;
    }
    // With nothing but a cancel button the main panel has no height and is hidden. Otherwise it
    // ends at bottom: two buttons without texts make 114, so with bottom at 495 it starts at 381.
    panel_->setHidden(y == 0);
    panel_->setFrame(Rect(8, bottom - y, width, y));
}

} // namespace platform
