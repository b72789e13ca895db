/*
 * Builds the avatar chooser as a table of three one-row sections and carries the choice to the
 * server or to the caller's block. loadImages() works out the sizes that the row heights and
 * gridView() read, so it runs before the table is loaded. Taps on the grid and incoming photos
 * both end in selectedImage, the one field that confirmButtonAction(), takePhoto() and upload()
 * work from. isNeedRegistFirst then decides between handing the picture straight to
 * changeHeadImageBlock and uploading it first. Handlers hold the page weakly where they outlive
 * the call that sets them on a button, sheet or timer.
 */
#include "QV_SettingHeadImgViewController.h"

#include "Button.h"
#include "Font.h"
#include "ImageResize.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TableViewCell.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPAvatarPhotoSource.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

namespace {

using HeadChooser = QV_SettingHeadImgViewController;

// Takes the key of a localized text, not the text itself.
void settingHeadToast(const std::string& key) { ZPServer::sharedServer().showMsg(localized(key)); }

// The white card of a row.
std::shared_ptr<platform::View> settingHeadCard(double width, double height) {
    auto& factory = UIFactory::sharedUIFactory();
    // The x of 10 goes with a width of the screen less 20, which leaves 10 points free on both
    // sides. Clipping matters because the confirm button fills its whole card and would otherwise
    // cover the round corners.
    auto card = std::make_shared<platform::View>(platform::Rect(10, 0, width, height));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(10);
    card->setClipsToBounds(true);
    card->setBorderColor(factory.cardBorderColor);
    card->setBorderWidth(factory.cardBorderWithd);
    return card;
}

} // namespace

QV_SettingHeadImgViewController::QV_SettingHeadImgViewController() : TGBaseViewController(kScreenDefaults) {}

QV_SettingHeadImgViewController::~QV_SettingHeadImgViewController() = default;

void QV_SettingHeadImgViewController::init() {
    // Call this before viewDidLoad(), which lays the table out from qv_heightHeader.
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("HeadImage_ChooseTitle"));
}

void QV_SettingHeadImgViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    // Must come before reloadData(): until it has run, headWidth and headCellTotalHeight are 0 and
    // the grid row would have no height.
    loadImages();
    const double width = platform::Screen::width();
    headTable = std::make_shared<platform::TableView>(
        platform::Rect(0, qv_heightHeader, width, platform::Screen::height() - 2 * qv_heightHeader),
        platform::TableViewStyle::Plain);
    headTable->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    headTable->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // shared_from_this() needs a page that is already owned by a shared_ptr, so this setup can't
    // move into the constructor.
    auto self = std::static_pointer_cast<HeadChooser>(shared_from_this());
    headTable->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    headTable->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    view()->addSubview(headTable);
    headTable->reloadData();
}

void QV_SettingHeadImgViewController::loadImages() {
    imageArray.clear();
    // Names count from 1 but positions from 0: the button with tag 0 shows "headimage_1", the one
    // with tag 15 "headimage_16".
    for (int n = 1; n <= kBuiltInCount; ++n) imageArray.push_back("headimage_" + std::to_string(n));
    // What is left of the card after its two borders and three gaps, shared by four columns. On a
    // screen 375 wide: (375 - 20 - 40 - 75) / 4 = 60.
    headWidth = (platform::Screen::width() - 20 - 2 * borderSpace - 3 * horizontalSpace) / 4;
    // Four rows of pictures, three gaps and 20 points above and below. With pictures of 60 that is
    // 40 + 240 + 60 = 340. The 4 stands for the rows, so it has to follow kBuiltInCount /
    // kColumns.
    headCellTotalHeight = 40 + 4 * headWidth + 3 * verticalSpace;
}

// ---- the table --------------------------------------------------------------------------------

double QV_SettingHeadImgViewController::heightForRow(platform::TableView&, const platform::IndexPath& path) {
    if (path.section == 0) return kAlbumRowHeight;
    if (path.section == 1) return headCellTotalHeight;
    return kConfirmRowHeight;
}

std::shared_ptr<platform::View> QV_SettingHeadImgViewController::viewForHeader(platform::TableView& table,
                                                                               int section) {
    // An empty strip in the page colour, which makes the gap between two cards.
    auto header = std::make_shared<platform::View>(
        platform::Rect(0, 0, table.bounds().width(), heightForHeader(table, section)));
    header->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    return header;
}

