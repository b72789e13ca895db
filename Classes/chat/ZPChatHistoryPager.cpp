/*
 * Fills a chat's message list from two sources, the local store and the server's archive. User
 * actions end in refresh, which picks one source per call from shared state: isGetServerMsg sends
 * it to the archive, a nonzero scrollLine loads the whole stored chat, and otherwise one older
 * page is read. Archive replies are not shown directly. They are written to the store, the flags
 * are set, and refresh runs again to read them back. Table work is posted to the main run loop and
 * done by complete. The open-time sync runs beside this, with at most one run held in sync_.
 */
#include "ZPChatHistoryPager.h"

#include "Log.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConnection.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ZPChatEventHandler.h"
#include "ZPJsonRead.h"
#include "ZPServer+History.h"
#include "ZPSynTask.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kZPChatPagerSecondsPerDay = 24 * 3600;

// Reads the leading number of the height text, so "62.5" gives 62.5. Missing, empty, non-numeric,
// infinite or NaN text gives 0, which keeps one bad row from spoiling the summed scroll offset in
// refresh.
double zpChatPagerStoredHeight(const QV_ZPMessageObject& msg) {
    if (!msg.chatMsgHeight || msg.chatMsgHeight->empty()) return 0;
    const double h = std::strtod(msg.chatMsgHeight->c_str(), nullptr);
    return std::isfinite(h) ? h : 0;
}

// Seconds since 1970 as the archive's whole milliseconds.
int64_t zpChatPagerMillis(double seconds) {
    // Casting NaN, infinity or a huge double to int64_t is undefined, so non-finite input stops
    // here. Zero and negative times also become 0.
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    return static_cast<int64_t>(std::floor(seconds * 1000));
}

// A history item's send time in seconds. Items carry seconds; a figure
// past the year 5000 can only be milliseconds and is read as such.
std::optional<double> zpChatPagerItemSeconds(const nlohmann::json& item) {
    if (!item.is_object()) return std::nullopt;
    auto t = ZPDate(ZPEntry(item, "timeSend"));
    if (!t || !std::isfinite(*t) || *t <= 0) return std::nullopt;
    // Example: 1700000000000 is above 1e11 and becomes 1700000000, while 1700000000 is left as it
    // is.
    if (*t > 1e11) *t /= 1000;
    return t;
}

// The user's days of history to sync; 0 (no limit) when unset or unreadable.
double zpChatPagerSyncDays() {
    // The setting may arrive as a number or as text, and both forms are accepted. The value can be
    // negative: messageSync compares it with kNeverSyncDays.
    const auto& me = ZPServer::sharedServer().myself;
    if (!me) return 0;
    const auto& v = me->profile().chatSyncTimeLen;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return ZPNumberOfText(v.get<std::string>()).value_or(0);
    return 0;
}

} // namespace

// With 5 unread the page is 20; with 60 unread it is 60, so the first page reaches back to the
// first unread message.
int64_t ZPChatHistoryPager::pageSizeFor(int32_t newMsgCount) {
    return newMsgCount <= kPageSize ? kPageSize : newMsgCount;
}

// Starts a sync run when one is due, then shows the local page without waiting for the archive. If
// the run later stores anything, finishSync reloads the list.
void ZPChatHistoryPager::messageSync() {
    const auto& person = state.chatPerson();
    const double downloaded = person && person->downloadTime ? *person->downloadTime : 0;
    // A sync is due when the row's newest message is later than its downloadTime and no gap task
    // is pending. A missing downloadTime counts as 0, so such a row qualifies as soon as it has a
    // timeSend.
    const bool due = person && person->timeSend && downloaded < *person->timeSend && state.taskList.empty();
    // Groups use 0, so neither the day limit nor the "never sync" setting applies to them.
    const double days = state.isGroup() ? 0 : zpChatPagerSyncDays();
    const std::string chatId = state.chatId();
    if (due && days != kNeverSyncDays && !chatId.empty()) {
        const double newest = *person->timeSend;
        // Example: with a limit of 7 days, downloadTime 0 and newest 1700000000, the start moves
        // up to 1700000000 - 604800 = 1699395200. If downloadTime is less than 7 days behind, it
        // stays the start.
        double start = downloaded;
        if (days > 0 && newest - downloaded > days * kZPChatPagerSecondsPerDay)
            start = newest - days * kZPChatPagerSecondsPerDay;
        // Replaces a run still in progress. The reply to its page then no longer matches the
        // stored request and is dropped by isCurrentSync.
        sync_.emplace();
        sync_->chatId = chatId;
        sync_->group = state.isGroup();
        sync_->startMs = zpChatPagerMillis(start);
        // Taken once for the run: page indexes count within a fixed window, and a moving end would
        // shift items between pages.
        sync_->endMs = zpChatPagerMillis(platform::wallNow());
        requestSyncPage();
    }
    // Makes complete scroll to the last row after the reload.
    state.isSyncMsg = true;
    refresh(nullptr, true);
}

