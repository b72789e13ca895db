#include "QV_ZPVerifyDetail_QVVC.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"

QV_ZPVerifyDetail_QVVC::QV_ZPVerifyDetail_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPVerifyDetail_QVVC::~QV_ZPVerifyDetail_QVVC() = default;

void QV_ZPVerifyDetail_QVVC::init() {
    setTitle(localized("ZPVerifyDetail_Title"));
    createHeadAndFoot();
    const double width = platform::Screen::width();
    noticeLabel = UIView_Frame::createLab(platform::Rect(20, 30, width - 40, 60), platform::Font::systemFont(15),
                                          platform::Color::blackColor(), msg ? msg->content.value_or("") : "");
    noticeLabel->setNumberOfLines(0);
    qv_tableBody->addSubview(noticeLabel);
}
