/*
 * Builds a small form laid over a dimmed cover, out of two instances of a reusable input row and a
 * submit button. Both classes are made in two steps: make() creates the object, then setupViews()
 * adds the subviews, which get their frames later in layoutSubviews(). Taps and buttons lead to
 * dismiss() or submit(), and submit() passes control to the owner's callback once both texts are
 * filled. Nothing is stored or sent here.
 */
#include "QV_AddBankCard_QVView.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "ZPHouseStyle.h"
#include "ZPServer.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kAddBankCardPadding = 20;
constexpr double kAddBankCardRowHeight = 44;
constexpr double kAddBankCardCloseSide = 30;

// The line starts with an empty frame; whoever lays out the parent has to find it again and size
// it.
std::shared_ptr<platform::View> addBankCardDivider(platform::View& parent) {
    auto line = std::make_shared<platform::View>(Rect());
    line->setBackgroundColor(platform::Color::white(0.9));
    parent.addSubview(line);
    return line;
}

// The action is moved into the recognizer's closure and lives as long as that does. Callers here
// capture a plain this: a shared_ptr to the pop-up would make a cycle through its own subview and
// keep it alive.
void addBankCardOnTap(platform::View& view, std::function<void()> action) {
    view.setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([action = std::move(action)](platform::GestureRecognizer&) { action(); });
    view.addGestureRecognizer(tap);
}

// The row is returned without a change handler; onInputTFEditChanged stays empty unless the owner
// sets it.
std::shared_ptr<QV_PopViewInput_QVView> addBankCardInput(platform::View& parent, const std::string& title,
                                                         const std::string& placeholder,
                                                         platform::KeyboardType keyboard) {
    auto row = QV_PopViewInput_QVView::make();
    row->titleLabel->setText(title);
    row->inputTF->setPlaceholder(placeholder);
    row->inputTF->setKeyboardType(keyboard);
    parent.addSubview(row);
    return row;
}

} // namespace

// ---- the input row ------------------------------------------------------------------------------

std::shared_ptr<QV_PopViewInput_QVView> QV_PopViewInput_QVView::make() {
    auto row = std::make_shared<QV_PopViewInput_QVView>();
    row->setupViews();
    return row;
}

QV_PopViewInput_QVView::QV_PopViewInput_QVView() : View(Rect()) {}

void QV_PopViewInput_QVView::setupViews() {
    setCornerRadius(5);
    setBorderWidth(1);
    setBorderColor(platform::Color::white(0.85));
    titleLabel = std::make_shared<platform::Label>(Rect());
    titleLabel->setFont(platform::Font::systemFont(15));
    titleLabel->setTextColor(ZPHouseStyle::kTitleText);
    addSubview(titleLabel);
    inputTF = std::make_shared<platform::TextField>(Rect());
    inputTF->setFont(platform::Font::systemFont(15));
    inputTF->setBorderStyle(platform::TextBorderStyle::None);
    inputTF->setPlaceholderColor(kPlaceholderColor);
    // The callback is looked up at each change, so it can be set or replaced after make(). The
    // test is needed because calling an empty std::function throws.
    inputTF->delegate().didChange = [this](platform::TextField& field) {
        if (onInputTFEditChanged) onInputTFEditChanged(field);
    };
    addSubview(inputTF);
}

QV_PopViewInput_QVView::~QV_PopViewInput_QVView() = default;

void QV_PopViewInput_QVView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    titleLabel->setFrame(Rect(10, 0, kTitleWidth, b.height()));
    // Leaves 10 free at both ends. In a row 300 wide the title spans 10 to 90 and the field 90 to
    // 290, so it is 200 wide. The clamp keeps the width from going negative while the row has no
    // size yet.
    inputTF->setFrame(Rect(10 + kTitleWidth, 0, std::max(0.0, b.width() - 20 - kTitleWidth), b.height()));
}

// ---- the pop-up ---------------------------------------------------------------------------------

std::shared_ptr<QV_AddBankCard_QVView> QV_AddBankCard_QVView::make() {
    auto popup = std::make_shared<QV_AddBankCard_QVView>();
    popup->setupViews();
    return popup;
}

QV_AddBankCard_QVView::QV_AddBankCard_QVView() : View(Rect()) {}