// Asks for the page at sync_->pageIndex, so sync_ must be set. The handlers pass their request
// along, which lets a late answer be told from the current one.
void ZPChatHistoryPager::requestSyncPage() {
    auto& server = ZPServer::sharedServer();
    auto& run = *sync_;
    auto reply =
        screen
            .chatReply([this](const ZPReply::Request& request, const nlohmann::json&, const nlohmann::json& items) {
                syncPageReply(request, items);
            })
            .onFail([this](const ZPReply::Request& request, const nlohmann::json&) {
                QV_ZPChat_QVViewController::requestRefused(request);
                syncPageFailed(request);
                return 0;
            })
            .onError([this](const ZPReply::Request& request, const ZPConnectionError&) {
                QV_ZPChat_QVViewController::requestNotConnected(request);
                syncPageFailed(request);
                return 0;
            });
    // The request is recorded after the call returns, so a reply has to arrive later than that to
    // be recognised. The peer call takes no page size; kPeerArchivePage serves just as the "full
    // page" mark in syncPageReply.
    run.request = run.group ? server.history().QV_vornelMucMsgsWithRoomId(run.chatId, run.startMs, run.endMs, run.pageIndex,
                                                                kGroupArchivePage, reply)
                            : server.history().QV_vornelMsgsWithReceiver(run.chatId, run.startMs, run.endMs, run.pageIndex, reply);
    // Without a request no reply will come to end the run, so it is dropped here with downloadTime
    // unchanged.
    if (!run.request) sync_.reset();
}

// Compares the connection object itself, not the chat or page, so two runs over the same chat stay
// distinct. A null request matches nothing.
bool ZPChatHistoryPager::isCurrentSync(const std::shared_ptr<QV_ZPConnection>& request) const {
    return sync_ && request && sync_->request == request;
}

void ZPChatHistoryPager::syncPageFailed(const std::shared_ptr<QV_ZPConnection>& request) {
    // A page of an earlier run ends nothing.
    if (!isCurrentSync(request)) return;
    // The row's downloadTime stays, so the next sync asks this range again.
    ZPLOG_INFO("chat: the history sync stopped at page {}; it runs again next time", sync_->pageIndex);
    sync_.reset();
}

void ZPChatHistoryPager::archivePageFailed() {
    // The list stays and isGetServerMsg stays set: the next pull-down asks again.
    QV_ZPProgressIndicator::sharedInstance()->stop();
}

void ZPChatHistoryPager::syncPageReply(const std::shared_ptr<QV_ZPConnection>& request, const nlohmann::json& items) {
    if (!isCurrentSync(request)) {
        ZPLOG_DEBUG("chat: a page of an earlier sync came back; dropped");
        return;
    }
    auto& run = *sync_;
    if (!items.is_array()) {
        ZPLOG_WARN("chat: a history sync page without a list; the sync runs again next time");
        sync_.reset();
        return;
    }
    // Counts ids new to this run. A full page that repeats known ids leaves this at 0 and ends the
    // paging, so an archive that keeps answering with the same page cannot loop. Items without an
    // id are not counted.
    size_t fresh = 0;
    for (const auto& item : items) {
        const auto id = item.is_object() ? ZPText(ZPEntry(item, "messageId")) : std::nullopt;
        if (id && !id->empty() && run.ids.insert(*id).second) ++fresh;
    }
    if (!items.empty()) {
        // Stored under the run's own chat id, before the next page is asked for, so pages already
        // received stay stored if a later one fails.
        QV_ZPMessageObject::sharedInstance()->getHistory(items, run.chatId);
        run.storedAny = true;
    }
    const size_t pageSize = run.group ? kGroupArchivePage : kPeerArchivePage;
    // Example for a group: 100 items with at least one new id lead to the next page, 99 items
    // finish the run. Page indexes go from 0 to 9, since at index 9 the test 10 < 10 fails.
    if (items.size() >= pageSize && fresh > 0 && run.pageIndex + 1 < kSyncPageCap) {
        ++run.pageIndex;
        requestSyncPage();
        return;
    }
    finishSync();
}

