/*
 * Turns the chat state's message list into table rows and appends new messages to it. The table
 * asks for the row count, heights and cells; drawing a row also has effects beyond the screen,
 * such as sending a read receipt or storing a send as failed. A new message passes the repeat test
 * and the time-line rule, is appended, and is then shown by inserting one row or by a full reload.
 * Other parts write the list directly, so the id index and the table's row count are compared with
 * it before they are relied on. Delayed work holds the screen weakly.
 */
#include "ZPChatTableSource.h"

#include "LayerAnimation.h"
#include "Log.h"
#include "QV_ReadDelTimeCell.h"
#include "QV_ZPAudio_QVCell.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPImageView.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideo_QVCell.h"
#include "RunLoop.h"
#include "ZPChatCellTable.h"
#include "ZPChatRoomState.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <algorithm>
#include <set>

namespace {

using ZPChatTableMsg = QV_ZPMessageObject;

// Kinds that count as read only once opened, and the read receipt itself.
bool zpChatTableReadWhenOpened(int type) {
    // The receipt kind is in the set so that drawing a receipt does not send another one in answer
    // to it.
    static const std::set<int> kinds = {ZPChatTableMsg::kTypeVoice,    ZPChatTableMsg::kTypeLocation,
                                        ZPChatTableMsg::kTypeVideo,    ZPChatTableMsg::kTypeCard,
                                        ZPChatTableMsg::kTypeFile,     ZPChatTableMsg::kTypeLink,
                                        ZPChatTableMsg::kTypeChatRecord, ZPChatTableMsg::kTypeShareLink,
                                        ZPChatTableMsg::kTypeReadReceipt};
    return kinds.count(type) > 0;
}

} // namespace

int ZPChatTableSource::numberOfRows() const { return static_cast<int>(state.array.size()); }

double ZPChatTableSource::heightForRow(int row) {
    // The table and the list can be out of step for a while, so a row outside the list gets height
    // 0, where cellForRow draws an empty message.
    if (row < 0 || row >= numberOfRows()) return 0;
    const MsgRef& msg = state.array[static_cast<size_t>(row)];
    if (!msg) return 0;
    // Set before measuring, as cellForRow sets it before the cell is filled, so that both work on
    // the same message state.
    if (state.isGroup()) msg->isGroup = true;
    const int type = msg->typeValue();
    if (type == ZPChatTableMsg::kTypeReadDelSetting) return kReadDelSettingRowHeight;
    double height = ZPChatCellTable::cellHeight(*msg);
    // The extras come on top of the height the cell table returns: 200 becomes 210 for a GIF and
    // 220 for a video. Other kinds keep 200.
    if (type == ZPChatTableMsg::kTypeGif) height += kGifExtraHeight;
    if (type == ZPChatTableMsg::kTypeVideo) height += kVideoExtraHeight;
    return height;
}

std::shared_ptr<QV_ZPBaseChat_QVCell> ZPChatTableSource::getCell(platform::TableView& table, const MsgRef& msg,
                                                                 int row) {
    const int type = msg->typeValue();
    // A type without an entry in the cell table goes past the reuse queue: its cell is made anew
    // on each call, with an empty identifier.
    if (!ZPChatCellTable::entryForType(type)) return ZPChatCellTable::makeCell(type, std::string());
    const std::string identifier = ZPChatCellTable::reuseIdentifier(*msg, row);
    // The cast gives null both when no cell is free and when the free one is of another class. In
    // both cases a new cell is made under the same identifier.
    auto cell = std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = ZPChatCellTable::makeCell(type, identifier);
    if (type == ZPChatTableMsg::kTypeVoice) cell->indexNum = row;
    // Done for reused cells as well as new ones, because a reused video cell still carries the row
    // it was last used for.
    if (auto video = std::dynamic_pointer_cast<QV_ZPVideo_QVCell>(cell)) {
        video->videoDelegate = std::static_pointer_cast<QV_ZPVideo_QVCellDelegate>(screen.sharedSelf());
        video->indexTag = row;
    }
    return cell;
}

