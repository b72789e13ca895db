// The open chat's incoming events, in the order of the header: the
// observers, then what the rest of the screen calls (removal, burns, cells,
// red packets). The table's own rules (appending, time lines, the sending
// state) are ZPChatTableSource's.

#include "ZPChatEventHandler.h"

#include "Log.h"
#include "NotificationCenter.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPAudio_QVCell.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPConstant.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPReadList_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ChatMoreButton.h"
#include "Clock.h"
#include "RunLoop.h"
#include "TextUtf8.h"
#include "ZPChatSendPipeline.h"
#include "ZPChatTextLayouts.h"
#include "ZPChatTitle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPSystemAccounts.h"
#include "ZPXMPP.h"

#include <algorithm>

namespace {

using ZPChatEventMsg = QV_ZPMessageObject;

// Two ids name the same account or room: both set and equal as a whole
// (letters without case, as the session compares them).
bool zpChatEventSameId(const std::optional<std::string>& a, const std::string& b) {
    // An empty or missing id matches nothing, so callers may pass an empty string for a partner or
    // room they do not have and still get false.
    return a && !a->empty() && !b.empty() && platform::equalIgnoringCase(*a, b);
}

} // namespace

// ---- whose event it is

bool ZPChatEventHandler::belongsToChat(const QV_ZPMessageObject& msg) const {
    // In a group the room is compared with toUserId alone, because the room is the addressee
    // whoever wrote the message. This relies on isGroup() being true only while roomJid is set.
    if (state.isGroup()) return zpChatEventSameId(msg.toUserId, *state.roomJid);
    const auto& person = state.chatPerson();
    if (!person) return false;
    return zpChatEventSameId(msg.fromUserId, person->userId) || zpChatEventSameId(msg.toUserId, person->userId);
}

void ZPChatEventHandler::refreshTitle() {
    // onlinestate makes this a one-time step: the first call in a one-to-one or isGroupMessages
    // chat sets it, and later calls return here until something else resets it. It is set before
    // the checks below, so a course chat or a chat without a person uses it up too.
    if (state.isGroup() || state.onlinestate) return;
    state.onlinestate = true;
    if (state.isGroupMessages) {
        screen.setTitle(localized("ZP_GroupHair"));
        return;
    }
    const auto& person = state.chatPerson();
    if (!state.courseId.empty() || !person) return;
    // The number only counts when it prints back as exactly the same text. An id such as "007"
    // would print as "7" and so is never taken for a system account, whatever the number is.
    const int64_t id = ZPIntegerOfText(person->userId);
    // A system account is titled by its nickname alone.
    const bool system = zpaccount::isSystemId(id) && std::to_string(id) == person->userId;
    // The remark name wins over the nickname when it is set and not empty.
    if (!system && person->remarkName && !person->remarkName->empty())
        screen.setTitle(*person->remarkName);
    else
        screen.setTitle(person->userNickname);
}

// ---- new messages

