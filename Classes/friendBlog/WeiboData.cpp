/*
 * Turns the server's JSON for a friend-circle post into a record and works out the text layout and
 * heights its row needs. Parsing fills the fields, media lists and reactions; the layout is then
 * taken from the live parser, the shared cache or a new build, and attachLayout() copies its sizes
 * into the record. The record holds its parser only weakly, so the cache or a caller must keep it
 * alive. Names for the likes line come from a page-wide lookup when one is set, else from one
 * friend query per name.
 */
#include "WeiboData.h"

#include "FileInfo.h"
#include "Log.h"
#include "MatchParser.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "Url.h"
#include "WeiboLayoutOffLoop.h"
#include "WeiboReplyData.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr const char* kWeiboPictureMime = "image/pic";

// A text entry; a value of any other kind counts as missing.
std::string weiboTextIn(const nlohmann::json& dict, const char* key) { return ZPStringOrEmpty(ZPValueIn(dict, key)); }

// The entry when it is a list; an empty list for anything else.
const nlohmann::json& weiboListIn(const nlohmann::json& dict, const char* key) {
    // Static because a reference to it is returned.
    static const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json& value = ZPValueIn(dict, key);
    return value.is_array() ? value : empty;
}

// The last path component of an address ("…/report.pdf?x=1" -> "report.pdf").
std::string weiboLastPathComponent(const std::string& url) {
    if (auto parsed = platform::Url::parse(url)) return parsed->lastPathComponent();
    // The query is cut off before the search for a slash, so "a/b.pdf?x=1/2" gives "b.pdf" and not
    // "2". An address ending in a slash gives an empty name.
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A voice clip, video or file object (non-objects are skipped by the caller).
ObjUrlData weiboMediaItem(const nlohmann::json& object) {
    ObjUrlData item;
    item.url = weiboTextIn(object, "oUrl");
    const nlohmann::json& size = ZPValueIn(object, "size");
    // Kept as the JSON value it came as, number or text; any other kind leaves fileSize as it was
    // made.
    if (size.is_number() || size.is_string()) item.fileSize = size;
    item.timeLen = ZPReal(ZPEntry(object, "length"));
    return item;
}

// A remark stored as the text of a missing value names nobody.
std::string weiboRemark(const std::optional<std::string>& remark) {
    return remark && !ZPIsMissing(remark) ? *remark : std::string();
}

// The parse's mention handler: mentions are never coloured.
bool weiboRefuseMention(const std::string&) { return false; }

// What a post's layout is built from, copied off the record so that a
// worker can build it while the record stays on the main thread.
struct WeiboLayoutInput {
    std::string content;
    float width = 0;
};

// Any thread: a parser laid out from the input alone.
std::shared_ptr<MatchParser> weiboBuildParser(const WeiboLayoutInput& input) {
    // Touches nothing but `input` and the new parser, which is what lets getMatchData() run it on
    // a worker. Width and line limit are set before the match call, which is given only the text
    // and the mention handler.
    auto parser = std::make_shared<MatchParser>();
    parser->keyWorkColor = platform::Color::blueColor();
    parser->width = input.width;
    parser->setNumberOfLimitLines(WeiboData::kLineLimit);
    parser->matchAtCallBack(input.content, weiboRefuseMention);
    return parser;
}

float weiboLayoutWidth() { return static_cast<float>(platform::Screen::width()) - WeiboData::kTextInset; }

} // namespace

// Compares the part before the slash, so "image/pic" counts. A type without a slash is compared
// whole, and an empty one is no picture.
bool ObjUrlData::isPicture() const { return mime.substr(0, mime.find('/')) == "image"; }

bool ObjUrlData::hasWebUrl() const { return FileInfo::isWebAddress(url); }

// ---- friend names of a page --------------------------------------------------------------------

std::shared_ptr<const WeiboFriendNames> WeiboFriendNames::forPosts(
    const std::vector<std::shared_ptr<WeiboData>>& posts) {
    // Collects each id once, in the order first seen, so the whole page needs a single friend
    // lookup. A post by 7 that 7 and 9 liked gives {7, 9}.
    std::vector<std::string> ids;
    std::unordered_set<std::string> seen;
    auto add = [&](const std::optional<std::string>& id) {
        if (id && !id->empty() && seen.insert(*id).second) ids.push_back(*id);
    };
    for (const auto& post : posts) {
        if (!post) continue;
        add(post->userId);
        for (const auto* list : {&post->praises, &post->replys, &post->gifts})
            for (const auto& reaction : *list) {
                if (!reaction) continue;
                add(reaction->userId);
                add(reaction->toUserId);
            }
    }
    auto names = std::make_shared<WeiboFriendNames>();
    for (auto& [id, row] : QV_ZPUserObject::friendNamesOf(ids))
        names->friends.emplace(id, Friend{weiboRemark(row.remarkName), std::move(row.userNickname)});
    return names;
}

