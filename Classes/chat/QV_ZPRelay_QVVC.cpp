#include "QV_ZPRelay_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"

namespace {

constexpr double kRelayRowHeight = 52;

std::string relayConversationName(const QV_ZPUserObject& user) {
    if (user.remarkName && !user.remarkName->empty()) return *user.remarkName;
    if (!user.userNickname.empty()) return user.userNickname;
    return user.userId;
}

} // namespace

QV_ZPRelay_QVVC::QV_ZPRelay_QVVC() = default;

QV_ZPRelay_QVVC::~QV_ZPRelay_QVVC() = default;

std::string QV_ZPRelay_QVVC::previewText(const QV_ZPMessageObject& message) {
    if (message.content && !message.content->empty()) return *message.content;
    if (message.fileName()) return *message.fileName();
    return {};
}

void QV_ZPRelay_QVVC::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(platform::Color::whiteColor());
    const double width = root->bounds().width();
    const double top = platform::Screen::statusBarHeight();

    titleLabel = std::make_shared<platform::Label>(platform::Rect(70, top, width - 140, 44));
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setText(localized("ZPRelay_Title"));
    root->addSubview(titleLabel);

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    cancelButton = std::make_shared<platform::Button>(platform::Rect(8, top, 62, 44));
    cancelButton->setTitle(localized("ZP_Cencal"));
    cancelButton->setTitleColor(platform::Color::darkGrayColor());
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPRelay_QVVC&>(*self).cancel();
    });
    root->addSubview(cancelButton);

    previewLabel = std::make_shared<platform::Label>(platform::Rect(15, top + 50, width - 30, 40));
    previewLabel->setNumberOfLines(2);
    previewLabel->setTextColor(platform::Color::darkGrayColor());
    previewLabel->setText(relayMsgArray.empty() || !relayMsgArray.front() ? std::string()
                                                                          : previewText(*relayMsgArray.front()));
    root->addSubview(previewLabel);

    const double listTop = top + 100;
    listView = std::make_shared<platform::ScrollView>(
        platform::Rect(0, listTop, width, root->bounds().height() - listTop));
    listView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    root->addSubview(listView);
    addConversationRows();
}

void QV_ZPRelay_QVVC::addConversationRows() {
    const auto recent = QV_ZPMessageObject::sharedInstance()->fetchRecentChat();
    const double width = listView->bounds().width();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    double y = 0;
    for (const auto& entry : recent.value_or(QV_ZPMessageObject::RecentChatList::value_type{})) {
        if (!entry || !entry->user) continue;
        const std::string userId = entry->user->userId;
        auto row = std::make_shared<platform::Button>(platform::Rect(0, y, width, kRelayRowHeight));
        row->setTitle(relayConversationName(*entry->user));
        row->setTitleColor(platform::Color::blackColor());
        row->addTarget(platform::ControlEvent::TouchUpInside, [weak, userId](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPRelay_QVVC&>(*self).relay(userId);
        });
        listView->addSubview(row);
        conversationButtons.push_back(row);
        y += kRelayRowHeight;
    }
    listView->setContentSize(platform::Size(width, y));
}

void QV_ZPRelay_QVVC::relay(const std::string& userId) {
    ZPLOG_INFO("forward: {} record(s) picked for {}; the chat's send path is not built, nothing sent",
               relayMsgArray.size(), userId);
    AppDelegateHooks::shared().showAlert(localized("ZPRelay_NotAvailable"));
    dismissViewController(true);
}

void QV_ZPRelay_QVVC::cancel() { dismissViewController(true); }
