/*
 * Shows a small prompt for one line of text and hands the entry to its owner. init() fills in what
 * is unset, stacks the title, field, rules and words from the top down, and gives the field to the
 * dimmed layer so that the keyboard comes up with the window. The return key and the confirming
 * word both lead to onEnter(), which stores the text, sends didTouch and closes through
 * onCancel(). Between init() and onCancel() the dialog holds a reference to itself in pSelf.
 */
#include "QV_ZPInput_QVVC.h"

#include "AppDelegateHooks.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TextField.h"
#include "TextLayout.h"
#include "ZPLabel.h"

namespace {

// The dimmed layer: a touch on it (outside the field) hides the keyboard,
// and the field takes the keyboard once the layer is in a window.
class QV_ZPInputLayer : public platform::View {
public:
    explicit QV_ZPInputLayer(platform::Rect frame) : View(frame) {}
    std::string className() const override { return "QV_ZPInputLayer"; }

    std::weak_ptr<platform::TextField> field;

    void didMoveToWindow() override {
        // Once the layer is out of a window, window() is null and the field must not ask for the
        // keyboard again.
        if (auto f = field.lock(); f && window()) f->becomeFirstResponder();
    }
    void touchesBegan(const std::vector<platform::Touch>&) override {
        if (auto f = field.lock()) f->resignFirstResponder();
    }
};

platform::Color ruleColor() { return platform::Color::white(0.8); }
platform::Color wordColor() { return platform::Color::rgba(0, 0, 1); }

} // namespace

QV_ZPInput_QVVC::QV_ZPInput_QVVC() = default;

QV_ZPInput_QVVC::~QV_ZPInput_QVVC() = default;

// init() casts view() to this layer class without a check, so the root view has to stay a
// QV_ZPInputLayer.
void QV_ZPInput_QVVC::loadView() { setView(std::make_shared<QV_ZPInputLayer>(platform::Screen::bounds())); }

