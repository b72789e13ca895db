// The web page's menu and what its entries do.
#include "QV_webpage_QVVC.h"

#include "QV_ZPLinksShare_QVVC.h"

void QV_webpage_QVVC::onMore() {}
void QV_webpage_QVVC::onSend() {}
void QV_webpage_QVVC::onShare() {}
void QV_webpage_QVVC::onWXSend() {}
void QV_webpage_QVVC::onWXShare() {}
void QV_webpage_QVVC::onCollection() {}
void QV_webpage_QVVC::onSafari() {}
void QV_webpage_QVVC::onReport() {}
void QV_webpage_QVVC::onPasteboard() {}
void QV_webpage_QVVC::onUpdate() {}
void QV_webpage_QVVC::onSearch() {}
void QV_webpage_QVVC::onTextType() {}
void QV_webpage_QVVC::didShareBtnClick(int) {}
nlohmann::json QV_webpage_QVVC::linkCardContent(const std::optional<std::string>&) const { return nlohmann::json::object(); }
void QV_webpage_QVVC::report(int) {}
void QV_webpage_QVVC::clickShutBtn() {}
void QV_webpage_QVVC::didBtnTurnThePage(int) {}
void QV_webpage_QVVC::keyboardWillChangeFrame(const platform::Rect&, double) {}
void QV_webpage_QVVC::keyboardDidHide(double) {}
void QV_webpage_QVVC::hideTextTypeBaseView() {}
void QV_webpage_QVVC::valueChanged(double) {}
void QV_webpage_QVVC::tapAction(double) {}
std::string QV_webpage_QVVC::numberFormat(double) { return {}; }
int QV_webpage_QVVC::textSizePercent(int step) { return (step - 1) * 10 + 90; }
void QV_webpage_QVVC::imageSelectorDidiSelectImage(const std::optional<std::string>&) {}
void QV_webpage_QVVC::didShareSuccess() {}
bool QV_webpage_QVVC::menuServerSucceeded(const std::string&, const nlohmann::json&) { return false; }
bool QV_webpage_QVVC::menuServerFailed(const std::string&, const nlohmann::json&) { return false; }
