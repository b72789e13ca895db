/*
 * Builds three kinds of system alert and connects their buttons to the caller's callbacks. The
 * two-button alert and the photo sheet are presented at once through qvAlertPresent, while the
 * text alert is only returned, so its caller has to show it. All three return the alert object.
 */
#include "UIAlertController+QV_Alert.h"

#include "AlertController.h"
#include "ImagePicker.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "ViewController.h"

namespace {

// A null controller is allowed and selects the alert's own show().
void qvAlertPresent(const std::shared_ptr<platform::AlertController>& alert, platform::ViewController* controller) {
    if (controller)
        controller->presentViewController(alert, true);
    else
        alert->show();
}

} // namespace

std::shared_ptr<platform::AlertController>
UIAlertController_QV_Alert::textAlert(const std::string& title, std::function<void(const std::string&)> confirmed) {
    auto alert = platform::AlertController::make(title, "");
    alert->addTextField();
    // The alert owns its actions, so an action holding the alert strongly would keep it alive
    // forever.
    std::weak_ptr<platform::AlertController> weakAlert = alert;
    alert->addAction({localized("ZP_Cencal"), platform::AlertActionStyle::Cancel, {}});
    alert->addAction({localized("ZP_Confirm"), platform::AlertActionStyle::Default,
                      [weakAlert, confirmed = std::move(confirmed)] {
                          auto shown = weakAlert.lock();
                          // Calling an empty std::function throws, so Confirm without a callback
                          // does nothing; the same goes for a missing alert or text field.
                          if (!shown || shown->textFields().empty() || !confirmed) return;
                          confirmed(shown->textFields().front()->text());
                      }});
    return alert;
}

std::shared_ptr<platform::AlertController> UIAlertController_QV_Alert::showAlertViewWithTitle(
    const std::string& title, const std::string& message, platform::ViewController* controller,
    std::function<void(int64_t)> block, const std::optional<std::string>& cancelButtonTitle,
    const std::string& otherButtonTitles) {
    auto alert = platform::AlertController::make(title, message, platform::AlertController::Style::Alert);
    // Makes one handler per button: each holds its own copy of block and its fixed number, so they
    // stay valid after this function returns.
    auto report = [block](int64_t button) {
        return [block, button] {
            if (block) block(button);
        };
    };
    // Only an absent title leaves the cancel button out; an empty string still adds one.
    if (cancelButtonTitle)
        alert->addAction({*cancelButtonTitle, platform::AlertActionStyle::Cancel, report(kCancelButton)});
    alert->addAction({otherButtonTitles, platform::AlertActionStyle::Default, report(kOtherButton)});
    qvAlertPresent(alert, controller);
    return alert;
}

std::shared_ptr<platform::AlertController>
UIAlertController_QV_Alert::showPhotoAlerControllerPicker(const std::shared_ptr<platform::ImagePicker>& picker,
                                                          platform::ViewController* controller,
                                                          const std::shared_ptr<platform::View>&) {
    auto alert = platform::AlertController::make("", localized(kPhotoMessage), platform::AlertController::Style::ActionSheet);
    // The action shares ownership of the picker, so the caller may release its own reference while
    // the sheet is open. With a null picker the button does nothing.
    alert->addAction({localized(kAlbumTitle), platform::AlertActionStyle::Default, [picker] {
                          if (picker) picker->present();
                      }});
    alert->addAction({localized(kCameraTitle), platform::AlertActionStyle::Default,
                      [] { ZPLOG_INFO("photo source: the image picker offers no camera here"); }});
    alert->addAction({localized(kPhotoCancelTitle), platform::AlertActionStyle::Cancel, {}});
    qvAlertPresent(alert, controller);
    return alert;
}
