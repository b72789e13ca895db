// The viewer's live room: the player under the overlay, the cover and the
// spinner until the first picture, likes and gifts.

#include "QV_ZPPlayer_QVViewController.h"

#include "ActivityIndicatorView.h"
#include "ImageView.h"
#include "LivePlayer.h"

QV_ZPPlayer_QVViewController::QV_ZPPlayer_QVViewController() = default;
QV_ZPPlayer_QVViewController::~QV_ZPPlayer_QVViewController() = default;

std::string QV_ZPPlayer_QVViewController::coverAddress() const { return {}; }
void QV_ZPPlayer_QVViewController::settingLive() {}
void QV_ZPPlayer_QVViewController::quitLiveRoom() { QV_ZPLiveRoom_QVViewController::quitLiveRoom(); }
void QV_ZPPlayer_QVViewController::bgSCrollViewTapAction() { QV_ZPLiveRoom_QVViewController::bgSCrollViewTapAction(); }
void QV_ZPPlayer_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    QV_ZPLiveRoom_QVViewController::alertView(alert, buttonIndex);
}
void QV_ZPPlayer_QVViewController::showQV_ChooseGiftView() {}
void QV_ZPPlayer_QVViewController::hiddenSelGiftView() {}
void QV_ZPPlayer_QVViewController::giftButtonAction() {}
void QV_ZPPlayer_QVViewController::onPlayEvent(int, const std::map<std::string, std::string>&) {}
void QV_ZPPlayer_QVViewController::QV_ChooseGiftViewDelegateGift(const QV_ZPLiveGiftRef&, unsigned) {}
void QV_ZPPlayer_QVViewController::viewDidLoad() { QV_ZPLiveRoom_QVViewController::viewDidLoad(); }