std::shared_ptr<platform::TableViewCell> ZPChatTableSource::readDelSettingCell(platform::TableView& table,
                                                                               const MsgRef& msg) {
    auto cell = std::dynamic_pointer_cast<QV_ReadDelTimeCell>(table.dequeueReusableCell("QV_ReadDelTimeCell"));
    if (!cell) cell = QV_ReadDelTimeCell::initWithStyle(platform::TableViewCellStyle::Default, "QV_ReadDelTimeCell");
    cell->setMsg(msg);
    // The screen holds the table and the table its cells, so a strong reference in the cell's
    // callback would close a cycle and keep the screen alive.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    cell->clickSettingBtnClick = [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).createRoom();
    };
    return cell;
}

std::shared_ptr<platform::TableViewCell> ZPChatTableSource::cellForRow(platform::TableView& table, int row) {
    // 1. The row's message; past the end an empty one.
    MsgRef msg = row >= 0 && row < numberOfRows() ? state.array[static_cast<size_t>(row)] : nullptr;
    // Covers a null entry in the list as well as a row out of range. The message made here is not
    // put into the list; it lets the steps below work without null tests.
    if (!msg) msg = std::make_shared<ZPChatTableMsg>();
    const auto& person = state.chatPerson();
    // 2. The group's read receipts.
    msg->showRead = person && ZPInteger(person->showRead) != 0;
    const int type = msg->typeValue();
    // 3. The read-once setting row.
    if (type == ZPChatTableMsg::kTypeReadDelSetting) return readDelSettingCell(table, msg);
    // 4. A read-once message is drawn as it is; drawing (an older page
    // among them) never touches the chat's own read-once setting, which
    // the user's switch and the partner's newly arrived messages set.
    const bool burn = QV_ZPBaseChat_QVCell::isBurnMessage(*msg);
    // 5. The group mark.
    if (state.isGroup()) msg->isGroup = true;
    // 6. The read receipt of what is read by being shown.
    if (!zpChatTableReadWhenOpened(type) && !burn) {
        // The role stays 0 outside a room and when no member row of mine is found. A member whose
        // role is kInvisible sends no receipt from here.
        int role = 0;
        if (state.roomId && !state.roomId->empty()) {
            memberData lookup;
            lookup.roomId = state.roomId;
            if (auto mine = lookup.getCardNameById(ZPChatTableMsg::myUserId())) role = mine->role;
        }
        if (role != zpmember::kInvisible) msg->QV_sendAlreadyRead_QVMsg();
    }
    // 7. The cell and its inputs, in the cells' order.
    auto cell = getCell(table, msg, row);
    // The inputs are written on each pass, because a reused cell still holds those of its former
    // row. They have to be in place before the calls of step 10, which take no arguments and so
    // can work only from what the cell holds.
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->isSelectMore = state.isSelectMore;
    cell->room = state.room;
    cell->chatPerson = person;
    cell->isShowRecordCourse = person && !ZPChatState::isOwnDeviceId(person->userId);
    cell->isBanned = screen.roomState().isMutedNow() ? 1 : 0;
    cell->bannedRemind = state.bannedRemind;
    cell->msg = msg;
    cell->isCourse = !state.courseId.empty();
    cell->indexNum = row;
    auto self = screen.sharedSelf();
    cell->delegate = std::static_pointer_cast<ZPSelectorTarget>(self);
    cell->chatCellDelegate = std::static_pointer_cast<ZPChatCellDelegate>(self);
    if (cell->checkBox) {
        // Cleared first, since a reused cell may still show another row's tick. The selection is
        // matched by message id and not by object, so a tick survives when the same message is
        // listed again as a new object. A message without an id gets no tick.
        cell->checkBox->setSelected(false);
        const bool selected = msg->messageId && std::any_of(state.selectMoreArr.begin(), state.selectMoreArr.end(),
                                                            [&](const MsgRef& m) {
                                                                return m && m->messageId == msg->messageId;
                                                            });
        if (selected) cell->checkBox->setSelected(true);
    }
    cell->readDele = &QV_ZPChat_QVViewController::readDeleWithUser;
    // 8. A shake not played yet.
    if (type == ZPChatTableMsg::kTypeShake && msg->fileName().value_or("") != "1") state.shakeMsg = msg;
    // 9. Recall: my own messages; in a group all of them for an administrator.
    cell->isWithdraw = msg->getIsMySend() || (state.isGroup() && state.isAdmin);
    // 10. The configuration, in this order.
    cell->setHeaderImage();
    cell->setCellData();
    cell->setBackgroundImage();
    cell->isShowSendTime();
    // 11. Sending: still waiting in this run, or failed in an earlier one.
    if (msg->isSend.value_or(1) == 0) {
        // A message is still on its way when its id is in this run's send pool or when it was
        // appended here and waits for its receipt. Otherwise it is left over from before: it is
        // stored as -2 and shows the failure mark. A missing isSend counts as 1 and does not come
        // here.
        const auto& pool = ZPXMPP::sharedInstance().poolSend;
        if ((msg->messageId && pool.count(*msg->messageId)) || msg->isShowWait) {
            cell->drawIsSend();
        } else {
            msg->updateIsSend(-2);
            if (cell->sendFailed) cell->sendFailed->setHidden(false);
        }
    }
    // 12. The shake, when its row is the last one.
    if (row == numberOfRows() - 1 && state.shakeMsg) {
        // A shake found in a higher row waits in the state until the last row is drawn. Another
        // one found meanwhile takes its place, so several waiting shakes end in one.
        auto shaking = state.shakeMsg;
        state.shakeMsg.reset();
        shakeScreen(*shaking);
    }
    // 13. A row whose kept height the cell measured anew: measured again
    // once this pass is over, so that the bubble is not cut.
    if (cell->heightCorrected) {
        // Cleared before the request, because the cell lives on after this call and would
        // otherwise ask for a new measuring each time it is drawn.
        cell->heightCorrected = false;
        remeasureRow(msg);
    }
    // 14. Call invitations have an empty row.
    if (type == ZPChatTableMsg::kTypeAudioCallInvite || type == ZPChatTableMsg::kTypeVideoCallInvite) {
        // The platform's cell puts its content view back whenever it is
        // added to a table, so it is hidden as well as taken out.
        if (auto content = cell->contentView()) {
            content->removeFromSuperview();
            content->setHidden(true);
        }
    }
    return cell;
}

