#include "ZPChatHistoryPager.h"

#include "Log.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ZPSynTask.h"

#include <cmath>
#include <cstdlib>

namespace {

double zpChatPagerStoredHeight(const QV_ZPMessageObject& msg) {
    if (!msg.chatMsgHeight || msg.chatMsgHeight->empty()) return 0;
    const double h = std::strtod(msg.chatMsgHeight->c_str(), nullptr);
    return std::isfinite(h) ? h : 0;
}

} // namespace

int64_t ZPChatHistoryPager::pageSizeFor(int32_t newMsgCount) {
    return newMsgCount <= kPageSize ? kPageSize : newMsgCount;
}

void ZPChatHistoryPager::messageSync() {
    // The archive sync of what arrived while the app was not receiving
    // comes with the history sync; the first page is the store's.
    state.isSyncMsg = true;
    refresh(nullptr, true);
}

void ZPChatHistoryPager::pageUp() {
    if (screen._isLoading) return;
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
        std::vector<MsgRef> read;
        if (state.scrollLine != 0) {
            // 5. The whole stored chat.
            read = QV_ZPMessageObject::sharedInstance()->fetchAllMessageListWithUser(chatId).value_or(read);
            state.array.clear();
            state.isGetServerMsg = true;
        } else {
            // 6. The next older page (with `loadHistory` only).
            if (loadHistory && !chatId.empty()) {
                double start = 0;
                if (!state.taskList.empty() && state.taskList.front() && state.taskList.front()->endTime)
                    start = *state.taskList.front()->endTime;
                read = QV_ZPMessageObject::sharedInstance()
                           ->fetchMessageListWithUser(chatId, static_cast<int64_t>(state.array.size()),
                                                      pageSizeFor(state.newMsgCount), start)
                           .value_or(read);
            }
            state.isGetServerMsg = read.empty();
        }
        // 7. The page goes before what is shown.
        loaded = !read.empty();
        for (const auto& m : read)
            if (m) heightSum += zpChatPagerStoredHeight(*m);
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
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    platform::RunLoop::main().post([weak, msg, heightSum] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).pager().complete(msg, heightSum);
    });
}

void ZPChatHistoryPager::complete(const MsgRef& msg, double heightSum) {
    auto& table = screen.tableView;
    if (!table) return;
    if (state.scrollLine < 1) {
        if (!msg && screen._page != 0) {
            if (state.array.empty()) return;
            table->reloadData();
            table->setContentOffset(platform::Point(0, heightSum));
            return;
        }
        table->reloadData();
        if (state.isSyncMsg || state.isGotoLast) table->QV_gotoLastRow(false);
        return;
    }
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
    if (!(last->getIsMySend() && last->isSend.value_or(1) == 0)) last->updateLastSend(0);
    if (state.lastMsg) state.lastMsg->content = last->getLastContent();
}

void ZPChatHistoryPager::requestArchivePage() {
    // The archive page (one-to-one "vornel/zin_msgs", group
    // "vornel/zin_muc_msgs") comes with the history sync.
    notBuilt("pager", "requestArchivePage");
}

void ZPChatHistoryPager::jumpNewMsgBtnAction() {
    auto& table = screen.tableView;
    if (table) {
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
