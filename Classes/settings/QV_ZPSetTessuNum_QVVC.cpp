/*
 * Lets the signed-in user type an account number and writes it into the local records only after
 * the server's ok. viewDidLoad() stacks the views at fixed heights, and viewDidAppear() gives the
 * field the focus. Each edit passes a character filter, and the confirm button leads to
 * onConfirm(), which sends the text on a temporary record. The ok reply leads to accountTaken(),
 * which updates `user` and `myself` and then turns to the delegate.
 */
#include "QV_ZPSetTessuNum_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPServer+Account.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

#include <algorithm>

QV_ZPSetTessuNum_QVVC::QV_ZPSetTessuNum_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPSetTessuNum_QVVC::~QV_ZPSetTessuNum_QVVC() = default;

void QV_ZPSetTessuNum_QVVC::init() {
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    // "设置" and "账号" as one text: other languages do not join the two.
    setTitle(localized("AccountNumber_Title"));
}

void QV_ZPSetTessuNum_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    auto& body = *qv_tableBody;
    body.setBackgroundColor(bodyColor());
    body.setScrollEnabled(true);
    const double width = platform::Screen::width();
    auto& server = ZPServer::sharedServer();
    const auto& me = server.myself;
    // `myself` can be null; the screen is then still built, with an empty id and name.
    const std::string myId = me ? me->userId : std::string();
    const std::string myName = me ? me->userNickname : std::string();

    avatar = std::make_shared<platform::ImageView>(platform::Rect(20, 20, kAvatarSide, kAvatarSide));
    // Half the side as radius, 50 of 100, makes the square a circle, and clipping cuts the picture
    // to it.
    avatar->setCornerRadius(kAvatarSide / 2);
    avatar->setClipsToBounds(true);
    body.addSubview(avatar);
    server.avatars().QV_getHeadImageLargeWithUserId(myId, myName, avatar);

    nameLabel = std::make_shared<platform::Label>(platform::Rect(20 + kAvatarSide + 20, 20, 200, kAvatarSide));
    nameLabel->setFont(platform::Font::systemFont(18));
    nameLabel->setText(myName);
    body.addSubview(nameLabel);

    // The layout runs downwards from here: the field spans 170 to 220, the line ends at 222, the
    // hint at 282, and the button starts at 302. A changed height constant moves everything below
    // it.
    const double fieldTop = 20 + kAvatarSide + 50;
    textField = std::make_shared<platform::TextField>(platform::Rect(20, fieldTop, width - 40, kFieldHeight));
    textField->setKeyboardType(platform::KeyboardType::AsciiCapable);
    // The keyboard type alone is not enough: an ASCII keyboard still offers punctuation and
    // spaces, and text can be pasted.
    textField->delegate().shouldChangeCharactersInRange = [](platform::TextField&, platform::TextRange,
                                                             const std::string& replacement) {
        return textFieldShouldChangeCharacters(replacement);
    };
    body.addSubview(textField);

    auto line = std::make_shared<platform::View>(platform::Rect(20, fieldTop + kFieldHeight, width - 40, 2));
    line->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    body.addSubview(line);

    const double hintTop = fieldTop + kFieldHeight + 2;
    hintLabel = std::make_shared<platform::Label>(platform::Rect(20, hintTop, width - 40, kHintHeight));
    hintLabel->setFont(platform::Font::systemFont(15));
    hintLabel->setTextColor(platform::Color::lightGrayColor());
    hintLabel->setText(localized("ZP_CommunicationOnlySetOne"));
    hintLabel->setNumberOfLines(0);
    body.addSubview(hintLabel);

    // The views hold the button and the recognizer, which hold these callbacks. A strong pointer
    // to the screen in them would keep it alive after it closes.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirmButton = UIFactory::QV_create_QVCommonButton(localized("ZP_Confirm"), [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPSetTessuNum_QVVC>(weak.lock())) self->onConfirm();
    });
    confirmButton->setFrame(platform::Rect(10, hintTop + kHintHeight + 20, width - 20, 50));
    confirmButton->setCornerRadius(5);
    confirmButton->setClipsToBounds(true);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*confirmButton, kConfirmInterval);
    body.addSubview(confirmButton);

    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The recognizer covers the whole body, including the button and the field. Without this, a
    // recognised tap would cancel the touch they are handling.
    tap->cancelsTouchesInView = false;
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<QV_ZPSetTessuNum_QVVC>(weak.lock())) self->tapAction();
    });
    body.addGestureRecognizer(tap);
}

void QV_ZPSetTessuNum_QVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // The keyboard is up as soon as the screen shows.
    if (textField && !textField->isFirstResponder()) textField->becomeFirstResponder();
}

// Only the inserted piece is judged, byte by byte, and it goes in whole or not at all: "a1"
// passes, "a_1" is refused. A deletion arrives as an empty text and passes, since all_of is true
// for an empty range. Letters outside ASCII fail because their UTF-8 bytes lie outside the three
// ranges.
bool QV_ZPSetTessuNum_QVVC::textFieldShouldChangeCharacters(const std::string& replacement) {
    return std::all_of(replacement.begin(), replacement.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

void QV_ZPSetTessuNum_QVVC::tapAction() { endEditingInKeyWindow(); }

void QV_ZPSetTessuNum_QVVC::onConfirm() {
    const std::string account = textField ? textField->text() : std::string();
    // The records take the number only once the server has: the request
    // carries it on a record of its own.
    QV_ZPUserObject asked;
    asked.profile().account = account;
    // `account` is captured by value, so the number stored later is the one that was sent, even if
    // the field is edited while the request runs.
    ZPServer::sharedServer().accounts().QV_updateQuvoNum(
        asked, reply().onStart([this] { startWaiting(); }).onOk([this, account] { accountTaken(account); }));
}

void QV_ZPSetTessuNum_QVVC::accountTaken(const std::string& account) {
    stopWaiting();
    auto& me = ZPServer::sharedServer().myself;
    // The count is kept as text, so it is read as a number, raised and turned back: "2" becomes
    // "3", and without `myself` it starts at "1". It is worked out once, before the loop, so that
    // both records get the same value and one object standing in both places is not counted twice.
    const std::string count = std::to_string(me ? ZPInteger(me->profile().setAccountCount) + 1 : 1);
    for (const auto& record : {user, me}) {
        // Either record may be null and is then skipped.
        if (!record) continue;
        record->profile().account = account;
        record->profile().setAccountCount = count;
    }
    // The locked pointer keeps the delegate alive through the call, which comes before the screen
    // closes because it is handed this screen.
    auto target = delegate.lock();
    if (!target) return;
    target->setTessuNum(*this, account);
    actionQuit();
}
