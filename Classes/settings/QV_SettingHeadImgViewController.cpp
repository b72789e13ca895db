#include "QV_SettingHeadImgViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImagePicker.h"
#include "ImageResize.h"
#include "ImageView.h"
#include "Log.h"
#include "OBSHanderTool.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

QV_SettingHeadImgViewController::QV_SettingHeadImgViewController() : TGBaseViewController(kScreenDefaults) {}

QV_SettingHeadImgViewController::~QV_SettingHeadImgViewController() = default;

void QV_SettingHeadImgViewController::init() {
    auto& factory = UIFactory::sharedUIFactory();
    setTitle(localized("ZPRegister_HeadImageTitle"));
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    const double inset = factory.globelEdgeInset;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto self = [weak]() -> QV_SettingHeadImgViewController* {
        auto strong = weak.lock();
        return strong ? static_cast<QV_SettingHeadImgViewController*>(strong.get()) : nullptr;
    };

    const double side = 120;
    preview = std::make_shared<platform::ImageView>(platform::Rect((width - side) / 2, 20, side, side));
    preview->setCornerRadius(side / 2);
    preview->setClipsToBounds(true);
    preview->setImage(defaultImage ? defaultImage : QV_SkinManage::imageNamed("avatar_normal"));
    qv_tableBody->addSubview(preview);

    // Four built-in avatars a row.
    const int columns = 4;
    const double gap = 16;
    const double cell = (width - 2 * inset - (columns - 1) * gap) / columns;
    const double gridTop = 20 + side + 24;
    for (int n = 1; n <= kBuiltInCount; ++n) {
        const int index = n - 1;
        auto button = std::make_shared<platform::Button>(platform::Rect(
            inset + (index % columns) * (cell + gap), gridTop + (index / columns) * (cell + gap), cell, cell));
        button->setImage(QV_SkinManage::imageNamed("headimage_" + std::to_string(n)));
        button->setCornerRadius(cell / 2);
        button->setClipsToBounds(true);
        button->setTag(kBuiltInTagBase + n);
        button->setBorderColor(platform::Color::fromRgb(0xEF3C34));
        button->addTarget(platform::ControlEvent::TouchUpInside, [self, n](platform::Control&) {
            if (auto* s = self()) s->selectBuiltIn(n);
        });
        qv_tableBody->addSubview(button);
        builtInButtons_.push_back(button);
    }
    const double gridBottom = gridTop + 4 * (cell + gap);

    albumButton = std::make_shared<platform::Button>(platform::Rect(inset, gridBottom + 4, width - 2 * inset, 44));
    albumButton->setBackgroundColor(platform::Color::whiteColor());
    albumButton->setBorderWidth(factory.cardBorderWithd);
    albumButton->setBorderColor(factory.cardBorderColor);
    albumButton->setCornerRadius(factory.cardCornerRadius);
    albumButton->setTitle(localized("ZPRegister_HeadImageAlbum"));
    albumButton->setTitleColor(platform::Color::fromRgb(0x3A404C));
    albumButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* s = self()) s->pickFromAlbum();
    });
    qv_tableBody->addSubview(albumButton);

    confirmButton = std::make_shared<platform::Button>(platform::Rect(inset, gridBottom + 60, width - 2 * inset, 44));
    confirmButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    confirmButton->setTitleColor(platform::Color::whiteColor());
    confirmButton->setCornerRadius(factory.cardCornerRadius);
    confirmButton->setTitle(localized("ZP_Confirm"));
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
        if (auto* s = self()) s->confirm();
    });
    qv_tableBody->addSubview(confirmButton);
    qv_tableBody->setContentSize(platform::Size(width, gridBottom + 124));
}

void QV_SettingHeadImgViewController::selectBuiltIn(int number) {
    if (number < 1 || number > kBuiltInCount) return;
    chosenImage = QV_SkinManage::imageNamed("headimage_" + std::to_string(number));
    if (preview) preview->setImage(chosenImage);
    for (const auto& button : builtInButtons_)
        button->setBorderWidth(button->tag() == kBuiltInTagBase + number ? 3 : 0);
}

void QV_SettingHeadImgViewController::pickFromAlbum() {
    platform::ImagePickerOptions options;
    options.allowsEditing = true;
    auto picker = platform::ImagePicker::make(options);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    picker->onPick = [weak](const platform::ImagePickerResult& result) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& self = static_cast<QV_SettingHeadImgViewController&>(*strong);
        const auto picked = result.editedImage ? result.editedImage : result.originalImage;
        if (!picked) return;
        self.chosenImage = ImageResize::imageFillSize(picked, platform::Size(kPhotoSide, kPhotoSide));
        if (self.preview) self.preview->setImage(self.chosenImage);
        for (const auto& button : self.builtInButtons_) button->setBorderWidth(0);
    };
    if (!picker->present()) ZPLOG_WARN("avatar chooser: no photo picker to show");
}

void QV_SettingHeadImgViewController::confirm() {
    if (!chosenImage) {
        UIFactory::showAlert(localized("SELECT_AVATARS"));
        return;
    }
    if (isNeedRegistFirst) {
        finish();
        return;
    }
    const std::string userId = user ? user->userId : std::string();
    startWaiting();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto done = [weak] {
        if (auto strong = weak.lock()) static_cast<QV_SettingHeadImgViewController&>(*strong).finish();
    };
    OBSHanderTool::QV_handleUploadOBSHeadImage(
        userId, chosenImage,
        reply().onOk([this] {
            if (user) ZPServer::sharedServer().avatars().QV_delHeadImageWithUserId(user->userId);
            finish();
        }),
        [done](int status) {
            if (status == 1) done();
        },
        [] {});
}

void QV_SettingHeadImgViewController::finish() {
    stopWaiting();
    const auto image = chosenImage;
    auto block = changeHeadImageBlock;
    actionQuit();
    if (block) block(image);
}
