#include "QV_ZPReportUser_QVVC.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"

QV_ZPReportUser_QVVC::QV_ZPReportUser_QVVC() : TGBaseViewController(kScreenDefaults) {}

const std::vector<std::string>& QV_ZPReportUser_QVVC::reasons() {
    static const std::vector<std::string> keys = {"ZPReport_Reason1", "ZPReport_Reason2", "ZPReport_Reason3",
                                                  "ZPReport_Reason4"};
    return keys;
}

const std::vector<std::string>& QV_ZPReportUser_QVVC::urlReasons() {
    static const std::vector<std::string> keys = {"ZPReport_UrlReason1", "ZPReport_UrlReason2", "ZPReport_UrlReason3",
                                                  "ZPReport_UrlReason4"};
    return keys;
}

void QV_ZPReportUser_QVVC::init() {
    setTitle(localized("Quvo_ZPUserInfo_QuvoVC_Report"));
    createHeadAndFoot();
    const double width = platform::Screen::width();
    double y = 0;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto& shown = isUrl ? urlReasons() : reasons();
    for (size_t i = 0; i < shown.size(); ++i) {
        auto row = std::make_shared<platform::Button>(platform::Rect(0, y, width, kRowHeight));
        row->setBackgroundColor(platform::Color::whiteColor());
        row->setTitle(localized(shown[i]));
        row->setTitleColor(platform::Color::blackColor());
        const int reasonId = static_cast<int>(i) + 1;
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak, reasonId](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPReportUser_QVVC&>(*self).chooseReason(reasonId);
        });
        qv_tableBody->addSubview(row);
        rows.push_back(row);
        y += kRowHeight + 1;
    }
    qv_tableBody->setContentSize(platform::Size(width, y));
}

void QV_ZPReportUser_QVVC::chooseReason(int reasonId) {
    if (onReport) onReport(user, reasonId);
    actionQuit();
}
