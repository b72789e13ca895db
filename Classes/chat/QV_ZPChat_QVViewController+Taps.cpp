// Taps on bubbles: each kind reported by its notification.

#include "QV_ZPChat_QVViewController.h"

#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "ZPChatRoomState.h"

#include <any>

void QV_ZPChat_QVViewController::QV_onDidImage(const Notification&) { logNotBuilt("QV_onDidImage"); }
void QV_ZPChat_QVViewController::QV_onDidSystemImage1(const Notification&) { logNotBuilt("QV_onDidSystemImage1"); }
void QV_ZPChat_QVViewController::QV_onDidSystemImage2(const Notification&) { logNotBuilt("QV_onDidSystemImage2"); }
void QV_ZPChat_QVViewController::QV_onDidFile(const Notification&) { logNotBuilt("QV_onDidFile"); }
void QV_ZPChat_QVViewController::QV_onDidLink(const Notification&) { logNotBuilt("QV_onDidLink"); }
void QV_ZPChat_QVViewController::QV_onDidShake(const Notification&) { logNotBuilt("QV_onDidShake"); }
void QV_ZPChat_QVViewController::QV_onDidMergeRelay(const Notification&) { logNotBuilt("QV_onDidMergeRelay"); }
void QV_ZPChat_QVViewController::onDidShare(const Notification&) { logNotBuilt("onDidShare"); }
void QV_ZPChat_QVViewController::onDidRemind(const Notification&) { logNotBuilt("onDidRemind"); }
void QV_ZPChat_QVViewController::onDidReply(const Notification&) { logNotBuilt("onDidReply"); }

