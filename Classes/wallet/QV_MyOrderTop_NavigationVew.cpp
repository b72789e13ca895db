/*
 * Lays out a row of equally wide buttons and tracks which one is selected. make() constructs the
 * bar and has setupUI create the buttons and the line; a tap then goes through selectTab, which
 * updates currentIndex, restyles the buttons and reports to the owner's block. Styling and layout
 * both walk btnArray, where a button's position is its tab index.
 */
#include "QV_MyOrderTop_NavigationVew.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"

#include <utility>

std::shared_ptr<QV_MyOrderTop_NavigationVew> QV_MyOrderTop_NavigationVew::make(platform::Rect frame,
                                                                           std::vector<std::string> titles) {
    auto bar = std::make_shared<QV_MyOrderTop_NavigationVew>(frame, std::move(titles));
    // The constructor only stores the titles. setupUI has to run before the first layout, since
    // layoutTabs uses line_ without a null check.
    bar->setupUI();
    return bar;
}

QV_MyOrderTop_NavigationVew::QV_MyOrderTop_NavigationVew(platform::Rect frame, std::vector<std::string> titles)
    : View(frame), listArray(std::move(titles)) {}

void QV_MyOrderTop_NavigationVew::setupUI() {
    setBackgroundColor(platform::Color::whiteColor());
    for (size_t i = 0; i < listArray.size(); ++i) {
        auto button = std::make_shared<platform::Button>(platform::Rect());
        button->setTitle(listArray[i]);
        // A title longer than its part of the width takes a second line.
        button->titleLabel()->setNumberOfLines(2);
        button->titleLabel()->setLineBreakMode(platform::LineBreakMode::WordWrap);
        button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
        button->setTag(static_cast<int>(i));
        const int index = static_cast<int>(i);
        button->addTarget(platform::ControlEvent::TouchUpInside,
                          [this, index](platform::Control&) { selectTab(index); });
        addSubview(button);
        btnArray.push_back(button);
    }
    line_ = std::make_shared<platform::View>(platform::Rect());
    line_->setBackgroundColor(kLineColor);
    addSubview(line_);
    // currentIndex is still 0 here, so the first tab starts out selected. The block is not called
    // for it; the owner loads that tab itself.
    restyle();
    layoutTabs();
}

QV_MyOrderTop_NavigationVew::~QV_MyOrderTop_NavigationVew() = default;

void QV_MyOrderTop_NavigationVew::selectTab(int index) {
    if (index < 0 || static_cast<size_t>(index) >= btnArray.size()) return;
    // Set before the block runs, so an owner that reads currentIndex there sees the new tab. An
    // index outside btnArray has already returned and changes nothing.
    currentIndex = index;
    restyle();
    if (SelectedOrderTypeBlock) SelectedOrderTypeBlock(index);
}

void QV_MyOrderTop_NavigationVew::restyle() {
    for (size_t i = 0; i < btnArray.size(); ++i) {
        const bool selected = static_cast<int>(i) == currentIndex;
        auto& button = *btnArray[i];
        button.setTitleColor(selected ? kSelectedColor : kNormalColor);
        button.titleLabel()->setFont(platform::Font::named(selected ? "PingFangSC-Medium" : "PingFangSC-Regular",
                                                           kFontSize));
    }
}

void QV_MyOrderTop_NavigationVew::layoutSubviews() {
    View::layoutSubviews();
    layoutTabs();
}

// A bar 375 wide with 5 tabs gives each 75, so tab 2 starts at 150; at a height of 44.5 the
// buttons are 44 high, below the 0.5 line. With no titles the width is set to 0 instead of
// dividing by zero.
void QV_MyOrderTop_NavigationVew::layoutTabs() {
    const auto b = bounds();
    const double width = btnArray.empty() ? 0 : b.width() / static_cast<double>(btnArray.size());
    for (size_t i = 0; i < btnArray.size(); ++i)
        btnArray[i]->setFrame(platform::Rect(width * static_cast<double>(i), kLineHeight, width,
                                             b.height() - kLineHeight));
    line_->setFrame(platform::Rect(0, 0, b.width(), kLineHeight));
}
