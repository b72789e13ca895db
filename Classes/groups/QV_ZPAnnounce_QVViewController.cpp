#include "QV_ZPAnnounce_QVViewController.h"

#include "Label.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"
#include "ZPJsonRead.h"

QV_ZPAnnounce_QVViewController::QV_ZPAnnounce_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPAnnounce_QVViewController::~QV_ZPAnnounce_QVViewController() = default;

void QV_ZPAnnounce_QVViewController::init() {
    createHeadAndFoot();
    const double width = platform::Screen::width();
    double y = 0;
    if (!notices.is_array()) notices = nlohmann::json::array();
    for (const auto& notice : notices) {
        const std::string text = ZPTextOrEmpty(notice.is_object() ? ZPEntry(notice, "text") : nullptr);
        auto row = UIView_Frame::createLab(platform::Rect(15, y, width - 30, kRowHeight),
                                           platform::Font::systemFont(15), platform::Color::blackColor(), text);
        qv_tableBody->addSubview(row);
        rows.push_back(row);
        y += kRowHeight;
    }
    qv_tableBody->setContentSize(platform::Size(width, y));
}
