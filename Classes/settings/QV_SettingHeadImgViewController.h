#pragma once

#include "Image.h"
#include "QV_ZPCamera_QVVC.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPHouseStyle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform
class QV_SetGroupHeads_QVView;
class QV_ZPUserObject;

// The avatar chooser: a card that takes a photo (camera or library, through
// the photo sheet), the sixteen built-in pictures ("headimage_1" to
// "headimage_16") in a grid of four by four, and the confirm card. A tap
// marks a picture; a second tap on it unmarks it; the picture equal to
// `defaultImage` (by PNG bytes) is marked when the grid is built.
//
// Register mode (isNeedRegistFirst): the confirm hands the choice to
// changeHeadImageBlock and closes; a photo is handed back the same way half
// a second after the camera or the picker has closed. Otherwise the choice
// is uploaded as the signed-in user's avatar (whatever `user` holds), and
// after the upload the screen posts "kUpdateUser_QVNotifaction", closes and
// hands the choice back. No choice: the toast "SELECT_AVATARS".
//
// Create it with std::make_shared, set the properties, call init(), then
// push it. Main thread only.
class QV_SettingHeadImgViewController : public TGBaseViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate,
                                        public QV_ZPCamera_QVVCDelegate {
public:
    static constexpr int kBuiltInCount = 16;
    static constexpr int kColumns = 4;
    // Photos are scaled to fill this square.
    static constexpr double kPhotoSide = 640;
    static constexpr double borderSpace = 20;
    static constexpr double horizontalSpace = 25;
    static constexpr double verticalSpace = 20;
    static constexpr double kAlbumRowHeight = 56;
    static constexpr double kConfirmRowHeight = 44;
    static constexpr double kMarkSide = 25;
    // Seconds between a photo's arrival and its hand-back in register mode.
    static constexpr double kRegisterHandBackDelay = 0.5;
    static constexpr const char* kCellIdentifier = "SettingHeadIdentifier";
    static platform::Color confirmColor() { return ZPHouseStyle::kHouseRed; }
    static platform::Color albumTitleColor() { return ZPHouseStyle::kBodyText; }

    QV_SettingHeadImgViewController();
    ~QV_SettingHeadImgViewController() override;

    void setDefaultImage(platform::ImageRef image) { defaultImage = std::move(image); }
    void setUser(std::shared_ptr<QV_ZPUserObject> record) { user = std::move(record); }
    void setIsNeedRegistFirst(bool first) { isNeedRegistFirst = first; }
    void setChangeHeadImageBlock(std::function<void(const platform::ImageRef&)> block) {
        changeHeadImageBlock = std::move(block);
    }

    platform::ImageRef defaultImage;
    std::shared_ptr<QV_ZPUserObject> user;
    bool isNeedRegistFirst = false;
    std::function<void(const platform::ImageRef&)> changeHeadImageBlock;

    void init();
    void viewDidLoad() override;

    // "headimage_1" ... "headimage_16" and the grid's sizes.
    void loadImages();
    // A tap on the grid picture: marks it, or unmarks it when it was marked.
    void selectHeadImage(platform::Button& button);
    void pickImageFromeAlbum();
    void confirmButtonAction();
    // A photo from the camera or the library.
    void takePhoto(const platform::ImageRef& photo);
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& photo) override;

    // ---- state
    std::vector<std::string> imageArray;
    platform::ImageRef selectedImage;
    int selectedIndex = 0;
    double headWidth = 0;
    double headCellTotalHeight = 0;
    std::shared_ptr<platform::View> maskView;
    std::shared_ptr<platform::TableView> headTable;
    std::shared_ptr<platform::Button> confirmBtn;
    std::vector<std::shared_ptr<platform::Button>> headButtons;
    std::shared_ptr<QV_SetGroupHeads_QVView> photoSheet;

    // ---- the table
    int numberOfSections(platform::TableView&) override { return 3; }
    int numberOfRows(platform::TableView&, int) override { return 1; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override { return section == 2 ? 20 : 15; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    void photoSheetChose(int index);
    void upload();
    void uploaded();
    std::shared_ptr<platform::View> gridView(double width);
};