std::shared_ptr<platform::TableViewCell> QV_SettingHeadImgViewController::cellForRow(platform::TableView& table,
                                                                                     const platform::IndexPath& path) {
    // A new cell is made on each call, so asking for the grid row again builds all its buttons
    // again, and asking for the confirm row replaces confirmBtn.
    auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const double width = platform::Screen::width() - 20;
    auto card = settingHeadCard(width, heightForRow(table, path));
    if (path.section == 0) {
        // The label stops where the arrow starts: on a card 355 wide it runs from 20 to 323, and
        // the arrow sits at 323. The arrow's y of 22 centres its 12 points in the 56 of the row.
        auto label = std::make_shared<platform::Label>(platform::Rect(20, 0, width - 52, kAlbumRowHeight));
        label->setText(localized("ZPRegister_HeadImageAlbum"));
        label->setFont(platform::Font::named("PingFangSC-Medium", 15));
        label->setTextColor(albumTitleColor());
        card->addSubview(label);
        auto arrow = std::make_shared<platform::ImageView>(platform::Rect(width - 32, 22, 12, 12));
        arrow->setImage(QV_SkinManage::imageNamed("icon_right_arrow"));
        card->addSubview(arrow);
    } else if (path.section == 1) {
        card->addSubview(gridView(width));
    } else {
        card->setBackgroundColor(confirmColor());
        confirmBtn = std::make_shared<platform::Button>(card->bounds());
        confirmBtn->setTitle(localized("ZP_Confirm"), platform::ControlState::Normal);
        confirmBtn->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Normal);
        // The page owns confirmBtn, so a handler that held the page strongly would keep both alive
        // for good.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        confirmBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = std::static_pointer_cast<HeadChooser>(weak.lock())) self->confirmButtonAction();
        });
        card->addSubview(confirmBtn);
    }
    cell->contentView()->addSubview(card);
    return cell;
}

std::shared_ptr<platform::View> QV_SettingHeadImgViewController::gridView(double width) {
    auto grid = std::make_shared<platform::View>(platform::Rect(0, 0, width, headCellTotalHeight));
    // The old mark sits on a button of the old grid. Dropping it makes selectHeadImage() create
    // one for the new buttons.
    headButtons.clear();
    maskView.reset();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::Button* preselected = nullptr;
    for (int i = 0; i < kBuiltInCount; ++i) {
        const int row = i / kColumns;
        const int column = i % kColumns;
        // With pictures of 60, button 5 is in row 1, column 1, at x = 20 + 85 = 105 and y = 20 +
        // 80 = 100.
        auto button = std::make_shared<platform::Button>(
            platform::Rect(borderSpace + column * (headWidth + horizontalSpace),
                           20 + row * (headWidth + verticalSpace), headWidth, headWidth));
        button->setTag(i);
        const auto picture = QV_SkinManage::imageNamed(imageArray[static_cast<size_t>(i)]);
        button->setImage(picture, platform::ControlState::Normal);
        button->setCornerRadius(headWidth / 2);
        button->setClipsToBounds(true);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto self = std::static_pointer_cast<HeadChooser>(weak.lock());
            if (self) self->selectHeadImage(static_cast<platform::Button&>(control));
        });
        grid->addSubview(button);
        headButtons.push_back(button);
        // Only the first match is marked, and none once a picture has been chosen, so building the
        // grid again can't replace the user's choice with the default. The comparison stands last
        // because it is the costly part.
        if (!preselected && defaultImage && !selectedImage && Photo::isEaqualToImage(picture, defaultImage))
            preselected = button.get();
    }
    if (preselected) selectHeadImage(*preselected);
    return grid;
}

void QV_SettingHeadImgViewController::didSelectRow(platform::TableView&, const platform::IndexPath& path) {
    // The grid and the confirm card answer through their own buttons, so a tap on their rows does
    // nothing here.
    if (path.section == 0) pickImageFromeAlbum();
}

// ---- choosing ---------------------------------------------------------------------------------

void QV_SettingHeadImgViewController::selectHeadImage(platform::Button& button) {
    // Whether a picture is marked is read from the mark's superview, not from selectedIndex, whose
    // 0 means both "none" and the first picture. A tap on another picture falls through and moves
    // the mark there.
    if (maskView && maskView->superview()) {
        maskView->removeFromSuperview();
        if (selectedIndex == button.tag()) {
            selectedImage.reset();
            selectedIndex = 0;
            return;
        }
    }
    // One mark serves the whole grid, since its buttons all have the same size. It takes no
    // touches, so that a second tap reaches the button beneath and can unmark it.
    if (!maskView) {
        maskView = std::make_shared<platform::View>(button.bounds());
        maskView->setUserInteractionEnabled(false);
        maskView->setBackgroundColor(platform::Color::blackColor().withAlpha(0.7));
        auto check = std::make_shared<platform::ImageView>(
            platform::Rect((button.bounds().width() - kMarkSide) / 2, (button.bounds().height() - kMarkSide) / 2,
                           kMarkSide, kMarkSide));
        check->setImage(QV_SkinManage::imageNamed("head_check"));
        maskView->addSubview(check);
    }
    const int index = button.tag();
    if (index < 0 || static_cast<size_t>(index) >= imageArray.size()) return;
    selectedImage = QV_SkinManage::imageNamed(imageArray[static_cast<size_t>(index)]);
    selectedIndex = index;
    button.addSubview(maskView);
}

