#include "WeiboData.h"

#include "FileInfo.h"
#include "MatchParser.h"
#include "WeiboReplyData.h"

bool ObjUrlData::isPicture() const { return mime.substr(0, mime.find('/')) == "image"; }

bool ObjUrlData::hasWebUrl() const { return FileInfo::isWebAddress(url); }

std::shared_ptr<const WeiboFriendNames> WeiboFriendNames::forPosts(const std::vector<std::shared_ptr<WeiboData>>&) {
    return std::make_shared<WeiboFriendNames>();
}

const WeiboFriendNames::Friend* WeiboFriendNames::find(const std::string& userId) const {
    auto it = friends.find(userId);
    return it == friends.end() ? nullptr : &it->second;
}

WeiboData::WeiboData() = default;
WeiboData::~WeiboData() = default;

void WeiboData::QV_getDataFromDict(const nlohmann::json&) {}
std::shared_ptr<MatchParser> WeiboData::getMatch() { return nullptr; }
std::shared_ptr<MatchParser> WeiboData::getMatchData(
    std::function<void(std::shared_ptr<MatchParser> parser, std::any data)>, std::any) {
    return nullptr;
}
void WeiboData::setMatch() {}
void WeiboData::setMatch(std::shared_ptr<MatchParser> parser) { match = parser; }
std::shared_ptr<MatchParser> WeiboData::createMatch(float) { return nullptr; }
void WeiboData::updateMatch(const MatchParserLinkCallBack&) {}
std::optional<std::string> WeiboData::getAllPraiseUsers() const { return std::nullopt; }
int WeiboData::heightPraise() { return storedHeightPraise = 0; }
int WeiboData::heightForReply() { return 0; }
std::optional<std::string> WeiboData::getMediaURL() const { return std::nullopt; }
std::optional<WeiboFriendNames::Friend> WeiboData::friendOf(const std::string&) const { return std::nullopt; }

platform::Cache<std::string, MatchParser>& WeiboData::shareCacheForWeibo() {
    static auto* cache = new platform::Cache<std::string, MatchParser>();
    return *cache;
}

std::string WeiboData::layoutCacheKey() const { return messageId; }

std::string WeiboData::firstMediaUrl() const {
    const std::vector<ObjUrlData>* list = nullptr;
    switch (type) {
    case kTypeImages: list = &larges; break;
    case kTypeVoice: list = &audios; break;
    case kTypeVideo: list = &videos; break;
    case kTypeFile: list = &files; break;
    default: return {};
    }
    return list->empty() ? std::string() : list->front().url;
}
