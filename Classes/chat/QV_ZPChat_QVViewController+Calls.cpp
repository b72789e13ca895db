// Calls and meetings started from the chat: the call button's sheet, the
// one-to-one call screen and the group meeting with its invitations.

#include "QV_ZPChat_QVViewController.h"

#include "ZPJsonRead.h"

void QV_ZPChat_QVViewController::onChatSip() { logNotBuilt("onChatSip"); }
void QV_ZPChat_QVViewController::callSheetChoice(int) { logNotBuilt("callSheetChoice"); }
void QV_ZPChat_QVViewController::QV_onDidAVCall(const Notification&) { logNotBuilt("QV_onDidAVCall"); }

void QV_ZPChat_QVViewController::meetingDidOpen(const nlohmann::json& dict) {
    meetUrl = ZPTextOrEmpty(ZPEntry(dict, "meetUrl"));
    // The calls come with the meeting screens.
    logNotBuilt(isAudioMeeting ? "onChatAudio" : "onChatVideo");
}
