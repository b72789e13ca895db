#pragma once

#include "ZPChatPart.h"

#include <cstdint>
#include <memory>

class QV_ZPMessageObject;

// The chat's pages: the first page when the chat opens, older pages on a
// pull-down, one message appended, and (later) the archive requests that
// fill what the store lacks. Reads the store with fetchMessageListWithUser
// (the page size follows the unread count: 20, or up to 100 unread).
class ZPChatHistoryPager : public ZPChatPart {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    static constexpr int64_t kPageSize = 20;
    // Messages kept once a load of the whole chat grows past kLoadAllTrimAt.
    static constexpr size_t kLoadAllKeep = 15;
    static constexpr size_t kLoadAllTrimAt = 51;
    static constexpr double kLoadAllDelay = 0.5;

    using ZPChatPart::ZPChatPart;

    // With a message: appends it. With null: the next older page (read from
    // the store only when `loadHistory`), or in load-all mode the whole chat.
    void refresh(const MsgRef& msg, bool loadHistory);
    // At open: here the first local page (the archive sync comes later).
    void messageSync();
    // The pull-down: the next page unless a load runs.
    void pageUp();
    void jumpNewMsgBtnAction();

    // The page size for a first page: every unread message, at least 20.
    static int64_t pageSizeFor(int32_t newMsgCount);

private:
    // Asks the archive for what precedes the oldest shown message.
    void requestArchivePage();
    void complete(const MsgRef& msg, double heightSum);
    // The conversation row and lastMsg follow the newest shown message.
    void refreshLastMessage();
};