void ZPChatHistoryPager::finishSync() {
    // Copied first, because the reset destroys the run.
    const bool storedAny = sync_->storedAny;
    sync_.reset();
    if (const auto& person = state.chatPerson()) {
        // Bringing downloadTime level with timeSend makes the "due" test in messageSync false
        // until the row gets a newer message.
        person->downloadTime = person->timeSend;
        person->updateDownloadTime();
    }
    if (!storedAny) return;
    // The stored messages may belong between rows already shown, so prepending a page would not
    // do. The list is emptied and scrollLine set to 1 to read the whole chat. isGetServerMsg must
    // be cleared, as refresh tests it before scrollLine.
    state.array.clear();
    screen._page = 0;
    state.isGetServerMsg = false;
    state.scrollLine = 1;
    refresh(nullptr, true);
}

void ZPChatHistoryPager::pageUp() {
    if (screen._isLoading) return;
    // Raised before refresh because complete reads a nonzero page as "older rows were added on
    // top" and keeps the position instead of jumping to the end.
    ++screen._page;
    screen._isLoading = true;
    refresh(nullptr, true);
    screen.QV_stopLoading();
}

void ZPChatHistoryPager::refresh(const MsgRef& msg, bool loadHistory) {
    // 1. A course shows its saved messages and nothing else.
    if (!state.courseId.empty()) {
        state.array.clear();
        if (state.courseArray.is_array()) {
            for (const auto& entry : state.courseArray) {
                if (!entry.is_object() || !entry.contains("message")) continue;
                auto m = std::make_shared<QV_ZPMessageObject>();
                if (m->fromDictionary(entry["message"])) state.array.push_back(m);
            }
        }
        if (screen.tableView) {
            screen.tableView->reloadData();
            screen.tableView->QV_gotoLastRow(false);
        }
        screen.setQv_isShowHeaderPull(false);
        return;
    }
    // 2. The keyboard goes.
    screen.hideKeyboard(false);

    // Stays false when the archive is asked or the store has nothing, and then no completion is
    // posted. For the archive, the reply calls refresh again.
    bool loaded = false;
    double heightSum = 0;
    const std::string chatId = state.chatId();
    if (msg) {
        // 3. One message at the end.
        state.array.push_back(msg);
        loaded = true;
    } else if (state.isGetServerMsg) {
        // 4. The store has run dry: the archive.
        requestArchivePage();
    } else {
        // Stays empty when the store read fails. On the paging path an empty page sets
        // isGetServerMsg, so the next pull-down turns to the archive.
        std::vector<MsgRef> read;
        if (state.scrollLine != 0) {
            // 5. The whole stored chat.
            read = QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(chatId).value_or(read);
            state.array.clear();
            state.isGetServerMsg = true;
        } else {
            // 6. The next older page (with `loadHistory` only).
            if (loadHistory && !chatId.empty()) read = olderPage(chatId);
            state.isGetServerMsg = read.empty();
        }
        // 7. The page goes before what is shown; the chat's stored password
        // packets join those a typed password may open.
        collectPasswordPackets();
        loaded = !read.empty();
        for (const auto& m : read)
            if (m) heightSum += zpChatPagerStoredHeight(*m);
        // Older rows first, then those shown, so the front of the array stays the oldest message,
        // which olderPage and requestArchivePage rely on. After a whole-chat load the array is
        // already empty and nothing is doubled.
        read.insert(read.end(), state.array.begin(), state.array.end());
        state.array = std::move(read);
    }
    // 8. The conversation row follows the newest message.
    refreshLastMessage();
    // 9. Time lines.
    screen.setIsShowTime();
    // 10. The completion, after the current event.
    if (!loaded) return;
    ++state.refreshCount;
    // The screen may be closed before the posted task runs. The weak pointer avoids keeping it
    // alive and lets the task do nothing in that case.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    platform::RunLoop::main().post([weak, msg, heightSum] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).pager().complete(msg, heightSum);
    });
}

