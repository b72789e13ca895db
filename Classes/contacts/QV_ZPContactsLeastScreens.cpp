/*
 * Puts one centred grey notice into the body of an otherwise empty screen.
 */
#include "QV_ZPContactsLeastScreens.h"

#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "ZPHouseStyle.h"

void QV_ZPContactsComingScreen::init() {
    // Has to come first: the label's width is taken from qv_tableBody, less a margin of 20 on each
    // side.
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    noticeLabel = std::make_shared<platform::Label>(platform::Rect(20, 40, width - 40, 30));
    noticeLabel->setFont(platform::Font::systemFont(15));
    noticeLabel->setTextAlignment(platform::TextAlignment::Center);
    noticeLabel->setTextColor(ZPHouseStyle::kCaptionGrey);
    noticeLabel->setText(localized("ZPContacts_NotYetHere"));
    qv_tableBody->addSubview(noticeLabel);
}
