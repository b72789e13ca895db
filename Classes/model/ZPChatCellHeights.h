#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QV_ZPMessageObject;

// The bubble height of a message on the chat screen, by message type (the
// numbers of QV_ZPMessageObject's enum, which key the type table of
// ZPMessageTypes.h): each bubble cell kind answers for its types, and the
// store asks here when it pages a conversation
// (QV_ZPMessageObject::getMsgChatHeight). Every kind
// starts with a default of its own, measured with the text layout at the
// chat font size; the app's cells register their own functions over them
// at start-up. Types without an entry get the base cell's height.
// Main thread only.
class ZPChatCellHeights {
public:
    // The height in points of the bubble row for that message. The function
    // may store what it measured in the record (chatMsgHeight).
    using HeightFunction = std::function<double(QV_ZPMessageObject& msg)>;

    static ZPChatCellHeights& shared();
    // Every kind back to its default.
    static void resetForTesting();

    // The function of the cell kind that draws these types.
    void registerHeight(int type, HeightFunction height);
    void registerHeight(std::initializer_list<int> types, const HeightFunction& height);
    // The base cell's function, for every type without an entry.
    void registerDefaultHeight(HeightFunction height);
    // The types with a function of their own, in ascending order.
    std::vector<int> registeredTypes() const;

    // The height for the message's type: 0 or more, never NaN (a function
    // that answers otherwise is logged and counts as 0).
    double getChatCellHeight(QV_ZPMessageObject& msg) const;

    // ---- the default measures ------------------------------------------------------
    // A text bubble: the content laid out at the chat font size in the widest
    // bubble (the screen width less 141 points), with the bubble's padding.
    static double textCellHeight(const QV_ZPMessageObject& msg);
    // A tip: the centred notice line, smaller type, nearly the screen's width.
    static double remindCellHeight(const QV_ZPMessageObject& msg);
    // An image: its size fitted into the thumbnail box, or the box itself.
    static double imageCellHeight(const QV_ZPMessageObject& msg);
    // A reply: its text and the quoted message above it.
    static double replyCellHeight(const QV_ZPMessageObject& msg);
    // What every bubble row adds to its bubble: margins, the sender's
    // name in a group and the time line when shown.
    static double rowExtras(const QV_ZPMessageObject& msg);

    ZPChatCellHeights(const ZPChatCellHeights&) = delete;
    ZPChatCellHeights& operator=(const ZPChatCellHeights&) = delete;

private:
    ZPChatCellHeights();
    void registerDefaults();

    std::map<int, HeightFunction> byType_;
    HeightFunction fallback_;
};
