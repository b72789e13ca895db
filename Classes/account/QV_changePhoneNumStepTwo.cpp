// The second step of a phone change: its layout, and the requests it can
// make.

#include "QV_changePhoneNumStepTwo.h"

#include "Button.h"
#include "QV_CountryCodeViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPSmsCodeSupport.h"

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

// Used for the card borders and for the divider inside the phone card, so those lines keep one
// colour.
const Color kStepTwoCardBorder = Color::fromRgb(0xF5F7FA);    // 245, 247, 250
const Color kStepTwoButtonTitle = Color::fromRgb(0x8F9CBB);   // 143, 156, 187
const Color kStepTwoCodeBackground = Color::fromRgb(0xEDEFF1); // 237, 239, 241
const Color kStepTwoCodeBorder = Color::fromRgb(0xDBE0E7);    // 219, 224, 231
const Color kStepTwoNextBackground = Color::fromRgb(0x0093FF); // 0, 147, 255
constexpr double kStepTwoRadius = 10;
// Both side buttons, one in each card, take this size. The fields beside them get their widths
// from it through sideX in viewDidLoad().
constexpr double kStepTwoSideButtonWidth = 100;
constexpr double kStepTwoSideButtonHeight = 35;

// The frame is in the coordinates of the view the card is added to. Clipping keeps the square
// corners of subviews inside the rounded outline.
std::shared_ptr<platform::View> stepTwoCard(const Rect& frame) {
    auto card = std::make_shared<platform::View>(frame);
    card->setBackgroundColor(Color::whiteColor());
    card->setCornerRadius(kStepTwoRadius);
    card->setBorderWidth(1);
    card->setBorderColor(kStepTwoCardBorder);
    card->setClipsToBounds(true);
    return card;
}

} // namespace

QV_changePhoneNumStepTwo::QV_changePhoneNumStepTwo() = default;

void QV_changePhoneNumStepTwo::init() {
    setTitle(naviTitle);
    qv_isGotoBack = true;
}

std::shared_ptr<platform::TextField> QV_changePhoneNumStepTwo::makeField(const Rect& frame,
                                                                       const std::string& placeholder) {
    auto field = std::make_shared<platform::TextField>(frame);
    field->setFont(Font::systemFont(15));
    field->setPlaceholder(placeholder);
    field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    // The return key gives up first responder, which puts the keyboard away. The handler works on
    // the field it is passed and captures nothing, so it keeps neither the field nor the screen
    // alive.
    field->delegate().shouldReturn = [](platform::TextField& f) {
        f.resignFirstResponder();
        return true;
    };
    return field;
}