std::vector<ZPChatHistoryPager::MsgRef> ZPChatHistoryPager::olderPage(const std::string& chatId) const {
    // With a gap task pending, its endTime goes to the store query as the start time; otherwise 0
    // is passed.
    double start = 0;
    if (!state.taskList.empty() && state.taskList.front() && state.taskList.front()->endTime)
        start = *state.taskList.front()->endTime;
    const int64_t size = pageSizeFor(state.newMsgCount);
    auto& store = *QV_ZPMessageObject::sharedInstance();
    const MsgRef oldest = state.array.empty() ? nullptr : state.array.front();
    const auto key = oldest ? QV_ZPMessageObject::PageKey::of(*oldest) : std::nullopt;
    // By the key of the oldest row shown; a list whose oldest row was not
    // read from the table (a message appended, a notice put in its place)
    // counts its rows instead.
    const auto page = key || state.array.empty()
                          ? store.fetchMessagePageWithUser(chatId, key, size, start)
                          : store.fetchMessageListWithUser(chatId, static_cast<int64_t>(state.array.size()), size, start);
    return page.value_or(std::vector<MsgRef>());
}

// Brings the table in line with the list. Flags and list are read when this runs, not when refresh
// posted it, so the list is checked again for being empty.
void ZPChatHistoryPager::complete(const MsgRef& msg, double heightSum) {
    auto& table = screen.tableView;
    if (!table) return;
    if (state.scrollLine < 1) {
        if (!msg && screen._page != 0) {
            if (state.array.empty()) return;
            table->reloadData();
            // The new rows sit above the old ones, so scrolling down by their total height keeps
            // the earlier top row in view. Rows of 40, 60 and 50 give an offset of 150.
            table->setContentOffset(platform::Point(0, heightSum));
            return;
        }
        table->reloadData();
        if (state.isSyncMsg || state.isGotoLast) table->QV_gotoLastRow(false);
        return;
    }
    // A short whole-chat load keeps all its rows, and its flags stay set, so the next pull-down
    // goes to the archive. The reload waits half a second, hence the second check for the screen
    // and its table.
    if (state.array.size() < kLoadAllTrimAt) {
        std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
        platform::RunLoop::main().postAfter(kLoadAllDelay, [weak] {
            auto self = weak.lock();
            if (!self) return;
            auto& chat = static_cast<QV_ZPChat_QVViewController&>(*self);
            if (!chat.tableView) return;
            chat.tableView->reloadData();
            chat.tableView->QV_gotoLastRow(false);
        });
        return;
    }
    // Trimmed rows are still in the store, so paging returns to reading it by key. With 60 rows
    // the first 45 are erased and 15 remain; the size test above guarantees there are enough to
    // keep.
    state.isGetServerMsg = false;
    state.scrollLine = 0;
    state.array.erase(state.array.begin(), state.array.end() - static_cast<std::ptrdiff_t>(kLoadAllKeep));
    table->reloadData();
    table->QV_gotoLastRow(false);
}

void ZPChatHistoryPager::refreshLastMessage() {
    if (state.array.empty()) return;
    const MsgRef& last = state.array.back();
    if (!last) return;
    if (state.isGroup()) last->isGroup = true;
    // Skips the update when the newest message is mine and its isSend is 0. An unset isSend counts
    // as 1.
    if (!(last->getIsMySend() && last->isSend.value_or(1) == 0)) last->updateLastSend(0);
    if (state.lastMsg) state.lastMsg->content = last->getLastContent();
}

void ZPChatHistoryPager::requestArchivePage() {
    const std::string chatId = state.chatId();
    if (chatId.empty()) return;
    // Started after the empty-id check, since each start needs a reply to stop it:
    // archivePageReply and archivePageFailed both do.
    QV_ZPProgressIndicator::sharedInstance()->start();
    int64_t startMs = kEarliestArchiveMs;
    int64_t endMs = 0;
    const auto& task = state.taskList.empty() ? nullptr : state.taskList.front();
    if (state.isGroup() && task) {
        // The window is the gap itself. In the other case it runs from the earliest archive time
        // up to the oldest shown message, or up to now when the list is empty or that row has no
        // time.
        startMs = zpChatPagerMillis(task->startTime.value_or(0));
        endMs = zpChatPagerMillis(task->endTime.value_or(0));
    } else {
        const auto& oldest = state.array.empty() ? nullptr : state.array.front();
        endMs = zpChatPagerMillis(oldest && oldest->timeSend ? *oldest->timeSend : platform::wallNow());
    }
    auto& server = ZPServer::sharedServer();
    auto reply = screen.chatReply([this](const nlohmann::json&, const nlohmann::json& items) { archivePageReply(items); })
                     .onFail([this](const ZPReply::Request& request, const nlohmann::json&) {
                         QV_ZPChat_QVViewController::requestRefused(request);
                         archivePageFailed();
                         return 0;
                     })
                     .onError([this](const ZPReply::Request& request, const ZPConnectionError&) {
                         QV_ZPChat_QVViewController::requestNotConnected(request);
                         archivePageFailed();
                         return 0;
                     });
    if (state.isGroup())
        server.history().QV_vornelMucMsgsWithRoomId(chatId, startMs, endMs, 0, kGroupArchivePage, reply);
    else
        server.history().QV_vornelMsgsWithReceiver(chatId, startMs, endMs, 0, reply);
}

