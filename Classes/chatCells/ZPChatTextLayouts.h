#pragma once

#include "QV_ZPEmoji.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// The laid-out texts of the chat's bubbles (QV_ZPEmoji::LaidOutText), kept
// by message so that a message's text is parsed and laid out once: for its
// row height, then for its bubble, and for every redraw and reuse of the
// cell after. A message keeps one text per part of its bubble (a cell with
// one text uses the unnamed part): asked again with another text (edited
// or recalled), font (the chat font setting), width (the screen) or
// reading of the emoji codes, the text is laid out afresh and replaces the
// one kept. Beyond kCapacity texts the least recently used go. A message
// without an id is laid out every time. Main thread only.
class ZPChatTextLayouts {
public:
    using Text = QV_ZPEmoji::LaidOutTextRef;
    static constexpr size_t kCapacity = 300;

    static ZPChatTextLayouts& shared();
    // Forgets every text.
    static void resetForTesting();

    // The message's text laid out for the style, kept or made now.
    Text textFor(const std::string& messageId, std::string text, const QV_ZPEmoji::Style& style,
                 std::string_view part = {});
    // Drops the message's texts (all its parts).
    void forget(const std::string& messageId);
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string key;
        std::string messageId;
        Text text;
    };
    std::list<Entry> entries_; // the most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
};
