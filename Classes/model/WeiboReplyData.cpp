#include "WeiboReplyData.h"

#include "Log.h"
#include "MatchParser.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "WeiboLayoutOffLoop.h"
#include "ZPFeedStyle.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// What a reaction's layout is built from, copied off the record so that a
// worker can build it while the record stays on the main thread.
struct WeiboReplyLayoutInput {
    std::string text;
    platform::AttributedString title;
    platform::Font font;
    std::optional<platform::Color> textColor;
    float width = 0;
};

// Any thread: a parser laid out from the input alone.
std::shared_ptr<MatchParser> weiboReplyBuildParser(const WeiboReplyLayoutInput& input) {
    auto parser = std::make_shared<MatchParser>();
    parser->keyWorkColor = platform::Color::blueColor();
    parser->font = input.font;
    if (input.textColor) parser->textColor = *input.textColor;
    parser->width = input.width;
    parser->matchAtCallBackTitle(input.text, [](const std::string&) { return false; }, input.title);
    return parser;
}

// A text entry; a value of any other kind counts as missing.
std::optional<std::string> weiboReplyTextIn(const nlohmann::json& dict, const char* key) {
    const nlohmann::json& value = ZPValueIn(dict, key);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

// The layout's font: the record's own, else the 14-point system font.
platform::Font weiboReplyLayoutFont(const std::optional<platform::Font>& font) {
    return font.value_or(platform::Font::systemFont(14));
}

// Appends one field to a cache key so that no two field lists give one key.
void weiboReplyAppendKeyField(std::string& key, std::string_view field) {
    key += std::to_string(field.size());
    key += ':';
    key += field;
}

} // namespace

WeiboReplyData::WeiboReplyData() = default;
WeiboReplyData::~WeiboReplyData() = default;

void WeiboReplyData::QV_getDataFromDict(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("a friend-circle reaction that is no object is left empty");
        return;
    }
    userId = ZPIdText(ZPEntry(dict, "userId"));
    userNickName = weiboReplyTextIn(dict, "nickname");
    createTime = ZPDate(ZPEntry(dict, "time")).value_or(0);
    switch (type) {
    case kTypePraise: replyId = ZPIdText(ZPEntry(dict, "praiseId")); break;
    case kTypeGift:
        replyId = ZPIdText(ZPEntry(dict, "giftId"));
        giftCount = ZPText(ZPEntry(dict, "count"));
        giftId = ZPText(ZPEntry(dict, "id"));
        giftPrice = ZPText(ZPEntry(dict, "price"));
        giftName = ZPText(ZPEntry(dict, "giftId"));
        body = localized("ZPLiveVC_Give") + giftName.value_or(std::string());
        break;
    default:
        body = weiboReplyTextIn(dict, "body");
        replyId = ZPIdText(ZPEntry(dict, "commentId"));
        toUserId = ZPIdText(ZPEntry(dict, "toUserId"));
        toBody = weiboReplyTextIn(dict, "toBody");
        // A plain comment comes with an empty "toNickname": it answers no one.
        toNickName = weiboReplyTextIn(dict, "toNickname");
        if (toNickName && toNickName->empty()) toNickName.reset();
        break;
    }
    setMatch();
}

// ---- layout ----------------------------------------------------------------------------------

platform::Cache<std::string, MatchParser>& WeiboReplyData::shareCacheForReply() {
    static auto* cache = [] {
        auto* made = new platform::Cache<std::string, MatchParser>();
        made->setTotalCostLimit(314572);
        return made;
    }();
    return *cache;
}

std::string WeiboReplyData::layoutCacheKey() const {
    // The text, its time and kind, and who wrote it to whom: two people's
    // equal comments of one second show different names.
    std::string key = fmt::format("{}+{:f}+type:{}", body.value_or(std::string()), createTime, type);
    for (const auto* field : {&userId, &userNickName, &toUserId, &toNickName})
        weiboReplyAppendKeyField(key, field->value_or(std::string()));
    if (toNickName && !toNickName->empty()) weiboReplyAppendKeyField(key, localized("ZP_Reply"));
    // The short-video comments' own font and colour.
    if (font) weiboReplyAppendKeyField(key, fmt::format("{}/{}", font->family(), font->pointSize()));
    if (textColor) weiboReplyAppendKeyField(key, std::to_string(textColor->argb32()));
    return key;
}

void WeiboReplyData::setMatch(std::shared_ptr<MatchParser> parser) { match = parser; }