// Lays the screen out from top to bottom with fixed frames worked out once. Order matters:
// codeCard is placed from phoneCard's frame and nextButton from codeCard's, so a change in the
// height of one block moves those below it.
void QV_changePhoneNumStepTwo::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    // The buttons are members of this screen and hold their handlers, so a strong capture would
    // make a cycle and the screen would never be freed. shared_from_this() also needs the screen
    // to be owned by a shared_ptr already.
    std::weak_ptr<QV_changePhoneNumStepTwo> weak = std::static_pointer_cast<QV_changePhoneNumStepTwo>(shared_from_this());

    // A touch outside the fields ends editing.
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The touch still reaches the view under it. Otherwise a recognised tap would cancel the touch
    // and the buttons in the body would miss their TouchUpInside.
    tap->cancelsTouchesInView = false;
    tap->addTarget([](platform::GestureRecognizer&) { endEditingInKeyWindow(); });
    qv_tableBody->addGestureRecognizer(tap);

    const double width = qv_tableBody->bounds().width();
    const double cardWidth = width - 2 * kCardInset;
    // 100 points below the screen's top with a tall status bar, else 76.
    const double top = platform::Screen::statusBarHeight() > 20 ? 100 : 76;
    // top counts from the top of the screen, the card's y from the top of the body, hence the
    // subtraction. With a 44-point status bar and an 88-point header, 100 - 88 gives 12; a header
    // taller than top gives 0, not a negative y.
    const double cardY = std::max(0.0, top - qv_heightHeader);

    // Two 50-point rows and a 1-point divider make 101: the first row covers 0 to 50, the divider
    // 50 to 51, the second row 51 to 101.
    phoneCard = stepTwoCard(Rect(kCardInset, cardY, cardWidth, 2 * kRowHeight + 1));
    qv_tableBody->addSubview(phoneCard);
    areaCodeBtn = std::make_shared<platform::Button>(Rect(0, 0, 60, kRowHeight));
    // The title is also where the chosen calling code is kept: didSelectTelArea() rewrites it and
    // getPhoneCode() reads it back, so it must hold nothing but the code.
    areaCodeBtn->setTitle("+86");
    areaCodeBtn->titleLabel()->setFont(Font::systemFont(16));
    areaCodeBtn->setTitleColor(Color::white(0.2));
    areaCodeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->areaCodeBtnClick();
    });
    phoneCard->addSubview(areaCodeBtn);
    phoneField = makeField(Rect(70, 0, cardWidth - 80, kRowHeight), localized("ZPBinding_NewPhonePlaceholder"));
    phoneCard->addSubview(phoneField);
    auto line = std::make_shared<platform::View>(Rect(0, kRowHeight, cardWidth, 1));
    line->setBackgroundColor(kStepTwoCardBorder);
    phoneCard->addSubview(line);
    // Left edge of the side buttons, 10 points in from the card's right edge. In a body 375 wide
    // the card is 353 and sideX 243; the field beside it starts at 16, is 217 wide and ends at
    // 233, 10 points short of the button.
    const double sideX = cardWidth - kStepTwoSideButtonWidth - 10;
    imageCodeField = makeField(Rect(16, kRowHeight + 1, sideX - 26, kRowHeight),
                               localized("ZPBinding_ImageCodePlaceholder"));
    phoneCard->addSubview(imageCodeField);
    // Centred in the second row: 51 + (50 - 35) / 2 puts the button's top at 58.5.
    imageCodeButton = std::make_shared<platform::Button>(
        Rect(sideX, kRowHeight + 1 + (kRowHeight - kStepTwoSideButtonHeight) / 2, kStepTwoSideButtonWidth,
             kStepTwoSideButtonHeight));
    imageCodeButton->setTitle(localized("ZPBinding_ImageCodeButton"));
    imageCodeButton->titleLabel()->setFont(Font::systemFont(15));
    imageCodeButton->setTitleColor(kStepTwoButtonTitle);
    imageCodeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->getImageCode();
    });
    phoneCard->addSubview(imageCodeButton);

    codeCard = stepTwoCard(Rect(kCardInset, phoneCard->frame().maxY() + 12, cardWidth, kRowHeight));
    qv_tableBody->addSubview(codeCard);
    // sideX fits here too because both cards have the same width, so the two input columns line
    // up.
    smsCodeField = makeField(Rect(16, 0, sideX - 26, kRowHeight), localized("ZPBinding_SmsCodeShortPlaceholder"));
    codeCard->addSubview(smsCodeField);
    // The code button asks for nothing yet (see the class comment).
    smsCodeButton = std::make_shared<platform::Button>(Rect(
        sideX, (kRowHeight - kStepTwoSideButtonHeight) / 2, kStepTwoSideButtonWidth, kStepTwoSideButtonHeight));
    smsCodeButton->setTitle(localized("GET_VERIFICATION_CODE"));
    smsCodeButton->titleLabel()->setFont(Font::systemFont(15));
    smsCodeButton->setTitleColor(kStepTwoButtonTitle);
    smsCodeButton->setBackgroundColor(kStepTwoCodeBackground);
    smsCodeButton->setBorderWidth(0.5);
    smsCodeButton->setBorderColor(kStepTwoCodeBorder);
    smsCodeButton->setCornerRadius(kStepTwoRadius);
    smsCodeButton->setContentEdgeInsets({0, 16, 0, 0});
    codeCard->addSubview(smsCodeButton);

    nextButton = std::make_shared<platform::Button>(Rect(kCardInset, codeCard->frame().maxY() + 30, cardWidth, 44));
    nextButton->setTitle(localized("ZPBinding_ChangeBinding"));
    nextButton->setTitleColor(Color::whiteColor());
    nextButton->titleLabel()->setFont(Font::systemFont(16));
    nextButton->setBackgroundColor(kStepTwoNextBackground);
    nextButton->setCornerRadius(kStepTwoRadius);
    nextButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->nextBtnClick();
    });
    qv_tableBody->addSubview(nextButton);
}

// Editing ends before the push, so the keyboard does not stay up over the picker. The picker gets
// this screen and a pointer to didSelectTelArea(), through which the chosen code comes back to the
// button's title.
void QV_changePhoneNumStepTwo::areaCodeBtnClick() {
    endEditingInKeyWindow();
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    picker->qv_telAreaDelegate = std::static_pointer_cast<QV_changePhoneNumStepTwo>(shared_from_this());
    picker->qv_didSelect = &QV_changePhoneNumStepTwo::didSelectTelArea;
    ZPNavigation::push(picker);
}

// The code passes through callingCodeDigits() before the plus sign is put in front, and
// getPhoneCode() passes the title through the same helper before sending it.
void QV_changePhoneNumStepTwo::didSelectTelArea(const std::string& areaCode) {
    if (areaCodeBtn) areaCodeBtn->setTitle("+" + zpsms::callingCodeDigits(areaCode));
}

std::optional<std::string> QV_changePhoneNumStepTwo::getImageCode() {
    // The field exists only once viewDidLoad() has run; before that there is no number to ask for.
    if (!phoneField) return std::nullopt;
    const auto& areaCode = QV_ZPUserObject::sharedUserInstance()->profile().areaCode;
    // A user record without a calling code falls back to 86, the same code the button starts with.
    const std::string digits =
        ZPIsMissing(areaCode) ? std::string("86") : zpsms::callingCodeDigits(ZPTextOrEmpty(&areaCode));
    return ZPServer::sharedServer().accounts().getImgCode(phoneField->text(), digits);
}

void QV_changePhoneNumStepTwo::getPhoneCode() {
    // One check covers all three views read below, since viewDidLoad() makes the calling-code
    // button and the image-code field in the same run as phoneField.
    if (!phoneField) return;
    ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(phoneField->text(),
                                                   zpsms::callingCodeDigits(areaCodeBtn->title()), false,
                                                   imageCodeField->text(),
                                                   reply().onStart([this] { startWaiting(); }).onOk([this] { stopWaiting(); }));
}

void QV_changePhoneNumStepTwo::nextBtnClick() {}