// The row number is not carried into the posted work, because the list may change before it runs.
// The message is looked up again by its object: with 20 older messages put in front, row 3 is by
// then row 23. If the row counts differ, the index would name a different row in the table, or
// none, so nothing is reloaded.
void ZPChatTableSource::remeasureRow(const MsgRef& msg) {
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    std::weak_ptr<ZPChatTableMsg> shown = msg;
    platform::RunLoop::main().post([weak, shown] {
        auto self = weak.lock();
        auto m = shown.lock();
        if (!self || !m) return;
        auto& chat = static_cast<QV_ZPChat_QVViewController&>(*self);
        auto& table = chat.tableView;
        const auto at = std::find(chat.array.begin(), chat.array.end(), m);
        if (!table || at == chat.array.end() || table->numberOfRows(0) != static_cast<int>(chat.array.size())) return;
        table->reloadRows({platform::IndexPath(0, static_cast<int>(at - chat.array.begin()))});
    });
}

void ZPChatTableSource::shakeScreen(const QV_ZPMessageObject& msg) {
    auto animation = platform::LayerAnimation::basic("transform.translation.x");
    animation.toValue = msg.getIsMySend() ? -kShakeOffset : kShakeOffset;
    animation.duration = kShakeDuration;
    animation.repeatCount = kShakeRepeats;
    animation.removedOnCompletion = true;
    animation.fillMode = platform::FillMode::Forwards;
    if (state.shakeBgView) {
        state.shakeBgView->setHidden(false);
        std::weak_ptr<platform::View> bg = state.shakeBgView;
        // The backdrop stays for 0.5 s times 2 repeats, which is 1 s, as long as the animation
        // runs. The view is held weakly, so it can go away earlier with its screen.
        platform::RunLoop::main().postAfter(kShakeDuration * kShakeRepeats, [bg] {
            if (auto view = bg.lock()) view->setHidden(true);
        });
    }
    if (auto root = screen.view()) {
        // A shake still running under this key is taken off first, so that two do not overlap.
        root->removeAnimation("transform.translation.x");
        root->addAnimation(animation, "transform.translation.x");
    }
}

void ZPChatTableSource::didSelectRow(int) { screen.hideKeyboard(true); }

