/*
 * A least-recently-used cache made of a list in order of use and a map from key to list position.
 * Both must change together, since the map holds iterators into the list.
 */
#include "ZPChatTextLayouts.h"

ZPChatTextLayouts& ZPChatTextLayouts::shared() {
    static ZPChatTextLayouts layouts;
    return layouts;
}

void ZPChatTextLayouts::resetForTesting() {
    ZPChatTextLayouts& layouts = shared();
    layouts.byKey_.clear();
    layouts.entries_.clear();
}

ZPChatTextLayouts::Text ZPChatTextLayouts::textFor(const std::string& messageId, std::string text,
                                                   const QV_ZPEmoji::Style& style, std::string_view part) {
    if (messageId.empty()) return QV_ZPEmoji::layOut(std::move(text), style);
    // The part's name after a separator no id holds.
    std::string key = messageId;
    key.push_back('\x1f');
    key.append(part);
    const auto at = byKey_.find(key);
    if (at != byKey_.end()) {
        const Text& kept = at->second->text;
        if (kept->source == text && kept->style == style && kept->codesGeneration == QV_ZPEmoji::codeListsGeneration()) {
            // Splicing moves the node without invalidating its iterator, so the map needs no
            // update.
            entries_.splice(entries_.begin(), entries_, at->second);
            return kept;
        }
        entries_.erase(at->second);
        byKey_.erase(at);
    }
    Text made = QV_ZPEmoji::layOut(std::move(text), style);
    entries_.push_front(Entry{key, messageId, made});
    byKey_.emplace(std::move(key), entries_.begin());
    // The new text is at the front, so it is never the one dropped. The map entry goes first
    // because its key is read from the list entry.
    while (entries_.size() > kCapacity) {
        byKey_.erase(entries_.back().key);
        entries_.pop_back();
    }
    return made;
}

// Walks the whole list, because the map is keyed by id and part together and can't be searched by
// id alone.
void ZPChatTextLayouts::forget(const std::string& messageId) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->messageId != messageId) {
            ++it;
            continue;
        }
        byKey_.erase(it->key);
        it = entries_.erase(it);
    }
}
