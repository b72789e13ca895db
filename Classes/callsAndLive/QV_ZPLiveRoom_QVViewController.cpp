// The live room screen: its properties, overlay, chat lines, comment bar,
// member card and leaving. The room-control events and the requests are in
// QV_ZPLiveRoom_QVViewController+Events.cpp.

#include "QV_ZPLiveRoom_QVViewController.h"

#include "QV_ZPLiveJid_QVManager.h"

QV_ZPLiveRoom_QVViewController::QV_ZPLiveRoom_QVViewController() = default;
QV_ZPLiveRoom_QVViewController::~QV_ZPLiveRoom_QVViewController() = default;

void QV_ZPLiveRoom_QVViewController::setQv_jid(const std::string& jid) {
    qv_jid_ = jid;
}

void QV_ZPLiveRoom_QVViewController::quitLiveRoom() {}
void QV_ZPLiveRoom_QVViewController::bgSCrollViewTapAction() {}
void QV_ZPLiveRoom_QVViewController::showMemDetail(const std::shared_ptr<QV_ZPLiveMem_QVObject>&) {}
void QV_ZPLiveRoom_QVViewController::QV_show_QVOneMsg(const std::shared_ptr<QV_ZPMessageObject>&) {}
void QV_ZPLiveRoom_QVViewController::rechargeButtonAction() {}
bool QV_ZPLiveRoom_QVViewController::sendIt(const std::string&) { return false; }
void QV_ZPLiveRoom_QVViewController::sendBarrage(const std::string&) {}
void QV_ZPLiveRoom_QVViewController::showWelcome() {}
void QV_ZPLiveRoom_QVViewController::refreshCount() {}
void QV_ZPLiveRoom_QVViewController::roomDidJoin(QV_ZPRoomObject&) {}
void QV_ZPLiveRoom_QVViewController::alertView(const std::shared_ptr<AppAlert>&, long) {}
int QV_ZPLiveRoom_QVViewController::numberOfRows(platform::TableView&, int) { return 0; }
std::shared_ptr<platform::TableViewCell> QV_ZPLiveRoom_QVViewController::cellForRow(platform::TableView&,
                                                                                  const platform::IndexPath&) {
    return nullptr;
}
double QV_ZPLiveRoom_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) { return 0; }
void QV_ZPLiveRoom_QVViewController::didSelectRow(platform::TableView&, const platform::IndexPath&) {}
int QV_ZPLiveRoom_QVViewController::numberOfItems(platform::CollectionView&, int) { return 0; }
std::shared_ptr<platform::CollectionViewCell> QV_ZPLiveRoom_QVViewController::cellForItem(platform::CollectionView&,
                                                                                        const platform::IndexPath&) {
    return nullptr;
}
std::optional<platform::Size> QV_ZPLiveRoom_QVViewController::sizeForItem(platform::CollectionView&,
                                                                         const platform::IndexPath&) {
    return std::nullopt;
}
void QV_ZPLiveRoom_QVViewController::didSelectItem(platform::CollectionView&, const platform::IndexPath&) {}
void QV_ZPLiveRoom_QVViewController::viewDidLoad() { TGBaseViewController::viewDidLoad(); }
void QV_ZPLiveRoom_QVViewController::viewWillAppear(bool) {}
void QV_ZPLiveRoom_QVViewController::viewWillDisappear(bool) {}
void QV_ZPLiveRoom_QVViewController::actionQuit() { TGBaseViewController::actionQuit(); }
double QV_ZPLiveRoom_QVViewController::chatRowHeight(const QV_ZPMessageObject&) const { return 0; }
void QV_ZPLiveRoom_QVViewController::buildOverlay() {}
void QV_ZPLiveRoom_QVViewController::joinChatRoom() {}
void QV_ZPLiveRoom_QVViewController::afterDelaySetLiveJidNil(const std::string&) {}
void QV_ZPLiveRoom_QVViewController::showAlert(const std::string&, long, bool) {}
std::weak_ptr<QV_ZPLiveRoom_QVViewController> QV_ZPLiveRoom_QVViewController::weakSelf() {
    return std::dynamic_pointer_cast<QV_ZPLiveRoom_QVViewController>(shared_from_this());
}
bool QV_ZPLiveRoom_QVViewController::isTall() const { return false; }