void ZPChatEventHandler::newMsgCome(const MsgRef& msg) {
    if (!msg) return;
    if (!msg->getIsMySend()) refreshTitle();
    // Live rooms have screens of their own.
    if ((msg->toUserId && QV_ZPLiveJid_QVManager::containsJid(*msg->toUserId)) ||
        (msg->fromUserId && QV_ZPLiveJid_QVManager::containsJid(*msg->fromUserId)))
        return;
    const auto& person = state.chatPerson();
    // Without a person the partner stays empty, and an empty id matches nothing in the comparisons
    // below.
    const std::string partner = person ? person->userId : std::string();
    // Handled ahead of the visibility test, so the block state is cleared even when the message
    // itself has no row to show.
    if (msg->typeValue() == ZPChatEventMsg::kTypeFriendUnblack && zpChatEventSameId(msg->fromUserId, partner))
        state.isBeenBlack = 0;
    if (!msg->isVisible()) return;

    // A group message also comes this way while a one-to-one chat is open, so it never reaches the
    // recall and read-once rules further down. It is listed only if its toUserId or fromId names
    // the open partner or room.
    if (state.isGroup() || msg->getIsGroup()) {
        if (msg->isRepeat) return;
        const std::string room = state.roomJid.value_or(std::string());
        if (zpChatEventSameId(msg->toUserId, partner) || zpChatEventSameId(msg->toUserId, room) ||
            zpChatEventSameId(msg->fromId, partner) || zpChatEventSameId(msg->fromId, room))
            screen.QV_show_QVOneMsg(msg);
        return;
    }

    // From here on the message is one-to-one and visible. The order matters: my own recall is
    // taken out first, then messages of other chats, and only what is left is shown and followed
    // for its read-once value.
    const int type = msg->typeValue();
    // A notice sent as one or written here (a relation tip, a recall's
    // notice) rather than made by the store of a payment or screenshot
    // message: shown like any other of this chat, once (a notice already
    // listed, as the chat's own recall notices are, stays as it is); it
    // says nothing of the read-once state.
    const bool plainNotice = type == ZPChatEventMsg::kTypeTip && !msg->isShowRemind;
    // There is no test for the chat here; the recall names a message id, and recallFromMyDevice
    // does nothing when that id is not in this chat's list.
    if (type == ZPChatEventMsg::kTypeRecall && msg->getIsMySend()) {
        recallFromMyDevice(*msg);
        return;
    }
    const std::string me = ZPChatEventMsg::myUserId();
    // With me as "100" and the partner as "200", messages 200 to 100 and 100 to 200 pass, while
    // 100 to 300 is dropped because it belongs to another chat.
    const bool fromPartner = zpChatEventSameId(msg->fromUserId, partner);
    const bool mineToPartner = zpChatEventSameId(msg->fromUserId, me) && zpChatEventSameId(msg->toUserId, partner);
    if (!fromPartner && !mineToPartner) return;
    if (fromPartner) screen.titleBar().partnerMessageCame();
    screen.QV_show_QVOneMsg(msg);
    if (!plainNotice) followReadDel(msg);
}

// The message's read-once value becomes the chat's: it is copied to the state, to my user object
// and to the person, so the latest message followed decides. A missing value counts as 0 and
// switches the mode off.
void ZPChatEventHandler::followReadDel(const MsgRef& msg) {
    const int readDel = msg->isReadDel.value_or(0);
    const auto& person = state.chatPerson();
    const auto me = QV_ZPUserObject::sharedUserInstance();
    state.myReadDel = readDel;
    if (me) me->isOpenReadDel = readDel;
    if (person) person->isOpenReadDel = readDel;
    // Only a partner's message with a non-zero value puts the clock on the navigation button, and
    // only then is the person's value stored through QV_updateIsOpenReadDel. My own messages, and
    // a value of 0, end with the button's "more" style.
    if (!msg->getIsMySend() && readDel != 0) {
        if (state.rightNaviBtn) state.rightNaviBtn->setClockTitleWithIndex(readDel);
        screen.sendPipeline().readReadDelMsg(msg);
        if (person) person->QV_updateIsOpenReadDel();
        return;
    }
    if (state.rightNaviBtn) state.rightNaviBtn->setMoreStyle();
}

void ZPChatEventHandler::recallFromMyDevice(const QV_ZPMessageObject& recall) {
    // The recall carries the id of the recalled message in its content. An empty or unlisted id
    // ends here with nothing changed.
    const auto row = findMessage(recall.content.value_or(std::string()));
    if (!row) return;
    // The listed object is changed in place, so the row keeps its position and its message id
    // while it turns into a notice.
    const MsgRef& recalled = state.array[*row];
    recalled->isShowTime = false;
    recalled->type = ZPChatEventMsg::kTypeTip;
    recalled->content = std::string(" ");
    recalled->fromUserId = ZPChatEventMsg::myUserId();
    recalled->toUserId = state.chatId();
    // The chat's last message follows only when the recalled row is the final one: in a list of 5
    // that is row 4, since 4 + 1 equals the size.
    if (*row + 1 == state.array.size() && state.lastMsg) state.lastMsg->content = recalled->content;
    recalled->updateLastSend(0);
    recalled->update();
    recalled->notifyNewMsg();
    QV_ZPProgressIndicator::sharedInstance()->stop();
    reloadRow(static_cast<int64_t>(*row));
}

