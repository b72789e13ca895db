#include "addMsgVC.h"

#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "TextView.h"

addMsgVC::addMsgVC() : TGBaseViewController(kScreenDefaults) {}

addMsgVC::~addMsgVC() = default;

void addMsgVC::setDataType(int type) { dataType = type; }

bool addMsgVC::isObjectStorageOn() {
    const auto& config = ZPServer::sharedServer().config;
    return config && QV_VersionManageTool::intValueOf(config->isOpenOSStatus) != 0;
}
bool addMsgVC::isLocationOn() { return false; }
int addMsgVC::fileTypeWithExt(const std::string&) { return 9; }
std::vector<std::string> addMsgVC::lableTexts() { return {}; }

void addMsgVC::qv_showImages() {}
void addMsgVC::showAudios() {}
void addMsgVC::showVideos() {}
void addMsgVC::showFiles() {}
void addMsgVC::updateUI() {}

void addMsgVC::actionImage(int) {}
void addMsgVC::actionSheet(QV_ZPActionSheet_QVVC&, int) {}
void addMsgVC::pickImages() {}
void addMsgVC::photosViewController(QV_ZPPhotoPicker&, const std::vector<QV_ZPPhotoPickerData>&) {}
void addMsgVC::photosViewController(QV_ZPPhotoPicker&, const std::shared_ptr<QV_ZPMediaObject>&) {}
void addMsgVC::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef&) {}
void addMsgVC::onAddVideo() {}
void addMsgVC::onAddAudio() {}
void addMsgVC::QV_AudioRecorderDidFinish(const std::string&, int) {}
void addMsgVC::onAddFile() {}
void addMsgVC::onSelFile(const std::string&) {}
void addMsgVC::showTheVideo() {}
void addMsgVC::actionFile() {}
void addMsgVC::shareAction() {}
void addMsgVC::addImage(const platform::ImageRef&) {}
void addMsgVC::removeImage(int) {}

bool addMsgVC::textViewShouldBeginEditing(platform::TextView&) { return true; }
bool addMsgVC::textViewShouldChangeText(platform::TextView&, const std::string&) { return true; }
void addMsgVC::viewDidAppear(bool animated) { TGBaseViewController::viewDidAppear(animated); }
void addMsgVC::hideKeyboard() {}
std::string addMsgVC::postText() const {
    if (!textView) return {};
    const std::string text = textView->text();
    return text == localized("addMsgVC_Mind") ? std::string() : text;
}

void addMsgVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("addMsgVC_SendFriend"));
    createHeadAndFoot();
}
