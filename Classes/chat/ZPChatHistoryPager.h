#pragma once

#include "ZPChatPart.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QV_ZPConnection;
class QV_ZPMessageObject;

// One run of the open-time history sync: its window and what it has seen.
struct ZPChatHistorySyncRun {
    std::string chatId;
    bool group = false;
    int64_t startMs = 0;
    int64_t endMs = 0;
    int pageIndex = 0;
    std::set<std::string> ids; // every id the run's pages brought
    bool storedAny = false;
    std::shared_ptr<QV_ZPConnection> request; // the page asked last
};

// The chat's pages: the first page when the chat opens, older pages on a
// pull-down, one message appended, and the archive requests that fill what
// the store lacks. Reads the store a page at a time by key, from the oldest
// row shown (fetchMessagePageWithUser; the page size follows the unread
// count: 20, or up to 100 unread), so a page deep in a long chat costs what
// the first one does.
//
// At open the sync asks the archive for what arrived while the app was not
// receiving: from the row's downloadTime (or only the user's chatSyncTimeLen
// days before its newest message) to now, page after page over the same
// window while a page comes back full and brings ids not seen yet, at most
// kSyncPageCap pages. Only when the last page is stored is the row's
// downloadTime moved on, so a sync that fails asks the same range next time.
//
// When the store runs dry a pull-down asks the archive once for what
// precedes the oldest shown message (a group with a gap task asks the gap);
// the reply is stored and the whole stored chat shown.
class ZPChatHistoryPager : public ZPChatPart {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    static constexpr int64_t kPageSize = 20;
    // Messages kept once a load of the whole chat grows past kLoadAllTrimAt.
    static constexpr size_t kLoadAllKeep = 15;
    static constexpr size_t kLoadAllTrimAt = 51;
    static constexpr double kLoadAllDelay = 0.5;

    // The earliest time ever asked of the archive (2010-01-01 00:00 UTC+8),
    // milliseconds since 1970.
    static constexpr int64_t kEarliestArchiveMs = 1262275200000;
    // Archive page sizes.
    static constexpr int kGroupArchivePage = 100;
    static constexpr int kPeerArchivePage = 10000;
    // A group reply of more than this narrows the gap task it filled.
    static constexpr size_t kGapTaskNarrowAbove = 99;
    // A history reply of more than this keeps the pull-down.
    static constexpr size_t kHeaderPullAbove = 19;
    // The most pages one sync asks for.
    static constexpr int kSyncPageCap = 10;
    // chatSyncTimeLen of a user who never syncs.
    static constexpr double kNeverSyncDays = -2;

    using ZPChatPart::ZPChatPart;

    // With a message: appends it. With null: the next older page (read from
    // the store only when `loadHistory`), or in load-all mode the whole chat.
    void refresh(const MsgRef& msg, bool loadHistory);
    // At open and when a newer message of this chat is reported: the
    // archive sync when one is due, and the first local page.
    void messageSync();
    // The pull-down: the next page unless a load runs.
    void pageUp();
    void jumpNewMsgBtnAction();

    // The page size for a first page: every unread message, at least 20.
    static int64_t pageSizeFor(int32_t newMsgCount);

private:
    // The page of stored messages older than the oldest shown one.
    std::vector<MsgRef> olderPage(const std::string& chatId) const;
    // Asks the archive for what precedes the oldest shown message.
    void requestArchivePage();
    // Adds the chat's stored password red packets to orderRedPacketArray
    // (each once, in time order).
    void collectPasswordPackets();
    static constexpr int64_t kPasswordPacketKind = 3;
    // The replies of "vornel/zin_msgs" and "vornel/zin_muc_msgs": an
    // archive page, or a sync page (one of an earlier run is dropped).
    void archivePageReply(const nlohmann::json& items);
    void archivePageFailed();
    void requestSyncPage();
    void syncPageReply(const std::shared_ptr<QV_ZPConnection>& request, const nlohmann::json& items);
    void syncPageFailed(const std::shared_ptr<QV_ZPConnection>& request);
    // After the run's last page: the row's downloadTime, then the whole chat.
    void finishSync();
    // Whether the request is the current run's page.
    bool isCurrentSync(const std::shared_ptr<QV_ZPConnection>& request) const;
    void complete(const MsgRef& msg, double heightSum);
    // The conversation row and lastMsg follow the newest shown message.
    void refreshLastMessage();

    std::optional<ZPChatHistorySyncRun> sync_;
};
