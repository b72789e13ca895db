// Course sending: a saved course sent again, message by message, into a
// chosen conversation.

#include "QV_ZPChat_QVViewController.h"

#include "ZPChatSendPipeline.h"

void QV_ZPChat_QVViewController::sendCourseAction() { sendPipeline_->sendCourseAction(); }