void QV_AddBankCard_QVView::setupViews() {
    coverView = std::make_shared<platform::View>(Rect());
    coverView->setBackgroundColor(platform::Color::blackColor().withAlpha(0.5));
    // Cover and card are siblings, with the cover added first, so the card lies above the dimming
    // and does not inherit its transparency.
    addSubview(coverView);
    addBankCardOnTap(*coverView, [this] { dismiss(); });

    bgView = std::make_shared<platform::View>(Rect());
    bgView->setBackgroundColor(platform::Color::whiteColor());
    bgView->setCornerRadius(10);
    // The dividers run the full width of the card; clipping keeps children inside the rounded
    // corners.
    bgView->setClipsToBounds(true);
    addSubview(bgView);
    // The two input rows are created further down. The closure reads the members only when a tap
    // arrives, after setupViews() has filled them.
    addBankCardOnTap(*bgView, [this] {
        namePopView->inputTF->resignFirstResponder();
        cardNumPopView->inputTF->resignFirstResponder();
    });

    closeBtn = std::make_shared<platform::Button>(Rect());
    closeBtn->setImage(QV_SkinManage::imageNamed("QV_CloseBtn"));
    closeBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { dismiss(); });
    bgView->addSubview(closeBtn);

    titleLabel = std::make_shared<platform::Label>(Rect());
    titleLabel->setText(localized("ZPBank_AddCardTitle"));
    titleLabel->setFont(platform::Font::mediumSystemFont(17));
    titleLabel->setTextColor(ZPHouseStyle::kTitleText);
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    bgView->addSubview(titleLabel);
    // The dividers have no members of their own: layoutSubviews() finds them by the tags 1 and 2,
    // so these must stay unique within the card and match the numbers used there.
    addBankCardDivider(*bgView)->setTag(1);

    namePopView = addBankCardInput(*bgView, localized("ZPBank_AccountName"), localized("ZPBank_EnterAccountName"),
                                   platform::KeyboardType::Default);
    cardNumPopView = addBankCardInput(*bgView, localized("ZPBank_CardNumber"), localized("ZPBank_EnterCardNumber"),
                                      platform::KeyboardType::NumberPad);

    promptLabel = std::make_shared<platform::Label>(Rect());
    promptLabel->setText(localized("ZPBank_CardNumberPrompt"));
    promptLabel->setFont(platform::Font::systemFont(12));
    promptLabel->setTextColor(platform::Color::grayColor());
    // Zero lifts the line limit, so the prompt can wrap within the height that layoutSubviews()
    // gives it.
    promptLabel->setNumberOfLines(0);
    bgView->addSubview(promptLabel);
    addBankCardDivider(*bgView)->setTag(2);

    submitBtn = std::make_shared<platform::Button>(Rect());
    submitBtn->setTitle(localized("ZPBank_Submit"));
    submitBtn->setTitleColor(platform::Color::whiteColor());
    submitBtn->setBackgroundColor(kSubmitColor);
    submitBtn->setCornerRadius(5);
    submitBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { submit(); });
    bgView->addSubview(submitBtn);
}

QV_AddBankCard_QVView::~QV_AddBankCard_QVView() = default;

// If the superview held the last shared_ptr, this ends the pop-up's life, so code that calls it
// must not touch the object afterwards unless it holds its own reference.
void QV_AddBankCard_QVView::dismiss() { removeFromSuperview(); }

void QV_AddBankCard_QVView::submit() {
    // The keyboard goes away first, whatever the checks below decide.
    namePopView->inputTF->resignFirstResponder();
    cardNumPopView->inputTF->resignFirstResponder();
    if (namePopView->inputTF->text().empty()) {
        ZPServer::sharedServer().showMsg(localized("ZPBank_EnterAccountName"));
        return;
    }
    if (cardNumPopView->inputTF->text().empty()) {
        ZPServer::sharedServer().showMsg(localized("ZPBank_EnterCardNumber"));
        return;
    }
    // The owner gets the pop-up itself, so it can read both fields and call dismiss() when it is
    // done. With no callback set, a filled form does nothing.
    if (onClickSubmitBtn) onClickSubmitBtn(*this);
}

void QV_AddBankCard_QVView::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    coverView->setFrame(b);
    const double width = std::max(0.0, b.width() - 2 * kCardInset);
    // For bounds of 375 by 667 the card is 315 wide and starts at x 30, y 168.5. If the view is
    // lower than kCardHeight, y turns negative and the card sticks out equally at top and bottom.
    bgView->setFrame(Rect(kCardInset, (b.height() - kCardHeight) / 2, width, kCardHeight));
    const double inner = std::max(0.0, width - 2 * kAddBankCardPadding);
    closeBtn->setFrame(Rect(10, 10, kAddBankCardCloseSide, kAddBankCardCloseSide));
    // The title leaves 40 free on both sides, though only the left has a button, so its text is
    // centred on the card: at width 315 it spans 40 to 275.
    titleLabel->setFrame(Rect(kAddBankCardCloseSide + 10, 10, std::max(0.0, width - 2 * (kAddBankCardCloseSide + 10)),
                              kAddBankCardCloseSide));
    if (auto line = bgView->viewWithTag(1)) line->setFrame(Rect(0, 50, width, 1));
    // The vertical positions are absolute, not derived from each other: the rows end at 110 and
    // 166, the prompt at 212, the button at 294 of 330. Changing kAddBankCardRowHeight means
    // working out the later offsets again.
    namePopView->setFrame(Rect(kAddBankCardPadding, 66, inner, kAddBankCardRowHeight));
    cardNumPopView->setFrame(Rect(kAddBankCardPadding, 122, inner, kAddBankCardRowHeight));
    promptLabel->setFrame(Rect(kAddBankCardPadding, 176, inner, 36));
    if (auto line = bgView->viewWithTag(2)) line->setFrame(Rect(0, 224, width, 1));
    submitBtn->setFrame(Rect(kAddBankCardPadding, 250, inner, kAddBankCardRowHeight));
}