void ZPChatHistoryPager::archivePageReply(const nlohmann::json& items) {
    QV_ZPProgressIndicator::sharedInstance()->stop();
    if (!items.is_array()) {
        // Nothing is known of what the archive holds: the next pull-down asks again.
        ZPLOG_WARN("chat: an archive page without a list; dropped");
        return;
    }
    const std::string chatId = state.chatId();
    // A copy of the pointer, not a reference: dropTask erases the list entry and would leave a
    // reference dangling.
    const auto task = state.isGroup() && !state.taskList.empty() ? state.taskList.front() : nullptr;
    auto dropTask = [&] {
        task->deleteRow();
        state.taskList.erase(state.taskList.begin());
    };
    if (items.empty()) {
        if (!task) {
            // An empty reply with no gap left means nothing older exists in the window asked, so
            // the pull-down is removed.
            screen.setQv_isShowHeaderPull(false);
            return;
        }
        dropTask();
        // The gap turned out to hold nothing, so paging goes on from the store past it. Left set,
        // isGetServerMsg would make this refresh ask the archive again.
        state.isGetServerMsg = false;
        state.scrollLine = 0;
        refresh(nullptr, true);
        return;
    }
    QV_ZPMessageObject::sharedInstance()->getHistory(items, chatId);
    if (task) {
        // Example: 100 items narrow the gap and leave it for another request; 99 or fewer mean the
        // gap is filled and its task goes.
        if (items.size() > kGapTaskNarrowAbove) {
            // A full page: the gap shrinks to what precedes it and stays.
            if (const auto end = zpChatPagerItemSeconds(items.back())) {
                // The last item is taken as the earliest of the page, so the next request covers
                // from the gap's start to that time.
                task->endTime = *end;
                task->updateEndTime();
            } else {
                ZPLOG_WARN("chat: the archive page's last item has no time; the gap stays as it was");
            }
        } else {
            dropTask();
        }
    } else {
        screen.setQv_isShowHeaderPull(items.size() > kHeaderPullAbove);
        state.array.clear();
        screen._page = 0;
    }
    state.isGetServerMsg = false;
    state.scrollLine = 1;
    refresh(nullptr, true);
}

void ZPChatHistoryPager::jumpNewMsgBtnAction() {
    auto& table = screen.tableView;
    if (table) {
        // Example: 50 rows with 8 unread give row 42, the first unread one. More unread than rows
        // gives row 0, and an empty list fails the next test and scrolls nowhere.
        int row = static_cast<int>(state.array.size()) - state.newMsgCount;
        if (row < 0) row = 0;
        if (row < static_cast<int>(state.array.size())) {
            table->QV_gotoRow(row);
            auto offset = table->contentOffset();
            table->setContentOffset(platform::Point(offset.x, offset.y + table->frame().height() / 2), true);
        }
    }
    if (state.jumpNewMsgBtn) state.jumpNewMsgBtn->setHidden(true);
}

void ZPChatHistoryPager::collectPasswordPackets() {
    auto& packets = state.orderRedPacketArray;
    for (const auto& stored : screen.events().fetchRedPacketListWithType(kPasswordPacketKind)) {
        if (!stored) continue;
        // Checked against the growing list, so running this on each refresh, or a packet already
        // added when it was shown, does not produce duplicates.
        const bool known = std::any_of(packets.begin(), packets.end(), [&](const MsgRef& m) {
            return m && m->messageId == stored->messageId;
        });
        if (!known) packets.push_back(stored);
    }
    // Oldest first, as the shown ones: a typed password opens the newest.
    std::stable_sort(packets.begin(), packets.end(), [](const MsgRef& a, const MsgRef& b) {
        return (a && a->timeSend ? *a->timeSend : 0) < (b && b->timeSend ? *b->timeSend : 0);
    });
}
