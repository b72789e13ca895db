/*
 * Gives the reply record a layout cache shared by the whole process and a setter for its parser.
 * Parsing and layout building do nothing here, and the layout getters and builders answer null, so
 * a caller has to test the result before using it.
 */
#include "WeiboReplyData.h"

#include "MatchParser.h"

WeiboReplyData::WeiboReplyData() = default;
WeiboReplyData::~WeiboReplyData() = default;

void WeiboReplyData::QV_getDataFromDict(const nlohmann::json&) {}
std::shared_ptr<MatchParser> WeiboReplyData::getMatch() { return nullptr; }
std::shared_ptr<MatchParser> WeiboReplyData::getMatchData(
    std::function<void(std::shared_ptr<MatchParser> parser, std::any data)>, std::any) {
    return nullptr;
}
void WeiboReplyData::setMatch() {}
void WeiboReplyData::setMatch(std::shared_ptr<MatchParser> parser) { match = parser; }
std::shared_ptr<MatchParser> WeiboReplyData::createMatchType1() { return nullptr; }
std::shared_ptr<MatchParser> WeiboReplyData::createMatch(float) { return nullptr; }
void WeiboReplyData::updateMatch(const MatchParserLinkCallBack&) {}

platform::Cache<std::string, MatchParser>& WeiboReplyData::shareCacheForReply() {
    // Made on the first call and not deleted, so the reference stays valid even for code that runs
    // while static objects are destroyed at exit.
    static auto* cache = new platform::Cache<std::string, MatchParser>();
    return *cache;
}

std::string WeiboReplyData::layoutCacheKey() const { return {}; }
