#pragma once

#include "ZPChatPart.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPAudio_QVCell;
class QV_ZPBaseChat_QVCell;
class QV_ZPMessageObject;

// What the session and the cells post about the open chat, kept in step
// with the list: new messages (shown when they are this chat's), delivery
// and read receipts, recalls (a recall of the partner's arrives as the
// notice the session stored in the recalled row's place and is shown there;
// one made on another of my devices turns the row into a one-space notice;
// my own, once its receipt is in, turns the row into the notice that I
// recalled it, stored over the row), burnt read-once messages, the cells' resend, delete and readers requests,
// continuous voice playback, and the chat's password red packets.
//
// Ids are compared whole: a receipt or a recall is this chat's when its
// sender or receiver is the partner (my own devices' chats included, whose
// partner is "<me>_<kind>"), or its receiver the room. Every list index a
// notification or a field names is checked before use; a row outside the
// table is not reloaded. The store's side of burns and of the partner's
// recalls is the session's: this part only changes the list and its rows.
//
// A burst of burnt messages costs one extra reload: each burn checks,
// kReadDelBatchDelay seconds later, whether more than kReadDelBatchSize
// burnt since the last batched reload. Main thread only.
class ZPChatEventHandler : public ZPChatPart {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    static constexpr double kReadDelBatchDelay = 2;
    static constexpr int32_t kReadDelBatchSize = 5;

    using ZPChatPart::ZPChatPart;

    // ---- the observers
    void audioPlayEnd(const std::shared_ptr<QV_ZPAudio_QVCell>& finished);
    void resendMsgNotif(int64_t index);
    void deleteMsgNotif(int64_t index);
    void showReadPersons(int index);
    void readTypeMsgCome(const MsgRef& receipt);
    void readTypeMsgReceipt(const MsgRef& receipt);
    void newMsgCome(const MsgRef& msg);
    void newReceipt(const MsgRef& receipt);
    void withdrawNotifi(const MsgRef& notice);

    // ---- what the rest of the screen calls
    // Takes the message (by identity) off the list, stopping the countdowns
    // of the visible texts, and reloads the table.
    void deleteMsg(const MsgRef& msg);
    // A read-once message burnt: mine, once read, shows as the notice that
    // it was seen (the store's notice when it has one); otherwise it leaves
    // the list.
    void readDeleWithUser(const MsgRef& msg);
    // The visible cell of a row of the list; none off screen or outside.
    std::shared_ptr<QV_ZPBaseChat_QVCell> getCell(int64_t index) const;
    // The stored password red packets of this chat; empty without a user,
    // a table or a packet.
    std::vector<MsgRef> fetchRedPacketListWithType(int64_t type = 0) const;
    // Marks the stored packet opened; false when nothing could be written.
    bool changeMessageRedPacketStatus(const std::string& packetId) const;
    // Marks the listed packet opened, in the list and the password packets.
    void changeMessageArrFileSize(const std::string& packetId);

    // Whether a message, receipt or recall notice is this chat's.
    bool belongsToChat(const QV_ZPMessageObject& msg) const;

private:
    void refreshTitle();
    // The partner's (or my other device's) read-once setting, from the
    // message just shown.
    void followReadDel(const MsgRef& msg);
    // A recall made on another of my devices.
    void recallFromMyDevice(const QV_ZPMessageObject& recall);
    // My recall was delivered: the row of the recalled message.
    void showMyRecall(size_t row);
    void checkReadDelBatch();
    // Reloads one row when the table has it.
    void reloadRow(int64_t row) const;
    void reloadTable() const;
    // The list index a cell's notification carries; none outside the list.
    std::optional<size_t> listIndexOf(int64_t index) const;
    // The first entry (from the end with `fromEnd`) of that message id.
    std::optional<size_t> findMessage(const std::string& messageId, bool fromEnd = false) const;
};
