#pragma once

#include "Image.h"
#include "QV_ZPCamera_QVVC.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class TableView;
} // namespace platform
class QV_ZPUserObject;

// The resume record the profile step can send ("resume/update").
struct QV_ResumeBaseData {
    int32_t countryId = 0;
    int32_t provinceId = 0;
    int32_t cityId = 0;
    int32_t areaId = 0;
    int32_t homeCityId = 0;
    int32_t salaryId = 0;
    int32_t workexpId = 0;
    int32_t jobStatus = 0;
    int32_t diplomaId = 0;
    double birthday = 0;
    bool sex = false;
    bool marital = false;
    std::optional<std::string> name;
    std::optional<std::string> idNumber;
    std::optional<std::string> email;
    std::optional<std::string> evaluate;
    std::optional<std::string> telephone;
    std::optional<std::string> location;

    void QV_getDataFromDict(const nlohmann::json& dict);
    // The twelve numbers always, each text only when present.
    nlohmann::json setDataToDict() const;
    void copyFromUser(const QV_ZPUserObject& user);
};

// The last step of registration: avatar, nickname, sex and, for an
// account-name registration with security questions on, the questions. The
// confirm refreshes the configuration, sends "user/register" (or
// "user/registerSDK" after an external login), whose reply is the login
// (ZPServer::doLoginOK), fetches the profile, uploads the avatar and ends in
// the main screen, posting zpaccount::kUpdateUserNotification and then
// zpaccount::kRegistSuccessNotification with this screen as the object: the user is
// logged in by then, and an observer must not log in again.
//
// Create it with std::make_shared, set the entry properties, call init(),
// then push it.
class QV_selectProvince_QVVC;

class QV_PSRegisterBaseVC : public TGBaseViewController, public QV_ZPCamera_QVVCDelegate, public ZPSelectorTarget {
public:
    QV_PSRegisterBaseVC();
    ~QV_PSRegisterBaseVC() override;

    // ---- entry properties
    std::shared_ptr<QV_ZPUserObject> user;
    // 0 phone, 1 account name.
    int registType = 0;
    bool isSmsRegister = false;
    std::optional<std::string> inviteCode;
    std::optional<std::string> smsCode;
    std::optional<int> iswWxinLogin;

    // ---- state
    platform::ImageRef selectedHeadImage;
    std::optional<std::string> passSecurityString;
    bool hasSetPassSec = false;
    std::string resumeId;
    std::shared_ptr<QV_ResumeBaseData> resume;
    std::string cityStr;
    std::shared_ptr<platform::TableView> basicInfoTable;
    // The built-in image the avatar starts with ("headimage_N").
    std::string startImageName;
    // Set once the registration has ended (the main screen follows).
    bool registrationEnded = false;

    void init();

    void pickImage();
    void setUpPasswordSecurity();
    // The region row: the province picker, with cities; the choice's ids
    // go on the user being registered and its text in the row.
    void selectAddress();
    void QV_onSelCity(QV_selectProvince_QVVC& picker);
    void segmentClicked(int segment);
    bool shouldConfirm() const;
    bool getInputValue();
    void confirmButtonAction();
    void postRegistSuccessNotification();
    void onUpdate();
    // The avatar sources besides the chooser: the action sheet's button 0
    // opens the photo library (square crop), any other the camera screen.
    void actionSheetClickedButtonAtIndex(int index);
    // The camera screen's photo.
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override;
    // A picked or taken photo, scaled to fill 640 x 640, becomes the avatar.
    void takePhoto(const platform::ImageRef& image);
    // The nickname as it is typed.
    void setNickname(const std::string& text);
    bool isQuestionSectionShown() const;

private:
    // A reply whose start shows the wait indicator (every request here).
    ZPReplyBuilder waitingReply();
    // The avatar upload ("upload/UploadAvatarServlet" when the object
    // storage is not used or fails); its reply is kept by the upload's
    // callbacks, since the storage's failure makes the API upload later.
    void sendAvatar(const std::string& userId, std::function<void(int)> stored, std::function<void()> failed);
    void uploadAvatar(const std::string& userId, bool endOnlyOnStored);
    // The replies of "user/register", "user/registerSDK", "user/get",
    // "resume/update".
    void registered(const nlohmann::json& dict);
    void registeredExternal(const nlohmann::json& dict);
    void externalUserFetched(const nlohmann::json& dict);
    void resumeUpdated();
    void sendRegistration();
    void profileFetched();
    void endRegistration();
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