void ZPChatTableSource::scrollViewDidScroll(platform::ScrollView& scroll) {
    const double offsetY = scroll.contentOffset().y;
    const double previousY = lastOffsetY_;
    lastOffsetY_ = offsetY;
    if (offsetY <= 0 && state.jumpNewMsgBtn) state.jumpNewMsgBtn->setHidden(true);
    // A finger pulls the header instead; a flick or an animated scroll
    // that reaches the top stops there.
    const double top = scroll.minimumContentOffset().y;
    // True only for the event that arrives at the top, not for later ones while the list rests
    // there, so one arrival asks for one page. With top at 0, going from 12 to 0 counts and going
    // from 0 to 0 does not.
    const bool reachedTop = offsetY <= top && previousY > top;
    const bool byWheel =
        !scroll.isTracking() && !scroll.isDragging() && !scroll.isDecelerating() && !scroll.isAnimatingScroll();
    if (reachedTop && byWheel && screen.qv_isShowHeaderPull() && !state.array.empty()) screen.QV_scrollToPageUp();
}

// Holds the list at its bottom while the first layout passes settle. The offset is content minus
// bounds: 1500 - 600 = 900 shows the last 600 points, while a list shorter than the table stays
// where it is. Each pass before the latch posts its own timer; the earliest ends the hold, and the
// later ones set the same flag again.
void ZPChatTableSource::viewDidLayoutSubviews() {
    auto& table = screen.tableView;
    if (!table || state.scrollBottom) return;
    const double boundsHeight = table->bounds().height();
    const double contentHeight = table->contentSize().height;
    if (contentHeight > boundsHeight) {
        state.isGotoLast = false;
        table->setContentOffset(platform::Point(0, contentHeight - boundsHeight));
    }
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    platform::RunLoop::main().postAfter(kBottomLatchDelay, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).scrollBottom = true;
    });
}

// Call this only when the ids match the list as it stands, since listedInStep vouches for them
// afterwards by these marks. The stored pointers are compared and not followed, so they may
// outlive the messages.
void ZPChatTableSource::noteListed() {
    const auto& array = state.array;
    listed_.size = array.size();
    listed_.storage = array.data();
    listed_.first = array.empty() ? nullptr : array.front().get();
    listed_.last = array.empty() ? nullptr : array.back().get();
    listed_.taken = true;
}

// Takes constant time, as it compares the marks and walks no list. It is false until noteListed
// has run once, which makes the first repeat test build the ids. An empty list is matched with
// null for both ends.
bool ZPChatTableSource::listedInStep() const {
    const auto& array = state.array;
    return listed_.taken && listed_.size == array.size() && listed_.storage == array.data() &&
           listed_.first == (array.empty() ? nullptr : array.front().get()) &&
           listed_.last == (array.empty() ? nullptr : array.back().get());
}

bool ZPChatTableSource::containsMessageId(const std::string& messageId) {
    const auto& array = state.array;
    // The rebuild walks the whole list, for instance after an older page was put in front. Null
    // entries and messages without an id add nothing to the set.
    if (!listedInStep()) {
        listed_.ids.clear();
        for (const MsgRef& m : array)
            if (m && m->messageId) listed_.ids.insert(*m->messageId);
        noteListed();
    }
    // A miss costs one lookup and is final, which spares the walk for a message with a new id. A
    // hit is only a hint and goes on to the search below.
    if (!listed_.ids.count(messageId)) return false;
    // Confirmed in the list: a listed message may have left it, or changed
    // its id, since.
    return std::any_of(array.rbegin(), array.rend(),
                       [&](const MsgRef& m) { return m && m->messageId && *m->messageId == messageId; });
}

