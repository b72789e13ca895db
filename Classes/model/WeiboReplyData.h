#pragma once

#include "AttributedString.h"
#include "Cache.h"
#include "Color.h"
#include "Font.h"
#include "MatchParserDelegate.h"

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class MatchParser;

// One comment, like or gift of a friend-circle post, with its shared
// "name: text" layout and the height it needs. The post parser makes one per
// reaction object; the feed screens make one for a comment being written
// (the post and the text, the writer, and for a reply the user and the text
// answered) and for the user's own like. Made, read and changed on the main
// thread; only layouts are built off it (getMatchData). Held by shared
// pointer: the layout refers back to it weakly.
class WeiboReplyData : public MatchParserDelegate, public std::enable_shared_from_this<WeiboReplyData> {
public:
    enum Type { kTypeComment = 1, kTypePraise = 2, kTypeGift = 3 };
    // Reactions are laid out this much narrower than the screen.
    static constexpr float kTextInset = 110;

    WeiboReplyData();
    ~WeiboReplyData() override;

    // Set by whoever makes the record, before parsing.
    int type = 0;
    // The comment, like or gift record's own id.
    std::optional<std::string> replyId;
    // The post.
    std::optional<std::string> messageId;
    // Who reacted.
    std::optional<std::string> userId;
    std::optional<std::string> userNickName;
    double createTime = 0;
    // The comment's text (a likes-line record: the names).
    std::optional<std::string> body;
    // The user and the text answered, when the comment answers another one.
    std::optional<std::string> toUserId;
    std::optional<std::string> toNickName;
    std::optional<std::string> toBody;
    // Gifts only.
    std::optional<std::string> giftId;
    std::optional<std::string> giftName;
    std::optional<std::string> giftCount;
    std::optional<std::string> giftPrice;

    // The name prefix drawn before the text; built with the layout.
    std::optional<platform::AttributedString> title;
    // Overrides of the layout's font and colour (the short-video comments).
    std::optional<platform::Font> font;
    std::optional<platform::Color> textColor;

    std::weak_ptr<MatchParser> match;
    int height = 0;
    // Added to the layout's height.
    int addHeight = 0;

    // Fills the record from a reaction object of its `type`, then prepares
    // its layout (setMatch). Values of the wrong kind count as missing.
    void QV_getDataFromDict(const nlohmann::json& dict);

    // ---- layout (MatchParserDelegate)
    std::shared_ptr<MatchParser> getMatch() override;
    std::shared_ptr<MatchParser> getMatchData(
        std::function<void(std::shared_ptr<MatchParser> parser, std::any data)> completion, std::any data) override;
    void setMatch() override;
    void setMatch(std::shared_ptr<MatchParser> parser) override;
    std::shared_ptr<MatchParser> createMatchType1();
    std::shared_ptr<MatchParser> createMatch(float width) override;
    void updateMatch(const MatchParserLinkCallBack& link) override;

    // The layouts of reactions, shared by every record and screen.
    static platform::Cache<std::string, MatchParser>& shareCacheForReply();
    // The key of this record's layout in shareCacheForReply().
    std::string layoutCacheKey() const;

    // A reply's title in the current language: the two names and the reply
    // word ("ZP_Reply") run together where words are written without
    // spaces (Chinese), else spaced, the word in lower case ("Bob reply
    // Ann").
    static std::string replyTitle(const std::string& from, const std::string& to);
    // Whether the current language writes spaces between words (all but
    // Chinese).
    static bool languageSpacesWords();
    // What stands between a reaction's title and its text: "name: text".
    static constexpr const char* kTitleSeparator = ": ";

private:
    // The name prefix in the layout's font and colour, into `title`.
    void buildTitle();
    // The title separator and the body; a like's body alone.
    std::string layoutText() const;
    static float layoutWidth();
    // Keeps the parser weakly, makes the record its owner and takes its
    // height plus addHeight; builds the title when there is none yet.
    void attachLayout(const std::shared_ptr<MatchParser>& parser);
    // A new layout (createMatchType1) stored under the record's key.
    std::shared_ptr<MatchParser> buildAndStoreLayout();
};
