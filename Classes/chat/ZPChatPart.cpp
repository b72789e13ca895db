/*
 * Binds each part to one screen twice, as the controller and as its ZPChatState.
 */
#include "ZPChatPart.h"

#include "Log.h"
#include "QV_ZPChat_QVViewController.h"

ZPChatPart::ZPChatPart(QV_ZPChat_QVViewController& owner) : screen(owner), state(owner) {}

void ZPChatPart::notBuilt(const char* part, const char* step) {
    ZPLOG_DEBUG("chat {}: {} has no behaviour yet", part, step);
}