// The order matters. The time line is set before the append, because setNewShowTime compares with
// the last listed message and would otherwise compare the new one with itself. A message without
// an id skips the repeat test and is appended each time.
void ZPChatTableSource::QV_show_QVOneMsg(const MsgRef& msg) {
    if (!msg) return;
    // 1. Listed already: nothing.
    if (msg->messageId && containsMessageId(*msg->messageId)) return;
    // 2. Its time line.
    setNewShowTime(msg);
    // 3. Where the list stands.
    auto& table = screen.tableView;
    // These values must be read before the append. Afterwards the last row would be the new
    // message, and the test for standing at the bottom would judge the wrong list.
    const double lastHeight = state.array.empty() ? 0 : heightForRow(numberOfRows() - 1);
    const double offsetY = table ? table->contentOffset().y : 0;
    const double frameHeight = table ? table->frame().height() : 0;
    const double contentHeight = table ? table->contentSize().height : 0;
    // The table has drawn the list as it stands (a page read but not yet
    // shown leaves it behind): only then can one row be inserted.
    const bool tableInStep = table && table->numberOfRows(0) == static_cast<int>(state.array.size());
    // 4. Appended, waiting for its receipt.
    msg->isShowWait = true;
    // Asked before the append, which itself changes the size and perhaps the storage. If the ids
    // were in step, adding one id keeps them so without a rebuild; if not, the next repeat test
    // builds them again.
    const bool indexed = listedInStep();
    state.array.push_back(msg);
    if (indexed) {
        if (msg->messageId) listed_.ids.insert(*msg->messageId);
        noteListed();
    }
    // 5. Shown (a mass send shows nothing).
    if (state.isGroupMessages) return;
    // Red packets are noted before the test for a table, so they are recorded even when there is
    // none to show them.
    const int type = msg->typeValue();
    if (type == ZPChatTableMsg::kTypeExclusiveRedPacket || type == ZPChatTableMsg::kTypeRedPacket)
        state.orderRedPacketArray.push_back(msg);
    if (!table) return;
    if (tableInStep) table->QV_insertRow(numberOfRows() - 1, 0);
    else table->reloadData();
    // The reader counts as at the bottom when the visible end is less than one last-row height
    // from the content's end: 880 + 600 against 1500 leaves 20, which is under a row of 60. With
    // an empty list before the append, lastHeight is 0 and the test fails. My own message scrolls
    // in either case.
    const bool atBottom = std::abs(offsetY + frameHeight - contentHeight) < lastHeight;
    if (atBottom || msg->getIsMySend()) {
        std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
        platform::RunLoop::main().postAfter(kScrollAfterAppend, [weak] {
            auto self = weak.lock();
            if (!self) return;
            auto& chat = static_cast<QV_ZPChat_QVViewController&>(*self);
            if (chat.tableView) chat.tableView->QV_gotoLastRow(false);
        });
    }
}

void ZPChatTableSource::applyShowTime(QV_ZPMessageObject& msg, bool show) {
    // Lets setIsShowTime run over the whole list while storing and measuring again only the
    // messages whose flag changes.
    if (msg.isShowTime == show) return;
    msg.isShowTime = show;
    msg.updateIsShowTime();
    msg.chatMsgHeight = "0";
    msg.updateChatMsgHeight();
}

void ZPChatTableSource::setIsShowTime() {
    double previous = 0;
    bool first = true;
    for (const auto& msg : state.array) {
        if (!msg) continue;
        const double sent = msg->timeSend.value_or(0);
        // Each message is compared with its direct predecessor, not with the last one that showed
        // a time line. Sent at 0, 800, 1600 and 2600, only the first and the last show it, as the
        // gaps are 800, 800 and 1000. A gap of exactly 900 shows none.
        applyShowTime(*msg, first || sent - previous > kTimeLineGap);
        first = false;
        previous = sent;
    }
}

void ZPChatTableSource::setNewShowTime(const MsgRef& msg) {
    const MsgRef* last = nullptr;
    for (auto it = state.array.rbegin(); it != state.array.rend(); ++it)
        if (*it) {
            last = &*it;
            break;
        }
    // With nothing listed, the time before counts as 0, so an ordinary time in seconds since 1970
    // is far over the gap and the first message shows its time line.
    const double previous = last ? (*last)->timeSend.value_or(0) : 0;
    applyShowTime(*msg, msg->timeSend.value_or(0) - previous > kTimeLineGap);
}

void ZPChatTableSource::setNickName(const std::string& nickName) {
    // An empty name keeps the stored one, but the table is reloaded all the same.
    if (!nickName.empty()) state.userNickName = nickName;
    if (screen.tableView) screen.tableView->reloadData();
}

std::string ZPChatTableSource::getContentMsg(const nlohmann::json& value) {
    if (!value.is_string()) return {};
    const auto& text = value.get_ref<const std::string&>();
    // Parsing with exceptions off gives a discarded value for plain text, which is no object, so
    // the text comes back unchanged. The text 12 is valid JSON but no object and also stays as it
    // is. {"text":"Hi"} gives Hi, and an object without a string "text" gives an empty result.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_object()) return text;
    auto it = parsed.find("text");
    if (it == parsed.end() || !it->is_string()) return {};
    return it->get<std::string>();
}