// My recalled message becomes the notice that I recalled it, in the list
// and over its stored row, as the partner's recalls leave theirs.
void ZPChatEventHandler::showMyRecall(size_t row) {
    // Expects a valid row holding a message; newReceipt makes sure of both before it calls.
    const MsgRef recalled = state.array[row];
    recalled->type = ZPChatEventMsg::kTypeTip;
    recalled->content = localized("ZP_YouRecalledAMessage");
    // The notice must not carry the old message's read-once value on.
    recalled->isReadDel = 0;
    // The notice keeps the message id, and the layouts are kept by that id, so the old text's
    // height and layout have to go before the row is drawn again.
    recalled->chatMsgHeight = std::string("0");
    if (recalled->messageId) ZPChatTextLayouts::shared().forget(*recalled->messageId);
    if (!recalled->update()) ZPLOG_WARN("chat: the notice of a recalled message could not be stored");
    if (row + 1 == state.array.size()) {
        if (state.lastMsg) state.lastMsg->content = recalled->content;
        recalled->updateLastSend(0);
    }
    reloadRow(static_cast<int64_t>(row));
}

// ---- receipts

void ZPChatEventHandler::newReceipt(const MsgRef& receipt) {
    // Two kinds of receipt arrive here. A recall receipt is settled first and without the chat
    // test, since it names the recalled message in its content; an ordinary one updates the
    // sending state of the message whose id it shares.
    if (!receipt) return;
    if (receipt->typeValue() == ZPChatEventMsg::kTypeRecall) {
        // My recall went through: the recalled message goes, found by the
        // id the recall names (the list may have changed since it started).
        std::optional<size_t> row;
        const std::string recalledId = receipt->content.value_or(std::string());
        // withdrawIndex is only a hint and is used if that row still holds the named id. If the
        // recall started at row 7 and two earlier rows have gone since, row 7 no longer matches
        // and the search finds the message at row 5.
        const int64_t at = state.withdrawIndex;
        if (at >= 0 && static_cast<size_t>(at) < state.array.size() && state.array[static_cast<size_t>(at)] &&
            state.array[static_cast<size_t>(at)]->messageId == recalledId)
            row = static_cast<size_t>(at);
        else
            row = findMessage(recalledId);
        if (row) showMyRecall(*row);
        // The indicator stops even when the message is no longer listed; otherwise it would keep
        // running after a finished recall.
        QV_ZPProgressIndicator::sharedInstance()->stop();
        return;
    }
    if (!belongsToChat(*receipt) || !receipt->messageId) return;
    // Searched from the end, as a receipt mostly concerns a message sent a moment ago.
    const auto row = findMessage(*receipt->messageId, true);
    if (!row) return;
    const MsgRef& listed = state.array[*row];
    // The list's own record keeps the state the cell now draws.
    if (listed != receipt) listed->isSend = receipt->isSend;
    // Without a cell there is nothing to draw; the state is already in the list's record for when
    // the row is next shown.
    auto cell = getCell(static_cast<int64_t>(*row));
    if (!cell) return;
    if (listed != receipt) cell->msg = receipt;
    cell->drawIsSend();
}

void ZPChatEventHandler::readTypeMsgCome(const MsgRef& receipt) {
    if (!receipt) return;
    refreshTitle();
    if (!belongsToChat(*receipt)) return;
    // The session posts only a receipt it kept: one per reader.
    const auto row = findMessage(receipt->content.value_or(std::string()));
    if (!row) return;
    // A copy of the pointer, not a reference into the list: the burn at the end may erase the row,
    // and the message has to outlive that.
    const MsgRef read = state.array[*row];
    // Only my own messages take the read state here. It is set before the burn step, so
    // readDeleWithUser finds isRead at 1 and turns my message into a notice instead of removing
    // it.
    if (read->getIsMySend()) {
        read->isRead = 1;
        read->readTime = platform::wallNow();
        read->isSend = 1;
    }
    // A missing count is taken as 0, so the first reader makes it 1.
    read->readPersons = read->readPersons.value_or(0) + 1;
    auto cell = getCell(static_cast<int64_t>(*row));
    if (cell) {
        cell->drawIsRead();
        cell->drawIsSend();
    }
    // A visible cell counts down by itself.
    if (QV_ZPBaseChat_QVCell::isBurnMessage(*read) && !cell) readDeleWithUser(read);
}