// The pointer leads into `friends`, so use it only while this object lives. Null means the id had
// no row in the lookup.
const WeiboFriendNames::Friend* WeiboFriendNames::find(const std::string& userId) const {
    auto it = friends.find(userId);
    return it == friends.end() ? nullptr : &it->second;
}

// ---- parsing -----------------------------------------------------------------------------------

WeiboData::WeiboData() = default;
WeiboData::~WeiboData() = default;

// Reads the post from the top down, and the order matters: messageId and userId must be set before
// the cover and the reactions use them. minHeightForComment is handed to each comment here, so set
// it before calling.
void WeiboData::QV_getDataFromDict(const nlohmann::json& dict) {
    // Returns before anything is cleared, so a record filled earlier keeps its values.
    if (!dict.is_object()) {
        ZPLOG_WARN("a friend-circle post that is no object is left empty");
        return;
    }
    // The lists are appended to below; without clearing, reading a post a second time would double
    // its media and reactions.
    for (auto* list : {&smalls, &larges, &audios, &videos, &files}) list->clear();
    praises.clear();
    replys.clear();
    gifts.clear();
    messageId = ZPIdText(ZPEntry(dict, "msgId")).value_or(std::string());
    userId = ZPIdText(ZPEntry(dict, "userId")).value_or(std::string());
    userNickName = weiboTextIn(dict, "nickname");
    createTime = ZPDate(ZPEntry(dict, "time")).value_or(0);
    deviceModel = weiboTextIn(dict, "model");
    location = weiboTextIn(dict, "location");
    flag = ZPInteger32(ZPValueIn(dict, "flag"));
    visible = ZPInteger32(ZPValueIn(dict, "visible"));
    isAllowComment = ZPInteger32(ZPValueIn(dict, "isAllowComment"));
    isPraise = ZPTruth(ZPEntry(dict, "isPraise"));
    isCollect = ZPTruth(ZPEntry(dict, "isCollect"));

    const nlohmann::json& count = ZPValueIn(dict, "count");
    // Reply keys and fields do not share names: "money" fills giftCount and "total" fills
    // giftTotalPrice.
    const std::pair<const char*, int*> counters[] = {
        {"collect", &loveCount}, {"share", &shareCount},     {"play", &playCount},  {"forward", &forwardCount},
        {"praise", &praiseCount}, {"comment", &commentCount}, {"money", &giftCount}, {"total", &giftTotalPrice},
    };
    for (const auto& [key, field] : counters) *field = ZPInteger32(ZPValueIn(count, key));

    const nlohmann::json& body = ZPValueIn(dict, "body");
    title = weiboTextIn(body, "title");
    type = ZPInteger32(ZPValueIn(body, "type"));
    content = weiboTextIn(body, "text");
    time = weiboTextIn(body, "time");
    address = weiboTextIn(body, "address");
    remark = weiboTextIn(body, "remark");
    if (type == kTypeLink) {
        sdkUrl = weiboTextIn(body, "sdkUrl");
        sdkIcon = weiboTextIn(body, "sdkIcon");
        sdkTitle = weiboTextIn(body, "sdkTitle");
    }

    // `images` keeps the raw list, while smalls and larges grow in step, so one index means the
    // same picture in both. Entries that are no objects are skipped there, so after [a, 5, b] the
    // raw list has three entries and the other two have two each.
    images = weiboListIn(body, "images");
    for (const auto& image : images) {
        if (!image.is_object()) continue;
        ObjUrlData small;
        small.url = weiboTextIn(image, "tUrl");
        small.mime = kWeiboPictureMime;
        smalls.push_back(std::move(small));
        ObjUrlData large;
        large.url = weiboTextIn(image, "oUrl");
        large.mime = kWeiboPictureMime;
        larges.push_back(std::move(large));
    }
    for (const auto& [key, list] : {std::pair{"audios", &audios}, std::pair{"videos", &videos}})
        for (const auto& object : weiboListIn(body, key))
            if (object.is_object()) list->push_back(weiboMediaItem(object));
    for (const auto& object : weiboListIn(body, "files")) {
        if (!object.is_object()) continue;
        ObjUrlData file = weiboMediaItem(object);
        file.name = weiboTextIn(object, "oFileName");
        if (file.name.empty()) file.name = weiboLastPathComponent(file.url);
        files.push_back(std::move(file));
    }
    // A voice or video post shows its author's picture as the cover.
    if ((!audios.empty() || !videos.empty()) && larges.empty()) {
        // larges being empty means smalls is empty too, so the cover becomes its only entry. It is
        // not added to larges, which still holds just the post's own pictures.
        ObjUrlData cover;
        cover.url = ZPServer::sharedServer().avatars().QV_getHeadImageOUrlWithUserId(userId);
        cover.mime = kWeiboPictureMime;
        smalls.push_back(std::move(cover));
    }

    const struct {
        const char* key;
        int type;
        std::vector<std::shared_ptr<WeiboReplyData>>* list;
    } reactions[] = {
        {"praises", WeiboReplyData::kTypePraise, &praises},
        {"gifts", WeiboReplyData::kTypeGift, &gifts},
        {"comments", WeiboReplyData::kTypeComment, &replys},
    };
    for (const auto& [key, kind, list] : reactions)
        for (const auto& object : weiboListIn(dict, key)) {
            if (!object.is_object()) {
                ZPLOG_WARN("a friend-circle reaction that is no object is dropped");
                continue;
            }
            auto reaction = std::make_shared<WeiboReplyData>();
            // Kind, post id and comment height are set first so that they are in place while the
            // reaction reads its own object.
            reaction->type = kind;
            reaction->messageId = messageId;
            if (kind == WeiboReplyData::kTypeComment) reaction->addHeight = minHeightForComment;
            reaction->QV_getDataFromDict(object);
            list->push_back(std::move(reaction));
        }
}

