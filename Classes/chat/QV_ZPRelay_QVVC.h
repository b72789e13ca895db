#pragma once

#include "ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class ScrollView;
}
class QV_ZPMessageObject;
class QV_ZPMsgAndUserObject;
class QV_ZPRelay_QVVC;

// Told the conversation picked for a course (isCourse); the picker closes
// itself right after.
class QV_ZPRelay_QVVCDelegate {
public:
    virtual ~QV_ZPRelay_QVVCDelegate() = default;
    virtual void relayMsgAndUserObject(QV_ZPRelay_QVVC& picker, const std::shared_ptr<QV_ZPMsgAndUserObject>& target) {
        (void)picker;
        (void)target;
    }
};

// The forward picker, presented modally: what is to be forwarded (the
// first record's text or file name) over the list of recent conversations
// to pick from, and a cancel button. Picking a conversation hands the
// records to relay(); the chat screen's send path is not in this app yet,
// so relay() says so in a toast and closes. Set the fields, then present.
class QV_ZPRelay_QVVC : public platform::ViewController {
public:
    QV_ZPRelay_QVVC();
    ~QV_ZPRelay_QVVC() override;

    // Content handed in by another app.
    bool isSDKShare = false;
    bool isShare = false;
    // The URL it came in by.
    std::string shareUrl;
    std::vector<std::shared_ptr<QV_ZPMessageObject>> relayMsgArray;
    // The pick is for a course: the choice goes to relayDelegate.
    bool isCourse = false;
    std::weak_ptr<QV_ZPRelay_QVVCDelegate> relayDelegate;

    // What the preview shows for a record.
    static std::string previewText(const QV_ZPMessageObject& message);
    // Forwards the records into the conversation with `userId` and closes.
    void relay(const std::string& userId);
    void cancel();

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> previewLabel;
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::ScrollView> listView;
    // One button per conversation, in the list's order.
    std::vector<std::shared_ptr<platform::Button>> conversationButtons;

protected:
    void viewDidLoad() override;

private:
    void addConversationRows();
};
