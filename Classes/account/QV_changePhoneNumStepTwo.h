#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"
#include "ZPServerResult.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class TextField;
} // namespace platform

// A second step of a phone change, laid out only: the calling code, the
// new number, an image-code field with its button, an SMS-code field with
// its button and the change button. Nothing opens it yet; its buttons
// start no flow of their own beyond asking for the captcha address and an
// SMS code.
//
// Create with std::make_shared<QV_changePhoneNumStepTwo>(title): the title
// is taken at creation only.
class QV_changePhoneNumStepTwo : public TGBaseViewController, public ZPServerResult, public ZPSelectorTarget {
public:
    explicit QV_changePhoneNumStepTwo(std::string title = {});
    ~QV_changePhoneNumStepTwo() override;

    // The title as given at creation.
    std::string naviTitle;

    std::shared_ptr<platform::Button> areaCodeBtn;
    std::shared_ptr<platform::TextField> phoneField;
    std::shared_ptr<platform::TextField> imageCodeField;
    std::shared_ptr<platform::Button> imageCodeButton;
    std::shared_ptr<platform::TextField> smsCodeField;
    std::shared_ptr<platform::Button> smsCodeButton;
    std::shared_ptr<platform::Button> nextButton;

    void areaCodeBtnClick();
    void didSelectTelArea(const std::string& areaCode);
    // The captcha address of the typed phone (nullopt without one).
    std::optional<std::string> getImageCode();
    void getPhoneCode();
    void nextBtnClick();

    void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload) override;
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& dict,
                                     const nlohmann::json& array) override;
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const nlohmann::json& dict) override;
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const ZPConnectionError& error) override;

protected:
    void viewDidLoad() override;
};
