#pragma once

#include "AttributedString.h"
#include "Utf16.h"

#include <any>
#include <functional>
#include <memory>

class MatchParser;

// Edits the attributed string over one link's range (its location already
// includes the parse's offset). Given to a parse, it replaces the parser's
// own colouring of links.
using MatchParserLinkCallBack = std::function<void(platform::AttributedString& attrString, platform::TextRange range)>;

// The record that owns a parser (a feed post or comment). The parser holds
// it weakly (MatchParser::data). The operations past the first two are
// optional: their defaults do nothing and return no parser.
class MatchParserDelegate {
public:
    virtual ~MatchParserDelegate() = default;

    // Parses the record's parser again with the link block (used to colour a
    // touched link).
    virtual void updateMatch(const MatchParserLinkCallBack& link) = 0;
    // A new parser for the record's text, configured for the width and
    // parsed.
    virtual std::shared_ptr<MatchParser> createMatch(float width) = 0;

    virtual void setMatch() {}
    virtual void setMatch(std::shared_ptr<MatchParser> parser) { (void)parser; }
    // The record's parser, built when it has none.
    virtual std::shared_ptr<MatchParser> getMatch() { return nullptr; }
    // The parser at once when there is one; otherwise none, and the parser is
    // built in the background and handed with `data` to `completion`.
    virtual std::shared_ptr<MatchParser> getMatchData(
        std::function<void(std::shared_ptr<MatchParser> parser, std::any data)> completion, std::any data) {
        (void)completion;
        (void)data;
        return nullptr;
    }
};
