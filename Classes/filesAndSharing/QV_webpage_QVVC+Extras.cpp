// The web page's voice clips, floating bubble and order payment.
#include "QV_webpage_QVVC.h"

#include "AudioRecorder.h"
#include "QV_ZPVerifyPay_QVVC.h"

void QV_webpage_QVVC::startRecord() {}
std::string QV_webpage_QVVC::stopRecord() { return {}; }
void QV_webpage_QVVC::playVoice() {}
void QV_webpage_QVVC::pauseVoice() {}
void QV_webpage_QVVC::stopVoice() {}
void QV_webpage_QVVC::setHardware() {}
void QV_webpage_QVVC::onFloatWindow() {}
void QV_webpage_QVVC::hideFloatWindow() {}
void QV_webpage_QVVC::showFloatWindow() {}
void QV_webpage_QVVC::QV_didVerifyPay(const std::string&) {}
void QV_webpage_QVVC::QV_dismiss_QVVerifyPayVC() {}
void QV_webpage_QVVC::onBack() {}
double QV_webpage_QVVC::getMoney(const std::string&) { return 0; }
int QV_webpage_QVVC::didBuyOK(const std::string&) { return 0; }
void QV_webpage_QVVC::skPayVC(QV_ZPSkPay_QVVC&, const nlohmann::json&) {}
void QV_webpage_QVVC::audioPlayerDidFinishPlaying(platform::AudioPlayer&, bool) {}
