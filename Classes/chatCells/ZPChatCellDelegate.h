#pragma once

#include <cstdint>

class QV_ZPBaseChat_QVCell;

// What a message cell asks of the screen that hosts it (the chat screen):
// the actions of the long-press menu, the check box of multi-select mode
// and the resend of a failed message. Every call carries the calling cell
// and its row (the cell's indexNum). The host owns the message list; a cell
// never changes it. Main thread only.
class ZPChatCellDelegate {
public:
    virtual ~ZPChatCellDelegate() = default;

    // Reply quoting the row's message.
    virtual void chatCellReplyIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    // Delete the message (from the list, the store and the server).
    virtual void chatCellDeleteIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    // Forward the message.
    virtual void chatCellRelayIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    // Add the message to my favourites with the collect type, or (type 6)
    // its picture to my emoticons.
    virtual void chatCellFavoritIndexNumType(QV_ZPBaseChat_QVCell& cell, int32_t indexNum, uint64_t type) = 0;
    // Recall the message.
    virtual void chatCellWithdrawIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    // Enter multi-select mode.
    virtual void chatCellSelectMoreIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    // The check box of the row changed to `isSelect`.
    virtual void chatCellCheckBoxSelectIndexNumIsSelect(QV_ZPBaseChat_QVCell& cell, int32_t indexNum,
                                                        bool isSelect) = 0;
    // Start or stop recording a course at this row.
    virtual void chatCellStartRecordIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    virtual void chatCellStopRecordIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    // Offer to delete the failed message or send it again.
    virtual void chatCellResendIndexNum(QV_ZPBaseChat_QVCell& cell, int32_t indexNum) = 0;
    // Whether a course recording runs, and the row where it started.
    virtual bool getRecording() = 0;
    virtual int64_t getRecordStarNum() = 0;
};