// ---- layout ------------------------------------------------------------------------------------

platform::Cache<std::string, MatchParser>& WeiboData::shareCacheForWeibo() {
    // Made once on first use and never destroyed, so it stays usable while the program shuts down.
    static auto* cache = [] {
        auto* made = new platform::Cache<std::string, MatchParser>();
        made->setTotalCostLimit(104857);
        return made;
    }();
    return *cache;
}

// Post 42 with the text "hi" gives "42:local=0:content=hi". With the text in the key, a changed
// post cannot pick up its old layout. The width is not in the key, so only layouts of
// weiboLayoutWidth() belong in the cache.
std::string WeiboData::layoutCacheKey() const {
    return messageId + ":local=" + (local ? "1" : "0") + ":content=" + content;
}

// Only remembers the parser, weakly; the heights are not updated until getMatch() attaches it.
void WeiboData::setMatch(std::shared_ptr<MatchParser> parser) { match = parser; }

// Called for its side effect: the record's heights and line counts are filled in.
void WeiboData::setMatch() { getMatch(); }

// Tries the live parser, then the cache, then builds and caches a new one, all on the calling
// thread. A live parser is attached again because setMatch(parser) may have stored it without
// copying its sizes.
std::shared_ptr<MatchParser> WeiboData::getMatch() {
    if (auto parser = match.lock()) {
        attachLayout(parser);
        return parser;
    }
    const std::string key = layoutCacheKey();
    if (auto hit = shareCacheForWeibo().objectForKey(key)) {
        attachLayout(hit);
        return hit;
    }
    auto parser = createMatch(weiboLayoutWidth());
    shareCacheForWeibo().setObject(key, parser);
    return parser;
}

// A layout that is at hand is returned at once and `completion` is not called; nullptr means a
// build was started and `completion` was handed on to it.
std::shared_ptr<MatchParser> WeiboData::getMatchData(
    std::function<void(std::shared_ptr<MatchParser> parser, std::any data)> completion, std::any data) {
    std::weak_ptr<WeiboData> weakSelf = weak_from_this();
    // A record not owned by a shared_ptr cannot be found again after a worker's build, so its
    // layout is made here and now.
    if (!match.expired() || weakSelf.expired()) return getMatch();
    const std::string key = layoutCacheKey();
    if (auto hit = shareCacheForWeibo().objectForKey(key)) {
        attachLayout(hit);
        return hit;
    }
    // The text and the screen width are copied into the closure on this thread, so the worker
    // never reads the record.
    weiboBuildLayoutOffLoop<WeiboData>(
        weakSelf, [input = WeiboLayoutInput{content, weiboLayoutWidth()}] { return weiboBuildParser(input); },
        shareCacheForWeibo(), key, &WeiboData::attachLayout, std::move(completion), std::move(data));
    return nullptr;
}

