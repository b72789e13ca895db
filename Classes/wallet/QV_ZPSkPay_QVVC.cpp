/*
 * Builds the confirmation sheet of an order and carries the user's answer back to the opener.
 * viewDidLoad reads payDic once and lays the views out from fixed offsets, so payDic has to be set
 * before the view loads; a later change would reach the delegate but not the labels. Both buttons
 * end in QV_cancelBtnAction, the pay button by way of QV_onPay, which first hands over payDic.
 */
#include "QV_ZPSkPay_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIControl+QV_Custom.h"
#include "ZPJsonRead.h"
#include "ZPMoneyAmount.h"
#include "ZPWalletStyle.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kSkPayTitleTop = 10;
constexpr double kSkPayTitleHeight = 20;
constexpr double kSkPayAmountGap = 40;
constexpr double kSkPayAmountHeight = 56;
constexpr double kSkPayRowsGap = 24;
constexpr double kSkPaySideInset = 15;
constexpr double kSkPayHairline = 0.5;
const platform::Color kSkPayLightText = ZPWalletStyle::kWalletLightText;
const platform::Color kSkPayRuleColor = ZPWalletStyle::kWalletRuleLine;

std::shared_ptr<platform::Label> skPayLabel(Rect frame, const std::string& text, double size, platform::Color color,
                                            platform::TextAlignment alignment) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    return label;
}

} // namespace

QV_ZPSkPay_QVVC::QV_ZPSkPay_QVVC() = default;
QV_ZPSkPay_QVVC::~QV_ZPSkPay_QVVC() = default;

void QV_ZPSkPay_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    auto cover = view();
    cover->setBackgroundColor(platform::Color::rgba(0.5, 0.5, 0.5, 0.5));
    const Rect bounds = cover->bounds();
    const double width = bounds.width();
    // Held at zero so that a cover shorter than kContentTop gives no negative height. A cover 667
    // high leaves 367 for the sheet.
    const double height = std::max(0.0, bounds.height() - kContentTop);
    contentView = std::make_shared<platform::View>(Rect(0, kContentTop, width, height));
    contentView->setBackgroundColor(platform::Color::whiteColor());
    contentView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    cover->addSubview(contentView);

    // The sheet owns its buttons and they hold these closures, so a strong capture would form a
    // cycle and the sheet would never be freed. The lock also keeps it alive while the action
    // runs.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    closeBtn = std::make_shared<platform::Button>(Rect(kCloseInset, kCloseInset, kCloseSide, kCloseSide));
    closeBtn->setImage(QV_SkinManage::imageNamed(kCloseImage));
    closeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSkPay_QVVC&>(*self).QV_cancelBtnAction();
    });
    contentView->addSubview(closeBtn);

    const platform::Color dark = ZPWalletStyle::kWalletDarkText;
    titleLabel = skPayLabel(Rect(0, kSkPayTitleTop, width, kSkPayTitleHeight), localized(kTitleKey), 16, dark,
                            platform::TextAlignment::Center);
    contentView->addSubview(titleLabel);
    const double amountTop = kSkPayTitleTop + kSkPayTitleHeight + kSkPayAmountGap;
    // When fromServer yields no amount, the label shows a default ZPMoneyAmount. That is for
    // display only; payDic stays as it was given.
    const auto money = ZPMoneyAmount::fromServer(ZPValueIn(payDic, "money")).value_or(ZPMoneyAmount());
    moneyLabel = skPayLabel(Rect(0, amountTop, width, kSkPayAmountHeight), money.display(), 46, dark,
                            platform::TextAlignment::Center);
    contentView->addSubview(moneyLabel);

    // Two rows, each a caption on the left and its value on the right over
    // a hairline.
    const double rowWidth = (width - 2 * kSkPaySideInset) / 2;
    double top = amountTop + kSkPayAmountHeight + kSkPayRowsGap;
    // Takes top by reference and moves it down one kRowHeight per call, so the order of the calls
    // is the order on screen: the first row starts at 70 + 56 + 24 = 150, the second at 200. The
    // value label is returned for the member that keeps it.
    const auto row = [&](const char* captionKey, const std::string& value) {
        contentView->addSubview(skPayLabel(Rect(kSkPaySideInset, top, rowWidth, kRowHeight), localized(captionKey), 15,
                                           kSkPayLightText, platform::TextAlignment::Left));
        auto valueLabel = skPayLabel(Rect(kSkPaySideInset + rowWidth, top, rowWidth, kRowHeight), value, 15,
                                     kSkPayLightText, platform::TextAlignment::Right);
        contentView->addSubview(valueLabel);
        auto rule = std::make_shared<platform::View>(
            Rect(kSkPaySideInset, top + kRowHeight, width - 2 * kSkPaySideInset, kSkPayHairline));
        rule->setBackgroundColor(kSkPayRuleColor);
        contentView->addSubview(rule);
        top += kRowHeight;
        return valueLabel;
    };
    descLabel = row(kOrderKey, ZPStringOrEmpty(ZPValueIn(payDic, "desc")));
    wayLabel = row(kWayKey, localized(kBalanceKey));

    // Placed from the sheet's bottom, not after the rows: in a sheet 367 high it starts at 267,
    // below the second row's end at 250.
    payBtn = std::make_shared<platform::Button>(Rect(kButtonInset, height - kButtonBottom - kButtonHeight,
                                                     width - 2 * kButtonInset, kButtonHeight));
    payBtn->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    payBtn->setTitle(localized(kPayKey));
    payBtn->setTitleColor(platform::Color::whiteColor());
    payBtn->titleLabel()->setFont(platform::Font::systemFont(17));
    payBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSkPay_QVVC&>(*self).QV_onPay();
    });
    // One tap hands the order back once.
    UIControl_QV_Custom::setCustom_acceptEventInterval(*payBtn, kPayTapInterval);
    contentView->addSubview(payBtn);
}

void QV_ZPSkPay_QVVC::QV_onPay() {
    // The sheet closes even when the delegate is gone. payDic goes out as a reference to this
    // sheet's member, so a receiver that needs it later must copy it.
    if (auto target = delegate.lock()) target->skPayVC(*this, payDic);
    QV_cancelBtnAction();
}

void QV_ZPSkPay_QVVC::QV_cancelBtnAction() { dismissViewController(true); }