void QV_ZPInput_QVVC::init() {
    auto self = std::static_pointer_cast<QV_ZPInput_QVVC>(shared_from_this());
    pSelf = self;
    // An empty string set by the owner counts as set and is kept; the defaults replace unset
    // values alone.
    if (!inputTitle) inputTitle = localized(kTitleKey);
    if (!inputHint) inputHint = localized(kHintKey);
    if (!inputBtn) inputBtn = localized(kButtonKey);
    if (!titleFont) titleFont = platform::Font::boldSystemFont(15);
    if (!titleColor) titleColor = platform::Color::blackColor();

    std::shared_ptr<platform::View> layer = view();
    layer->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.5));
    const double screenWidth = platform::Screen::width();
    box = std::make_shared<platform::View>(
        platform::Rect((screenWidth - kBoxWidth) / 2, layer->bounds().height() / 2 - kBoxRaise, kBoxWidth, kBoxHeight));
    box->setBackgroundColor(platform::Color::whiteColor());
    box->setCornerRadius(3);
    box->setClipsToBounds(true);
    layer->addSubview(box);

    // This frame is provisional: the final height is known after the text has been measured at
    // kTextWidth.
    titleLabel = std::make_shared<ZPLabel>(platform::Rect(0, 0, kBoxWidth, 40));
    titleLabel->setFont(*titleFont);
    titleLabel->setTextColor(*titleColor);
    titleLabel->setNumberOfLines(0);
    titleLabel->setText(*inputTitle);
    const double titleHeight = platform::TextLayout::measure(*inputTitle, *titleFont, kTextWidth).height;
    // A title measuring 18 points is centred; one measuring 36 is left-aligned.
    titleLabel->setTextAlignment(titleHeight < kOneLineHeight ? platform::TextAlignment::Center
                                                              : platform::TextAlignment::Left);
    titleLabel->setFrame(platform::Rect(10, 10, kTextWidth, titleHeight));
    box->addSubview(titleLabel);

    // Everything below hangs on titleHeight. At 18 points the field runs from y 38 to 63, the rule
    // is at 73 and the words end at 107; at 36 points all of these move down by 18.
    value = std::make_shared<platform::TextField>(platform::Rect(10, 10 + titleHeight + 10, kTextWidth, 25));
    value->setEnablesReturnKeyAutomatically(true);
    value->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    value->setReturnKeyType(platform::ReturnKeyType::Done);
    value->setTextAlignment(platform::TextAlignment::Left);
    value->setText(inputText);
    value->setPlaceholder(*inputHint);
    value->setFont(platform::Font::systemFont(14));
    value->setBorderWidth(0);
    value->setCornerRadius(0);
    value->setClipsToBounds(true);
    // The dialog owns the field and the field owns this callback, so a strong capture would be a
    // second cycle that resetting pSelf does not break.
    std::weak_ptr<QV_ZPInput_QVVC> weak = self;
    value->delegate().shouldReturn = [weak](platform::TextField&) {
        if (auto dialog = weak.lock()) dialog->onEnter();
        return true;
    };
    box->addSubview(value);
    // The layer needs the field before it enters a window, or didMoveToWindow() finds nothing to
    // focus.
    static_cast<QV_ZPInputLayer&>(*layer).field = value;

    const double ruleY = value->frame().maxY() + 10;
    auto rule = std::make_shared<platform::View>(platform::Rect(0, ruleY, kBoxWidth, 0.5));
    rule->setBackgroundColor(ruleColor());
    box->addSubview(rule);
    auto divider = std::make_shared<platform::View>(platform::Rect(kBoxWidth / 2, ruleY + 0.5, 0.5, kWordHeight));
    divider->setBackgroundColor(ruleColor());
    box->addSubview(divider);

    // Makes one half-width tappable word: Cancel starts at x 0, the confirming word at x 110.
    auto word = [&](const std::string& text, double x, void (QV_ZPInput_QVVC::*action)()) {
        auto label = std::make_shared<ZPLabel>(platform::Rect(x, ruleY, kBoxWidth / 2, kWordHeight));
        label->setText(text);
        label->setTextColor(wordColor());
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setDidTouch({self, action});
        box->addSubview(label);
        return label;
    };
    cancelWord = word(localized(kCancelKey), 0, &QV_ZPInput_QVVC::onCancel);
    confirmWord = word(*inputBtn, kBoxWidth / 2, &QV_ZPInput_QVVC::onEnter);

    // kBoxHeight was a first guess; the box now ends where the words end, for example at 107
    // instead of 110.
    platform::Rect frame = box->frame();
    frame.size.height = confirmWord->frame().maxY();
    box->setFrame(frame);
    // If the layer was already in a window, didMoveToWindow() ran before the field existed, so the
    // focus is taken here.
    if (layer->window()) value->becomeFirstResponder();
}

void QV_ZPInput_QVVC::onEnter() {
    // Spaces are not trimmed, so an entry of blanks counts as text.
    if (!value || value->text().empty()) {
        AppDelegateHooks::shared().showAlert(localized(kEmptyKey));
        return;
    }
    // Stored before didTouch is sent, because the owner's method reads it from the dialog it is
    // given. Without an answering receiver the dialog still closes.
    inputText = value->text();
    auto self = std::static_pointer_cast<QV_ZPInput_QVVC>(shared_from_this());
    if (didTouch.answers()) didTouch.performOnMainThread(self);
    onCancel();
}

void QV_ZPInput_QVVC::onCancel() {
    // pSelf may be the last reference, and resetting it would destroy the dialog inside its own
    // method; keep puts that off until the return.
    auto keep = shared_from_this();
    if (value) value->resignFirstResponder();
    // Asking isViewLoaded() first avoids building a view just to remove it.
    if (isViewLoaded()) view()->removeFromSuperview();
    pSelf.reset();
}
