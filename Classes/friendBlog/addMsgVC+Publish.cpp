#include "addMsgVC.h"

void addMsgVC::whoCanSeeBtnAction() {}
void addMsgVC::seeVisibel(int, const std::vector<std::shared_ptr<QV_ZPUserObject>>&,
                          const std::vector<std::shared_ptr<QV_ZPLabelObject>>&,
                          const std::vector<std::shared_ptr<QV_ZPUserObject>>&) {}
void addMsgVC::remindWhoBtnAction() {}
void addMsgVC::selRemindDelegate(QV_ZPSelectFriends_QVVC&) {}
void addMsgVC::lableBtnAction() {}
void addMsgVC::selector(QV_ZPSelector_QVVC&, int64_t) {}
void addMsgVC::locBtnAction() {}
void addMsgVC::onSelLocation(const ZPMapData&) {}
void addMsgVC::clickReplyBanBtn() {}

void addMsgVC::actionSave() {}
void addMsgVC::actionQuit() { TGBaseViewController::actionQuit(); }
void addMsgVC::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}
void addMsgVC::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                           const nlohmann::json&) {}
int addMsgVC::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&) {
    return 1;
}
int addMsgVC::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&, const ZPConnectionError&) {
    return 1;
}
void addMsgVC::submit(const nlohmann::json&) {}
