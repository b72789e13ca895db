#pragma once

class QV_ZPChat_QVViewController;
class ZPChatState;

// What every part of the chat screen holds: the screen it belongs to (its
// owner, which outlives it) and the screen's state.
class ZPChatPart {
public:
    explicit ZPChatPart(QV_ZPChat_QVViewController& screen);
    virtual ~ZPChatPart() = default;
    ZPChatPart(const ZPChatPart&) = delete;
    ZPChatPart& operator=(const ZPChatPart&) = delete;

protected:
    // Logs once per call that the named step has no behaviour yet.
    static void notBuilt(const char* part, const char* step);

    QV_ZPChat_QVViewController& screen;
    ZPChatState& state;
};
