#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QV_ZPBaseChat_QVCell;
class QV_ZPMessageObject;

// Which cell class draws which message type: the one table that the chat
// screen's cell factory, the history list and the store's height dispatch
// (ZPChatCellHeights, registered at start-up) all read. Each entry names
// its class (also its reuse identifier), makes a cell and answers the
// class's row height (which caches what it measures in the record). A type
// without an entry gets a bare base cell of height 0. An entry whose class
// is no bubble cell (the read-once setting row) has no maker: its host
// builds that cell itself, and makeCell() gives a bare base cell for it.
// Three columns say what the base cell does for the entry's types: whether
// the cell draws its own bubble (no bubble image behind it), whether a
// received message keeps its unread dot, and whether the long-press menu
// offers forwarding; a type without an entry has none of them.
// Main thread only.
class ZPChatCellTable {
public:
    using Factory = std::function<std::shared_ptr<QV_ZPBaseChat_QVCell>(const std::string& reuseIdentifier)>;
    using Height = std::function<double(QV_ZPMessageObject& msg)>;
    // The columns' flags, as a row of the table names them.
    enum Fact : unsigned {
        kNoFacts = 0,
        kOwnBackground = 1u << 0,
        kUnreadDot = 1u << 1,
        kForwardable = 1u << 2,
    };
    struct Entry {
        std::vector<int> types;
        std::string className;
        Factory make;
        Height height;
        bool ownBackground;
        bool unreadDot;
        bool forwardable;
    };
    // The class of a type without an entry.
    static constexpr const char* kBaseClassName = "QV_ZPBaseChat_QVCell";

    static const std::vector<Entry>& entries();
    // The entry of the type, or null.
    static const Entry* entryForType(int type);
    // The columns for a type (false without an entry).
    static bool drawsOwnBackground(int type);
    static bool keepsUnreadDot(int type);
    static bool isForwardable(int type);

    // The identifier a row of this message is dequeued under: its class's
    // name, with "_<row>" for a read-once text (whose countdown each row
    // keeps to itself).
    static std::string reuseIdentifier(const QV_ZPMessageObject& msg, long row);
    // A new cell of the message type's class (the base for an unlisted one).
    static std::shared_ptr<QV_ZPBaseChat_QVCell> makeCell(int type, const std::string& reuseIdentifier);
    // The row height the type's class answers (0 for an unlisted one).
    static double cellHeight(QV_ZPMessageObject& msg);

    // Registers every entry's height with ZPChatCellHeights, and the base's
    // 0 for every other type. The app calls it at start-up.
    static void registerHeights();
};