std::shared_ptr<MatchParser> WeiboReplyData::getMatch() {
    if (auto parser = match.lock()) {
        attachLayout(parser);
        return parser;
    }
    if (auto hit = shareCacheForReply().objectForKey(layoutCacheKey())) {
        attachLayout(hit);
        return hit;
    }
    return buildAndStoreLayout();
}

void WeiboReplyData::setMatch() {
    if (auto parser = match.lock(); parser && title) {
        attachLayout(parser);
        return;
    }
    // The key holds everything the title is made of: equal reactions of a
    // new page are laid out once.
    if (auto hit = shareCacheForReply().objectForKey(layoutCacheKey())) {
        attachLayout(hit);
        return;
    }
    buildAndStoreLayout();
}

std::shared_ptr<MatchParser> WeiboReplyData::getMatchData(
    std::function<void(std::shared_ptr<MatchParser> parser, std::any data)> completion, std::any data) {
    std::weak_ptr<WeiboReplyData> weakSelf = weak_from_this();
    if (!match.expired() || weakSelf.expired()) return getMatch();
    const std::string key = layoutCacheKey();
    if (auto hit = shareCacheForReply().objectForKey(key)) {
        attachLayout(hit);
        return hit;
    }
    buildTitle();
    WeiboReplyLayoutInput input{layoutText(), *title, weiboReplyLayoutFont(font), textColor, layoutWidth()};
    weiboBuildLayoutOffLoop<WeiboReplyData>(
        weakSelf, [input = std::move(input)] { return weiboReplyBuildParser(input); }, shareCacheForReply(), key,
        &WeiboReplyData::attachLayout, std::move(completion), std::move(data));
    return nullptr;
}

std::shared_ptr<MatchParser> WeiboReplyData::createMatchType1() {
    buildTitle();
    return createMatch(layoutWidth());
}

std::shared_ptr<MatchParser> WeiboReplyData::createMatch(float width) {
    if (!match.expired()) return nullptr;
    if (!title) buildTitle();
    auto parser = weiboReplyBuildParser({layoutText(), *title, weiboReplyLayoutFont(font), textColor, width});
    attachLayout(parser);
    return parser;
}

void WeiboReplyData::updateMatch(const MatchParserLinkCallBack& link) {
    auto parser = match.lock();
    if (!parser) return;
    parser->matchAtCallBackTitleLink(layoutText(), [](const std::string&) { return false; }, title, link);
}

bool WeiboReplyData::languageSpacesWords() {
    return !ZPMyTools::isChineseLanguage(QV_ZPConstant::sharedConstant().sysLanguage());
}

std::string WeiboReplyData::replyTitle(const std::string& from, const std::string& to) {
    std::string word = localized("ZP_Reply");
    if (!languageSpacesWords()) return from + word + to;
    if (!word.empty() && word[0] >= 'A' && word[0] <= 'Z') word[0] = static_cast<char>(word[0] - 'A' + 'a');
    return from + " " + word + " " + to;
}

void WeiboReplyData::buildTitle() {
    std::string prefix = userNickName.value_or(std::string());
    if (toNickName && !toNickName->empty()) prefix = replyTitle(prefix, *toNickName);
    platform::TextAttributes attributes;
    attributes.font = weiboReplyLayoutFont(font);
    attributes.foregroundColor = textColor.value_or(ZPFeedStyle::kFeedNameBlue);
    title = platform::AttributedString(std::move(prefix), attributes);
}

std::string WeiboReplyData::layoutText() const {
    const std::string text = body.value_or(std::string());
    return type == kTypePraise ? text : kTitleSeparator + text;
}

float WeiboReplyData::layoutWidth() { return static_cast<float>(platform::Screen::width()) - kTextInset; }

void WeiboReplyData::attachLayout(const std::shared_ptr<MatchParser>& parser) {
    // A layout found under the key needs only the title beside it.
    if (!title) buildTitle();
    match = parser;
    if (auto self = weak_from_this(); !self.expired()) parser->data = self;
    // However the layout was found, the record is as high as it plus its
    // own extra.
    height = static_cast<int>(parser->height) + addHeight;
}

std::shared_ptr<MatchParser> WeiboReplyData::buildAndStoreLayout() {
    // A parser still attached gives way: createMatch keeps an attached one.
    match.reset();
    auto parser = createMatchType1();
    shareCacheForReply().setObject(layoutCacheKey(), parser);
    return parser;
}
