/*
 * Builds a confirmation sheet whose height follows its message and passes taps on its two buttons
 * to the owner's blocks. The two initialisers feed different heights and colours into build(),
 * which measures the message first, stretches the sheet if needed and only then places the card,
 * the panel and the buttons. The button handlers hold the sheet weakly and end in
 * cancelBtnAction() and okBtnAction(), which do nothing while their block is unset.
 */
#include "QV_CustomActionSheetView.h"

#include "Button.h"
#include "Label.h"
#include "QV_ContentModification_QVView.h"
#include "QV_ZPConstant.h"
#include "Screen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSheetMessageInset = 38;
constexpr double kSheetMessageTop = 25;
constexpr double kSheetButtonTop = 25;
constexpr double kSheetCancelLeft = 32;
constexpr double kSheetRuleHeight = 0.5;

std::shared_ptr<platform::Button> sheetButton(const platform::Rect& frame, const std::string& title,
                                              platform::Color titleColor, platform::Color fill, platform::Color border) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setBorderWidth(kSheetRuleHeight);
    button->setBorderColor(border);
    button->setBackgroundColor(fill);
    button->setCornerRadius(QV_CustomActionSheetView::kButtonCornerRadius);
    button->setTitle(title);
    button->setTitleColor(titleColor);
    button->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
    return button;
}

} // namespace

QV_CustomActionSheetView::QV_CustomActionSheetView(const platform::Rect& frame) : platform::View(frame) {
    setBackgroundColor(platform::Color::clearColor());
}

QV_CustomActionSheetView::~QV_CustomActionSheetView() = default;

std::shared_ptr<QV_CustomActionSheetView> QV_CustomActionSheetView::initWithFrameWithTitle(
    const platform::Rect& frame, const std::string& title) {
    auto sheet = std::make_shared<QV_CustomActionSheetView>(frame);
    // The message area ends at 25 + 61 = 86, above the panel at 108, and the panel covers the
    // card's last 12 points. The buttons end 69 below the panel's top, so the frame passed in has
    // to be at least 177 high to hold them; the other form needs 187.
    sheet->build(title, defaultOkColor(), QV_ContentModification_QVView::boxColor(), 120, 61, 108);
    return sheet;
}

std::shared_ptr<QV_CustomActionSheetView> QV_CustomActionSheetView::initWithFrameWithTitleSureBtnColor(
    const platform::Rect& frame, const std::string& title, platform::Color sureBtnColor) {
    auto sheet = std::make_shared<QV_CustomActionSheetView>(frame);
    sheet->build(title, sureBtnColor, sureBtnColor, 130, 81, 118);
    return sheet;
}

void QV_CustomActionSheetView::build(const std::string& title, platform::Color okColor, platform::Color okBorder,
                                     double cardHeight, double messageHeight, double panelTop) {
    const double s = platform::Screen::width();
    std::weak_ptr<QV_CustomActionSheetView> weak =
        std::static_pointer_cast<QV_CustomActionSheetView>(shared_from_this());

    message_ = std::make_shared<platform::Label>();
    message_->setTextColor(QV_ContentModification_QVView::titleColor());
    message_->setFont(platform::Font::named("PingFangSC-Medium", 18));
    message_->setNumberOfLines(0);
    message_->setLineBreakMode(platform::LineBreakMode::CharWrap);
    message_->setText(title);
    // A message longer than its area makes the sheet as much taller.
    const double messageWidth = s - 2 * kSheetMessageInset;
    // Rounded up so that a fraction of a point does not cut the last line. A measured height of
    // 84.2 against an area of 61 gives 85 - 61 = 24, and the card goes from 120 to 144 and the
    // panel's top from 108 to 132. A shorter message gives 0 and never shrinks the sheet.
    const double extra = std::max(0.0, std::ceil(message_->sizeThatFits({messageWidth, 0}).height) - messageHeight);
    if (extra > 0) {
        const platform::Rect f = frame();
        // The origin stays, so the sheet grows at its lower edge. An owner that places it by its
        // height has to read the frame after creation.
        setFrame(platform::Rect(f.x(), f.y(), f.width(), f.height() + extra));
        cardHeight += extra;
        messageHeight += extra;
        panelTop += extra;
    }
    // Read after the stretch, because the panel below fills whatever is left down to the sheet's
    // lower edge.
    const double sheetHeight = bounds().height();
    message_->setFrame(platform::Rect(kSheetMessageInset, kSheetMessageTop, messageWidth, messageHeight));

    card_ = std::make_shared<platform::View>(platform::Rect(0, 0, s, cardHeight));
    card_->setBackgroundColor(platform::Color::whiteColor());
    card_->setCornerRadius(kCornerRadius);
    addSubview(card_);
    card_->addSubview(message_);

    // Laid over the card's lower edge: only the card's upper corners show
    // rounded.
    panel_ = std::make_shared<platform::View>(platform::Rect(0, panelTop, s, sheetHeight - panelTop));
    panel_->setBackgroundColor(platform::Color::whiteColor());
    addSubview(panel_);
    auto rule = std::make_shared<platform::View>(platform::Rect(0, 0, s, kSheetRuleHeight));
    rule->setBackgroundColor(ruleColor());
    panel_->addSubview(rule);

    // 81 is two side margins of 32 and a gap of 17. A screen 375 wide gives buttons of 147: Cancel
    // spans 32 to 179 and OK 196 to 343, since its left edge is half the gap, 8.5, past the
    // middle.
    const double buttonWidth = (s - 81) / 2;
    cancel_ = sheetButton(platform::Rect(kSheetCancelLeft, kSheetButtonTop, buttonWidth, kButtonHeight), localized(kCancelTitle),
                          QV_ContentModification_QVView::titleColor(), platform::Color::whiteColor(),
                          QV_ContentModification_QVView::boxColor());
    cancel_->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto sheet = weak.lock()) sheet->cancelBtnAction();
    });
    panel_->addSubview(cancel_);
    ok_ = sheetButton(platform::Rect(s / 2 + 8.5, kSheetButtonTop, buttonWidth, kButtonHeight), localized(kOkTitle),
                      platform::Color::whiteColor(), okColor, okBorder);
    ok_->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto sheet = weak.lock()) sheet->okBtnAction();
    });
    panel_->addSubview(ok_);
}

void QV_CustomActionSheetView::cancelBtnAction() {
    if (!qv_cancelActionBlock) return;
    // The block may drop the last reference to the sheet.
    auto keepAlive = shared_from_this();
    // Running a copy lets the block reassign or clear the member without destroying the function
    // in progress; okBtnAction() does the same.
    auto block = qv_cancelActionBlock;
    block();
}

void QV_CustomActionSheetView::okBtnAction() {
    if (!qv_okActionBlock) return;
    auto keepAlive = shared_from_this();
    auto block = qv_okActionBlock;
    block();
}
