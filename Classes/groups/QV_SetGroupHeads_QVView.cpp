/*
 * Builds a three-button sheet and passes a tap on as a number. initWithFrame creates the panel and
 * buttons, and a tap goes through buttonClickMethod to qv_selectActionBlock, which the owner sets
 * on the returned sheet.
 */
#include "QV_SetGroupHeads_QVView.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UIFactory.h"

// Shares the usable height among three buttons: a sheet of 190 gives (190 - 34) / 3 = 52 with a
// home indicator.
double QV_SetGroupHeads_QVView::buttonHeight(double sheetHeight, bool homeIndicator) {
    return (homeIndicator ? sheetHeight - kHomeIndicatorInset : sheetHeight) / 3;
}

std::shared_ptr<QV_SetGroupHeads_QVView> QV_SetGroupHeads_QVView::initWithFrame(const platform::Rect& frame) {
    auto sheet = std::make_shared<QV_SetGroupHeads_QVView>(frame);
    sheet->setBackgroundColor(platform::Color::clearColor());
    // 20 points taller than the sheet: only the upper corners show their curve.
    sheet->panel = std::make_shared<platform::View>(
        platform::Rect(0, 0, platform::Screen::width(), frame.height() + 20));
    sheet->panel->setBackgroundColor(platform::Color::whiteColor());
    sheet->panel->setCornerRadius(kPanelCornerRadius);
    sheet->panel->setClipsToBounds(true);
    sheet->addSubview(sheet->panel);
    const double h = buttonHeight(frame.height(), platform::Screen::statusBarHeight() > 20);
    const double line = UIFactory::sharedUIFactory().cardBorderWithd;
    // The sheet holds its buttons, so a strong capture in their actions would keep it alive for
    // good.
    std::weak_ptr<QV_SetGroupHeads_QVView> weak = sheet;
    // The order here fixes the reported numbers, since the loop index becomes the button's tag.
    const char* titles[] = {"ZP_TakePhoto", "ZP_ChoosePhoto", "ZP_Cencal"};
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<platform::Button>(platform::Rect(0, i * h, frame.width(), h));
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setTitle(localized(titles[i]));
        button->setTitleColor(titleColor());
        button->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 17));
        button->setTag(i);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto self = weak.lock();
            auto* tapped = dynamic_cast<platform::Button*>(&control);
            if (self && tapped) self->buttonClickMethod(*tapped);
        });
        // The separator sits on the top edge of the second and third buttons, and ignores touches
        // so that a tap there still reaches the button.
        if (i > 0) {
            auto rule = std::make_shared<platform::View>(platform::Rect(0, 0, frame.width(), line));
            rule->setBackgroundColor(separatorColor());
            rule->setUserInteractionEnabled(false);
            button->addSubview(rule);
        }
        sheet->panel->addSubview(button);
        sheet->buttons.push_back(button);
    }
    return sheet;
}

void QV_SetGroupHeads_QVView::buttonClickMethod(platform::Button& button) {
    // Without a callback the tap is ignored; calling an empty std::function would throw.
    if (qv_selectActionBlock) qv_selectActionBlock(button.tag());
}