// Does not cache the result, so any width may be asked for; the caller must hold the returned
// parser, as `match` alone does not keep it alive.
std::shared_ptr<MatchParser> WeiboData::createMatch(float width) {
    auto parser = weiboBuildParser({content, width});
    attachLayout(parser);
    return parser;
}

// Does nothing once the layout has gone, so call getMatch() and hold its result first.
void WeiboData::updateMatch(const MatchParserLinkCallBack& link) {
    auto parser = match.lock();
    if (!parser) return;
    parser->matchAtCallBackTitleLink(content, weiboRefuseMention, std::nullopt, link);
}

// The sizes are copied so that row heights remain known after the cache drops the parser. Parser
// and record point at each other weakly, so neither keeps the other alive. With 9 lines in all and
// 6 within the limit, shouldExtend becomes true.
void WeiboData::attachLayout(const std::shared_ptr<MatchParser>& parser) {
    match = parser;
    if (auto self = weak_from_this(); !self.expired()) parser->data = self;
    height = parser->height;
    heightOflimit = parser->heightOflimit();
    miniWidth = parser->miniWidth();
    numberOfLinesTotal = parser->numberOfTotalLines();
    numberOfLineLimit = parser->numberOfLimitLines();
    shouldExtend = numberOfLineLimit < numberOfLinesTotal;
}

// ---- likes, comments and their heights ---------------------------------------------------------

std::optional<WeiboFriendNames::Friend> WeiboData::friendOf(const std::string& id) const {
    // When the page's names are set, an id missing from them counts as no friend; there is no
    // second lookup.
    if (friendNames) {
        const auto* row = friendNames->find(id);
        return row ? std::optional(*row) : std::nullopt;
    }
    auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(id);
    if (!row) return std::nullopt;
    return WeiboFriendNames::Friend{weiboRemark(row->remarkName), row->userNickname};
}

// Prefers the friend's remark, then the nickname sent with the like; the friend row's own nickname
// is not used. A null like is skipped but still counts towards kMaxPraiseNames.
std::vector<std::string> WeiboData::praiseNames() const {
    std::vector<std::string> names;
    const size_t shown = std::min(praises.size(), kMaxPraiseNames);
    for (size_t i = 0; i < shown; ++i) {
        const auto& like = praises[i];
        if (!like) continue;
        std::string name;
        if (like->userId)
            if (auto row = friendOf(*like->userId); row && !row->remarkName.empty()) name = row->remarkName;
        if (name.empty()) name = like->userNickName.value_or(std::string());
        names.push_back(std::move(name));
    }
    return names;
}

// Likes by Ann and Bo give "Ann，Bo". No value means there are no likes at all.
std::optional<std::string> WeiboData::getAllPraiseUsers() const {
    if (praises.empty()) return std::nullopt;
    const auto names = praiseNames();
    std::string line;
    for (size_t i = 0; i < names.size(); ++i) line += (i > 0 ? "，" : "") + names[i];
    return line;
}

int WeiboData::heightPraise() {
    const auto line = getAllPraiseUsers();
    if (!line) return storedHeightPraise = 0;
    auto likesLine = std::make_shared<WeiboReplyData>();
    likesLine->type = WeiboReplyData::kTypePraise;
    likesLine->body = *line;
    likesLine->setMatch();
    return storedHeightPraise = likesLine->height + 6;
}

// Uses each comment's stored height, so the comments must be laid out before. A likes part of 24
// with comments of 18 and 36 gives 24 + 22 + 40 = 86; without likes the comments start after a gap
// of 6, giving 68. With neither, the result is 0.
int WeiboData::heightForReply() {
    const int praise = heightPraise();
    if (replys.empty()) return praise;
    int total = praise == 0 ? praise + 6 : praise;
    for (const auto& comment : replys)
        if (comment) total += comment->height + 4;
    return total;
}

// Every type other than video looks in the voice clips. An entry without an address gives an empty
// string, not a missing value.
std::optional<std::string> WeiboData::getMediaURL() const {
    const auto& list = type == kTypeVideo ? videos : audios;
    if (list.empty()) return std::nullopt;
    return list.front().url;
}

// Types outside the switch return before `list` is used, so it is never null at the end.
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
