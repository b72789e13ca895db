/*
 * Lays out a form from top to bottom and passes what was typed to a weakly held delegate. init()
 * builds the views and wires their callbacks, so it must run before the form appears or its
 * handlers are used. The callbacks hold the form weakly, because the form owns the views that
 * store them. The button path reads both fields, calls the delegate and then quits.
 */
#include "QV_CreateLiveRoomNVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

using platform::Rect;

QV_CreateLiveRoomNVVC::QV_CreateLiveRoomNVVC() : TGBaseViewController(kScreenDefaults) {}

// Needs an object already owned by a shared_ptr, as shared_from_this() fails without one, so this
// work can't move into the constructor. qv_userId is read here once; setting it later does not
// change the avatar.
void QV_CreateLiveRoomNVVC::init() {
    setTitle(localized("ZPLiveVC_CreatLiveRoom"));
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(platform::Color::white(0.9));
    const double width = qv_tableBody->bounds().width();
    std::weak_ptr<QV_CreateLiveRoomNVVC> weak = std::static_pointer_cast<QV_CreateLiveRoomNVVC>(shared_from_this());

    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The touch still reaches the view under the finger, so a tap on the create button both closes
    // the keyboard and presses the button.
    tap->cancelsTouchesInView = false;
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->tapAction();
    });
    qv_tableBody->addGestureRecognizer(tap);

    headImgView = std::make_shared<platform::ImageView>(Rect((width - kAvatarSide) / 2, kAvatarTop, kAvatarSide, kAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImgView, 0);
    headImgView->setBorderColor(platform::Color::darkGrayColor());
    // The placeholder until the thumbnail has come.
    headImgView->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(qv_userId, "", headImgView);
    qv_tableBody->addSubview(headImgView);

    platform::TextFieldDelegate fieldDelegate;
    fieldDelegate.shouldReturn = [weak](platform::TextField& field) {
        auto self = weak.lock();
        return self ? self->textFieldShouldReturn(field) : true;
    };
    const auto makeField = [&](double y, const char* placeholderKey) {
        auto field = UIFactory::QV_create_QVTextFieldWith(Rect(kSideMargin, y, width - 2 * kSideMargin, kFieldHeight),
                                                          fieldDelegate, platform::ReturnKeyType::Next, false,
                                                          localized(placeholderKey), platform::Font::systemFont(13));
        qv_tableBody->addSubview(field);
        return field;
    };
    // Positions chain downwards from the avatar, which ends at 60 + 65 = 125: the name field
    // starts at 165 and ends at 209, the notice field runs from 229 to 273, and the button starts
    // at 313. Moving one view shifts those below it.
    titleField = makeField(headImgView->frame().maxY() + 40, "ZPLiveVC_InputRoomName");
    noticeField = makeField(titleField->frame().maxY() + 20, "ZPLiveVC_InputRoomNotice");

    createButton = UIFactory::QV_create_QVCommonButton(localized("ZPLiveVC_CreatLiveRoom"), [weak](platform::Control&) {
        if (auto self = weak.lock()) self->createButtonAction();
    });
    createButton->setFrame(Rect(kSideMargin, noticeField->frame().maxY() + 40, width - 2 * kSideMargin, kButtonHeight));
    createButton->setCornerRadius(kButtonCornerRadius);
    createButton->setClipsToBounds(true);
    qv_tableBody->addSubview(createButton);
}

void QV_CreateLiveRoomNVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // The field is null when init() has not run.
    if (titleField) titleField->becomeFirstResponder();
}

bool QV_CreateLiveRoomNVVC::textFieldShouldReturn(platform::TextField& field) {
    if (&field == titleField.get()) {
        noticeField->becomeFirstResponder();
    } else {
        field.resignFirstResponder();
    }
    return true;
}

void QV_CreateLiveRoomNVVC::tapAction() { endEditingInKeyWindow(); }

void QV_CreateLiveRoomNVVC::createButtonAction() {
    const std::string name = titleField->text();
    if (name.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPLiveVC_InputRoomName"));
        return;
    }
    // An empty notice is replaced by the name: "Music" with no notice is sent as "Music" and
    // "Music".
    const std::string notice = noticeField->text().empty() ? name : noticeField->text();
    auto target = delegate.lock();
    // Without a delegate nothing is sent and the form stays open with its texts.
    if (!target) return;
    target->createLiveRoomDelegate(name, notice);
    actionQuit();
}