void ZPChatEventHandler::readTypeMsgReceipt(const MsgRef& receipt) {
    if (!receipt) return;
    // The receipt's content names the message that was read. Unlike readTypeMsgCome, this marks
    // the message read whoever sent it, and starts no burn.
    const auto row = findMessage(receipt->content.value_or(std::string()));
    if (!row) return;
    const MsgRef& read = state.array[*row];
    read->isRead = 1;
    read->isSend = 1;
    read->readPersons = read->readPersons.value_or(0) + 1;
    if (auto cell = getCell(static_cast<int64_t>(*row))) {
        cell->drawIsSend();
        cell->drawIsRead();
    }
}

// ---- recalls by the partner

void ZPChatEventHandler::withdrawNotifi(const MsgRef& notice) {
    if (!notice) return;
    if (!notice->messageId || !belongsToChat(*notice)) return;
    // The session has stored the notice over the recalled row: it takes the
    // row's place.
    for (size_t row = state.array.size(); row-- > 0;) {
        // A reference into the list, so what the notice takes over from the old message has to be
        // read before the row is assigned.
        const MsgRef& listed = state.array[row];
        if (!listed || listed->messageId != notice->messageId) continue;
        notice->isGroup = state.isGroup();
        // The time line above the row stays as it was, because the notice stands in the same
        // place.
        notice->isShowTime = listed->isShowTime;
        notice->chatMsgHeight = std::string("0");
        ZPChatTextLayouts::shared().forget(*notice->messageId);
        state.array[row] = notice;
        if (state.lastMsg && row + 1 == state.array.size()) state.lastMsg->content = notice->content;
        reloadRow(static_cast<int64_t>(row));
    }
}

// ---- the cells' requests

std::optional<size_t> ZPChatEventHandler::listIndexOf(int64_t index) const {
    // Cells send the index they were given, which may be out of date by now. A negative index, one
    // past the end and a row without a message are all refused, so callers can use the result
    // without further checks.
    if (index < 0 || static_cast<size_t>(index) >= state.array.size() || !state.array[static_cast<size_t>(index)]) {
        ZPLOG_DEBUG("chat events: a cell request for a row outside the list; ignored");
        return std::nullopt;
    }
    return static_cast<size_t>(index);
}

void ZPChatEventHandler::deleteMsgNotif(int64_t index) {
    const auto row = listIndexOf(index);
    if (!row) return;
    // The copy keeps the message alive while deleteMsg erases its entry. deleteMsg works on the
    // list and the table only, so deleteRow is called here separately.
    const MsgRef msg = state.array[*row];
    msg->deleteRow();
    deleteMsg(msg);
}

void ZPChatEventHandler::resendMsgNotif(int64_t index) {
    const auto row = listIndexOf(index);
    if (!row) return;
    const MsgRef msg = state.array[*row];
    // The state goes back to 0 before the cell is drawn, so the row shows the new attempt at once
    // rather than the old failure.
    msg->updateIsSend(0);
    state.selCell = getCell(static_cast<int64_t>(*row));
    if (state.selCell) state.selCell->drawIsSend();
    // A missing isUpload counts as uploaded, so such a message is sent directly; only an explicit
    // 0 leads to the upload below.
    if (msg->isUpload.value_or(1) != 0) {
        ZPXMPP::sharedInstance().sendMessage(msg, state.roomJid);
        return;
    }
    // Uploaded again under the message's own key; the result sends it.
    screen.sendPipeline().uploadThenSend(msg, msg->fileName().value_or(std::string()));
}

