#include "QV_ZPNewRoom_QVVC.h"

#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPAddressBook.h"

void QV_ZPNewRoom_QVVC::init() {
    setTitle(localized("ZP_LaunchGroupChat"));
    createHeadAndFoot();
    if (!qv_tableBody) return;
    const double width = qv_tableBody->bounds().width();
    roomName = std::make_shared<platform::TextField>(platform::Rect(10, 10, width - 20, 40));
    roomName->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    qv_tableBody->addSubview(roomName);
    if (!isAddressBook) return;
    std::string names;
    for (const auto& contact : addressBookArr)
        if (contact) names += (names.empty() ? "" : ", ") + contact->addressBookName;
    membersLabel = std::make_shared<platform::Label>(platform::Rect(10, 60, width - 20, 60));
    membersLabel->setNumberOfLines(0);
    membersLabel->setFont(platform::Font::systemFont(14));
    membersLabel->setText(names);
    qv_tableBody->addSubview(membersLabel);
}