void QV_SettingHeadImgViewController::pickImageFromeAlbum() {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    photoSheet = zpavatar::showPhotoSheet([weak](int index) {
        if (auto self = std::static_pointer_cast<HeadChooser>(weak.lock())) self->photoSheetChose(index);
    });
}

void QV_SettingHeadImgViewController::photoSheetChose(int index) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    zpavatar::openPhotoSource(index, photoSheet, std::static_pointer_cast<HeadChooser>(shared_from_this()),
                              [weak](const platform::ImageRef& photo) {
                                  if (auto self = std::static_pointer_cast<HeadChooser>(weak.lock()))
                                      self->takePhoto(photo);
                              });
    // The sheet is kept from its showing until the choice has been passed on, then released.
    photoSheet.reset();
}

void QV_SettingHeadImgViewController::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef& photo) {
    // Without a photo the earlier choice stays as it was.
    if (photo) takePhoto(photo);
}

void QV_SettingHeadImgViewController::takePhoto(const platform::ImageRef& photo) {
    selectedImage = ImageResize::imageFillSize(photo, platform::Size(kPhotoSide, kPhotoSide));
    // Outside register mode a photo goes up at once, with no tap on the confirm card.
    if (!isNeedRegistFirst) {
        upload();
        return;
    }
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Sends the confirm button a tap, so that the photo takes the same way out as a grid picture.
    // If the page is gone by then, or the confirm row was never built, nothing happens.
    platform::RunLoop::main().postAfter(kRegisterHandBackDelay, [weak] {
        auto self = std::static_pointer_cast<HeadChooser>(weak.lock());
        if (self && self->confirmBtn) self->confirmBtn->sendActions(platform::ControlEvent::TouchUpInside);
    });
}

void QV_SettingHeadImgViewController::confirmButtonAction() {
    if (!selectedImage) {
        settingHeadToast("SELECT_AVATARS");
        return;
    }
    if (!isNeedRegistFirst) {
        upload();
        return;
    }
    if (!changeHeadImageBlock) return;
    // The block runs from a copy, so it may set changeHeadImageBlock anew without destroying the
    // function being executed. Here it runs before the page closes; after an upload it runs
    // afterwards.
    auto block = changeHeadImageBlock;
    const auto chosen = selectedImage;
    block(chosen);
    actionQuit();
}

// ---- upload mode ------------------------------------------------------------------------------

void QV_SettingHeadImgViewController::upload() {
    startWaiting();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The upload service's reply, when the tool used it.
    auto servlet = reply().onOk([this] {
        // The cached avatars go before uploaded() posts its notification, so listeners that load
        // the picture again don't meet the old one.
        zpavatar::forgetMyCachedAvatars();
        settingHeadToast("ZPAlert_UpdateOK");
        uploaded();
        // Block and picture are copied before the page closes, as they are used only after that.
        const auto block = changeHeadImageBlock;
        const auto chosen = selectedImage;
        actionQuit();
        if (block && chosen) block(chosen);
    });
    zpavatar::uploadMyAvatar(
        selectedImage, servlet,
        [weak] {
            // This strong reference keeps the page alive through its own dismissal, until the
            // block has been called.
            auto self = std::static_pointer_cast<HeadChooser>(weak.lock());
            if (!self) return;
            zpavatar::forgetMyCachedAvatars();
            self->uploaded();
            const auto block = self->changeHeadImageBlock;
            const auto chosen = self->selectedImage;
            if (auto navigation = ZPNavigation::sharedInstance()) navigation->QV_dismiss_QVViewController(self, true);
            if (block && chosen) block(chosen);
        },
        [weak] {
            // The page stays open and selectedImage is kept, so another tap on confirm tries the
            // same picture again.
            auto self = std::static_pointer_cast<HeadChooser>(weak.lock());
            if (!self) return;
            self->stopWaiting();
            settingHeadToast("PersonalData_AvatarFailed");
        });
}

void QV_SettingHeadImgViewController::uploaded() {
    // Ends the wait begun in upload(). Both success handlers pass through here, and listeners get
    // no data with the notification.
    stopWaiting();
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
}
