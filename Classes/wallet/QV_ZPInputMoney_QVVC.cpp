#include "QV_ZPInputMoney_QVVC.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"

QV_ZPInputMoney_QVVC::QV_ZPInputMoney_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPInputMoney_QVVC::~QV_ZPInputMoney_QVVC() = default;

void QV_ZPInputMoney_QVVC::init() {
    setTitle(localized(type == kTypeReceivingCode ? "ZPInputMoney_Pay" : "ZP_Receiving"));
    createHeadAndFoot();
    const double width = platform::Screen::width();
    auto line = [&](double y, double size, const std::string& text) {
        auto label = UIView_Frame::createLab(platform::Rect(20, y, width - 40, size + 8),
                                             platform::Font::systemFont(size), platform::Color::blackColor(), text);
        label->setTextAlignment(platform::TextAlignment::Center);
        qv_tableBody->addSubview(label);
        return label;
    };
    payeeLabel = line(30, 15, type == kTypeReceivingCode ? qv_userName : qv_paymentCode);
    moneyLabel = line(60, 28, qv_money);
    descriptionLabel = line(100, 13, qv_desStr);
}