void ZPChatEventHandler::showReadPersons(int index) {
    if (screen.recording) return;
    const auto row = listIndexOf(index);
    if (!row) return;
    auto list = std::make_shared<QV_ZPReadList_QVVC>();
    list->msg = state.array[*row];
    list->room = state.room;
    list->init();
    ZPNavigation::push(list);
}

void ZPChatEventHandler::audioPlayEnd(const std::shared_ptr<QV_ZPAudio_QVCell>& finished) {
    if (!finished) return;
    state.lastIndex = finished->indexNum;
    // A read-once voice message does not lead on to the next one.
    if (finished->msg && QV_ZPBaseChat_QVCell::isBurnMessage(*finished->msg)) return;
    // Any negative index becomes -1, so that the increment in the loop starts at row 0.
    if (state.lastIndex < 0) state.lastIndex = -1;
    const int64_t count = static_cast<int64_t>(state.array.size());
    // Looks for the partner's next unread voice message. If row 3 has finished, row 4 is text, row
    // 5 is my own voice and row 6 is the partner's unread one, row 6 is chosen. With none left,
    // lastIndex ends at the list's size.
    while (++state.lastIndex < count) {
        const MsgRef& next = state.array[static_cast<size_t>(state.lastIndex)];
        if (!next || next->typeValue() != ZPChatEventMsg::kTypeVoice || next->isRead.value_or(0) == 1 ||
            next->getIsMySend())
            continue;
        if (finished->audioPlayer) finished->audioPlayer->qv_stop();
        // Only a row whose cell the table can supply starts playing; without one the chain ends
        // here, and no later row is tried.
        auto cell = std::dynamic_pointer_cast<QV_ZPAudio_QVCell>(getCell(state.lastIndex));
        if (cell && cell->audioPlayer) cell->audioPlayer->qv_switch();
        return;
    }
}

// ---- removal and burns

void ZPChatEventHandler::deleteMsg(const MsgRef& msg) {
    if (!msg) return;
    // Runs before the erase, while the row numbers still match the table's cells. The countdown
    // stops on every text cell the table has, not just on the one being removed.
    for (size_t row = 0; row < state.array.size(); ++row) {
        const MsgRef& entry = state.array[row];
        if (!entry || entry->typeValue() != ZPChatEventMsg::kTypeText) continue;
        if (auto cell = getCell(static_cast<int64_t>(row))) cell->stopReadDelTimer();
        // When the last of several rows goes, the one before it becomes the chat's last message:
        // of 5 rows, removing row 4 makes row 3 the last.
        if (row > 0 && row + 1 == state.array.size() && msg->messageId && entry->messageId == msg->messageId) {
            state.lastMsg = state.array[row - 1];
            if (state.lastMsg) state.lastMsg->updateLastSend(0);
        }
    }
    // The entry is found by pointer, not by id, so a caller holding another object with the same
    // id has to pass the list's own one, as readDeleWithUser does.
    auto it = std::find(state.array.begin(), state.array.end(), msg);
    if (it == state.array.end()) return;
    state.array.erase(it);
    ++state.refreshCount;
    reloadTable();
}

// Ends a read-once message. My own stays as a notice once it has been read and is removed if it
// has not; the partner's is removed in either case.
void ZPChatEventHandler::readDeleWithUser(const MsgRef& msg) {
    if (!msg) return;
    ++state.readDelNum;
    if (msg->getIsMySend()) {
        const auto row = findMessage(msg->messageId.value_or(std::string()));
        if (row) {
            const MsgRef listed = state.array[*row];
            if (listed->isRead.value_or(0) == 1) {
                // The notice the session stored when the partner read it.
                const auto stored = listed->getMsgWithMsgId(listed->messageId.value_or(std::string()));
                const bool storedNotice = stored && stored->typeValue() == ZPChatEventMsg::kTypeTip &&
                                          stored->content && !stored->content->empty();
                listed->type = ZPChatEventMsg::kTypeTip;
                // The stored notice's text is preferred, so the row reads the same now as after
                // the chat is loaded again; the localized text fills in when there is none.
                listed->content = storedNotice ? *stored->content : localized("ZP_OtherLookedYourReadingMsg");
                listed->isReadDel = 0;
                listed->isShowTime = false;
                listed->chatMsgHeight = std::string("0");
                reloadTable();
            } else {
                deleteMsg(listed);
            }
        }
    } else {
        // The message may be a separate object from the listed one. If the pointer is not found,
        // the id leads to the list's own entry.
        auto it = std::find(state.array.begin(), state.array.end(), msg);
        if (it != state.array.end()) {
            deleteMsg(msg);
        } else if (const auto row = findMessage(msg->messageId.value_or(std::string()))) {
            deleteMsg(state.array[*row]);
        }
    }
    // The check runs later and the screen may be closed by then; the weak pointer lets it go and
    // turns the check into nothing.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    platform::RunLoop::main().postAfter(kReadDelBatchDelay, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).events().checkReadDelBatch();
    });
}

