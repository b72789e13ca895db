#pragma once

#include "Image.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPSetTessuNum_QVVC.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPHouseStyle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class SegmentedControl;
class TextField;
} // namespace platform
class QV_SetGroupHeads_QVView;
class QV_ZPDatePicker;
class QV_ZPImageView;
class QV_ZPUserObject;

// The signed-in user's own profile: the avatar (camera or library, cut to
// 640 x 640), nickname, sex and birthday to edit; the QR card, telephone,
// account number and invitation code to see (the account number can be set
// once, QV_ZPSetTessuNum_QVVC). The save button sends "user/update"; on
// success the page tells my other devices (a type-2000 message), rewrites
// the profile document, posts "kUpdateUser_QVNotifaction" and closes, or,
// with a new avatar, first uploads it under my own user id and closes when
// the upload has succeeded. A refused upload shows a failure and the page
// stays with its edits. A type-2000 message ("MessageUpdateUserInfoNotification")
// fetches the profile again and shows the server's copy.
//
// Create it, set user (the me tab passes `myself`) and qv_headImage,
// init(), push. Main thread only.
class QV_PersonalData_QVViewController : public TGBaseViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate,
                                         public QV_ZPSetTessuNum_QVVCDelegate,
                                         public QV_ZPCamera_QVVCDelegate {
public:
    // Row tags.
    static constexpr int kAvatarTag = 0;
    static constexpr int kNicknameTag = 11;
    static constexpr int kSexTag = 12;
    static constexpr int kBirthdayTag = 13;
    static constexpr int kQRCardTag = 15;
    static constexpr int kTelephoneTag = 101;
    static constexpr int kAccountTag = 102;
    static constexpr int kInviteCodeTag = 103;
    static constexpr int kSaveTag = 1001;
    static constexpr double kAvatarRowHeight = 80;
    static constexpr double kRowHeight = 55;
    static constexpr double kSaveRowHeight = 52;
    static constexpr double kSectionHeaderHeight = 12;
    static constexpr double kPhotoSide = 640;
    // The nickname's length in characters (grapheme clusters).
    static constexpr size_t kNicknameLimit = 30;
    static platform::Color titleColor() { return ZPHouseStyle::kBodyText; }
    static platform::Color valueColor() { return platform::Color::fromRgb(0x969696); }
    static platform::Color saveColor() { return ZPHouseStyle::kHouseRed; }

    QV_PersonalData_QVViewController();
    ~QV_PersonalData_QVViewController() override;

    void setUser(std::shared_ptr<QV_ZPUserObject> record) { user = std::move(record); }
    void setQv_headImage(platform::ImageRef image) { qv_headImage = std::move(image); }

    std::shared_ptr<QV_ZPUserObject> user;
    platform::ImageRef qv_headImage;
    // The newly picked avatar; null when none was picked.
    platform::ImageRef image;
    // Per section, the row tags (titles come from the tags).
    std::vector<std::vector<int>> array;

    void init();
    void viewDidLoad() override;

    void createContentView();
    void buttonClick(int tag);
    void pickImage();
    void onUpdate();
    // The picked photo: cut to 640 x 640, shown.
    void takePhoto(const platform::ImageRef& photo);
    // The birthday from the date picker.
    void onDate(double date);
    // Whether the account number may still be set.
    bool mayStillSetAccount() const;
    // The text cut to `limit` characters, never inside an emoji or a
    // letter with its marks.
    static std::string cutToCharacters(const std::string& text, size_t limit);

    // ---- QV_ZPSetTessuNum_QVVCDelegate, QV_ZPCamera_QVVCDelegate
    void setTessuNum(QV_ZPSetTessuNum_QVVC& screen, const std::string& account) override;
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& photo) override;

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int) override { return kSectionHeaderHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;

    // ---- controls
    std::shared_ptr<platform::TableView> qv_cTableView;
    std::shared_ptr<QV_ZPImageView> head;
    std::shared_ptr<platform::TextField> qv_name;
    // What was typed and chosen but not saved, kept when the rows are built
    // again (a new account number).
    std::optional<std::string> typedName_;
    std::optional<int> chosenSex_;
    std::shared_ptr<platform::SegmentedControl> qv_sex;
    std::shared_ptr<platform::TextField> qv_birthday;
    std::shared_ptr<QV_ZPDatePicker> qv_date;
    std::shared_ptr<platform::Label> accountLabel;
    std::shared_ptr<platform::Button> saveButton;
    std::shared_ptr<QV_SetGroupHeads_QVView> photoSheet;

private:
    std::shared_ptr<platform::View> rowContent(int tag, double width);
    std::shared_ptr<platform::TextField> QV_createNoVekTextField(const std::string& text, const std::string& hint);
    void photoSheetChose(int index);
    bool getInputValue();
    void copyInputs();
    void updated();
    void updateUserInfoSentToServer();
    void uploadAvatar();
    void avatarStored();
    void qv_updateUserInfo();
    void userArrived(const nlohmann::json& dict);
    std::string birthdayText() const;
};
