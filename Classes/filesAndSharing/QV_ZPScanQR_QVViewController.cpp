#include "QV_ZPScanQR_QVViewController.h"

#include "Log.h"
#include "QV_PublicNumberLogin_QVVC.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "Utf16.h"
#include "ZPNavigation.h"

QV_ZPScanQR_QVViewController::QV_ZPScanQR_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPScanQR_QVViewController::~QV_ZPScanQR_QVViewController() = default;

void QV_ZPScanQR_QVViewController::init() {
    setTitle(localized("ZPQR_Scan"));
    createHeadAndFoot();
    view()->setBackgroundColor(platform::Color::whiteColor());
    if (qv_tableBody) qv_tableBody->setHidden(true);
}

std::optional<int64_t> QV_ZPScanQR_QVViewController::loginTypeOfText(const std::string& text) {
    const size_t length = platform::utf16Length(text);
    if (text.find("pub&open&acc") != std::string::npos) return 1;
    if (length == 26 && text.find("pub&acc") != std::string::npos) return 0;
    if (length == 30 && text.find("user&login") != std::string::npos) return 2;
    return std::nullopt;
}

void QV_ZPScanQR_QVViewController::captureOutput(const std::vector<std::string>& codes) {
    if (codes.empty()) return;
    const std::string& text = codes.front();
    const auto type = loginTypeOfText(text);
    if (!type) {
        ZPLOG_INFO("scanner: a code that is no login code ({} bytes) is not read here", text.size());
        return;
    }
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation) return;
    auto confirm = std::make_shared<QV_PublicNumberLogin_QVVC>();
    confirm->qrCodeStr = text;
    confirm->type = *type;
    confirm->init();
    auto keep = shared_from_this();
    navigation->pushViewController(confirm, true);
    actionQuit();
}
