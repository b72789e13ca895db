#include "ZPChatSendPipeline.h"

#include "NotificationCenter.h"

bool ZPChatSendPipeline::sendMsgCheck() { return true; }
void ZPChatSendPipeline::sendText(const platform::Notification&) { notBuilt("send", "sendText"); }
void ZPChatSendPipeline::showMsg(const platform::Notification&) { notBuilt("send", "showMsg"); }
void ZPChatSendPipeline::QV_onSendTimeout(const platform::Notification&) { notBuilt("send", "QV_onSendTimeout"); }
void ZPChatSendPipeline::sendReadDelMsg(int64_t) { notBuilt("send", "sendReadDelMsg"); }
void ZPChatSendPipeline::sendCourseAction() { notBuilt("send", "sendCourseAction"); }