void ZPChatEventHandler::checkReadDelBatch() {
    // Every burn posts its own check, but the table is reloaded only once more than
    // kReadDelBatchSize burns have gathered. The reset makes the remaining checks of the same
    // burst return here; a smaller count is kept and added to by later burns.
    if (state.readDelNum <= kReadDelBatchSize) return;
    state.readDelNum = 0;
    reloadTable();
}

// ---- rows and cells

std::shared_ptr<QV_ZPBaseChat_QVCell> ZPChatEventHandler::getCell(int64_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= state.array.size() || !screen.tableView) return nullptr;
    // The list can be ahead of the table between an append and the reload, and the table must not
    // be asked for a row it has not loaded. Callers have to expect null.
    if (index >= screen.tableView->numberOfRows(0)) return nullptr;
    return std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(
        screen.tableView->cellForRowAtIndexPath({0, static_cast<int>(index)}));
}

void ZPChatEventHandler::reloadRow(int64_t row) const {
    auto& table = screen.tableView;
    if (!table || row < 0 || static_cast<size_t>(row) >= state.array.size()) return;
    // The table's rows as last loaded: a row it does not have yet comes
    // with the next reload.
    if (row >= table->numberOfRows(0) || table->numberOfRows(0) != static_cast<int>(state.array.size())) return;
    table->QV_reloadRow(static_cast<int>(row), 0);
}

void ZPChatEventHandler::reloadTable() const {
    if (screen.tableView) screen.tableView->reloadData();
}

std::optional<size_t> ZPChatEventHandler::findMessage(const std::string& messageId, bool fromEnd) const {
    // Callers turn a missing id into an empty string, so this stops such a lookup from matching a
    // message whose id is empty.
    if (messageId.empty()) return std::nullopt;
    const size_t count = state.array.size();
    for (size_t i = 0; i < count; ++i) {
        // Counting up and mirroring the index avoids running an unsigned counter below zero: with
        // 5 rows and fromEnd, i = 0 gives row 4 and i = 4 gives row 0.
        const size_t row = fromEnd ? count - 1 - i : i;
        const MsgRef& m = state.array[row];
        if (m && m->messageId == messageId) return row;
    }
    return std::nullopt;
}

// ---- red packets

std::vector<ZPChatEventHandler::MsgRef> ZPChatEventHandler::fetchRedPacketListWithType(int64_t) const {
    return ZPChatEventMsg::fetchPasswordRedPackets(state.chatId());
}

bool ZPChatEventHandler::changeMessageRedPacketStatus(const std::string& packetId) const {
    return ZPChatEventMsg::markRedPacketOpened(state.chatId(), packetId);
}

void ZPChatEventHandler::changeMessageArrFileSize(const std::string& packetId) {
    if (packetId.empty()) return;
    // Goes through the whole list without stopping at the first match, so every row that shows
    // this packet is updated and redrawn.
    for (size_t row = state.array.size(); row-- > 0;) {
        const MsgRef& m = state.array[row];
        if (!m || m->objectId != packetId) continue;
        m->fileSize = 2;
        reloadRow(static_cast<int64_t>(row));
    }
    // These entries may be objects other than the listed ones, so they get the same value; they
    // have no rows here to reload.
    for (const auto& m : state.orderRedPacketArray)
        if (m && m->objectId == packetId) m->fileSize = 2;
}
