/*
 * Fills short-video models from friend-circle posts. A reply's list goes through modelsFromArray,
 * which makes one model per object and has it read the post: first the texts and media, then the
 * ids, counts and author, and last the comments and the caption height. The order matters in
 * places, since the comments take the post's id and the height is measured from the title.
 */
#include "QV_GKDYVideoModel.h"

#include "Log.h"
#include "Screen.h"
#include "TextLayout.h"
#include "WeiboReplyData.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// A count as the post gives it, "0" when it gives none.
std::string gkdyModelCount(const nlohmann::json& count, const char* key) {
    std::string text = ZPTextOrEmpty(ZPEntry(count, key));
    return text.empty() ? std::string("0") : text;
}

// The first object of a list entry, or null.
const nlohmann::json* gkdyModelFirstObject(const nlohmann::json& dict, const char* key) {
    const nlohmann::json& list = ZPValueIn(dict, key);
    // The emptiness test guards front(), which is undefined on an empty array. The pointer
    // returned leads into dict and is good only while dict lives.
    if (!list.is_array() || list.empty() || !list.front().is_object()) return nullptr;
    return &list.front();
}

} // namespace

void QV_GKDYVideoModel::QV_getDataFromDict(const nlohmann::json& dict) {
    // The author is replaced before the object check, so it is set even for a value that is no
    // object. The replies are cleared because the loop below appends, and a second fill would
    // otherwise double them.
    author = std::make_shared<QV_GKDYVideoAuthorModel>();
    replys.clear();
    if (!dict.is_object()) {
        ZPLOG_WARN("a short video that is no object is left empty");
        height = 0;
        return;
    }
    const nlohmann::json& body = ZPValueIn(dict, "body");
    title = ZPStringOrEmpty(ZPValueIn(body, "text"));

    // Cleared first because the branch assigns only when the post has an image; a refilled model
    // would otherwise keep its old cover.
    first_frame_cover.clear();
    if (const nlohmann::json* image = gkdyModelFirstObject(body, "images"))
        first_frame_cover = ZPStringOrEmpty(ZPValueIn(*image, "oUrl"));
    thumbnail_url = first_frame_cover;

    video_url.clear();
    video_length.clear();
    video_duration = "0";
    // Only the first video of the post is used. A length of 15900 gives "15" and one of 900 gives
    // "0".
    if (const nlohmann::json* video = gkdyModelFirstObject(body, "videos")) {
        video_url = ZPStringOrEmpty(ZPValueIn(*video, "oUrl"));
        video_length = ZPTextOrEmpty(ZPEntry(*video, "size"));
        // Milliseconds, shown as whole seconds (toward zero).
        video_duration = std::to_string(ZPInteger(ZPValueIn(*video, "length")) / 1000);
    }

    // A post without a usable id gets an empty text here, and so does msgId, which is copied from
    // it.
    post_id = ZPIdText(ZPEntry(dict, "msgId")).value_or(std::string());
    const nlohmann::json& count = ZPValueIn(dict, "count");
    agree_num = gkdyModelCount(count, "praise");
    comment_num = gkdyModelCount(count, "comment");
    share_num = gkdyModelCount(count, "share");
    isPraise = ZPTruth(ZPEntry(dict, "isPraise"));
    msgId = post_id;
    userId = ZPIdText(ZPEntry(dict, "userId")).value_or(std::string());

    // Without a user id no picture address is asked for, and the fresh author's portrait stays
    // empty.
    if (!userId.empty()) author->qv_portrait = ZPServer::sharedServer().avatars().QV_getHeadImageOUrlWithUserId(userId);
    author->qv_name_show = ZPStringOrEmpty(ZPValueIn(dict, "nickname"));

    const nlohmann::json& comments = ZPValueIn(dict, "comments");
    if (comments.is_array()) {
        for (const auto& object : comments) {
            if (!object.is_object()) {
                ZPLOG_WARN("a short video's comment that is no object is dropped");
                continue;
            }
            auto reply = std::make_shared<WeiboReplyData>();
            reply->font = platform::Font::systemFont(15);
            reply->textColor = platform::Color::white(1);
            reply->type = WeiboReplyData::kTypeComment;
            reply->addHeight = 0;
            // Relies on msgId having been set above, so the ids must be read before this loop.
            reply->messageId = msgId;
            reply->QV_getDataFromDict(object);
            replys.push_back(std::move(reply));
        }
    }

    // An empty title takes no room and isn't measured. A caption measured 16 points high keeps 16,
    // while one measured 62 is cut to 45.
    height = title.empty() ? 0
                           : std::min(kCaptionMaxHeight,
                                      platform::TextLayout::measure(
                                          title, platform::Font::systemFont(kCaptionFontSize), captionWidth())
                                          .height);
}

std::vector<std::shared_ptr<QV_GKDYVideoModel>> QV_GKDYVideoModel::modelsFromArray(const nlohmann::json& array) {
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> models;
    if (!array.is_array()) return models;
    models.reserve(array.size());
    for (const auto& object : array) {
        // Tested here because QV_getDataFromDict would make an empty model of such an element.
        // After a drop, the positions in the result no longer match those in the reply.
        if (!object.is_object()) {
            ZPLOG_WARN("a short video that is no object is dropped");
            continue;
        }
        auto model = std::make_shared<QV_GKDYVideoModel>();
        model->QV_getDataFromDict(object);
        models.push_back(std::move(model));
    }
    return models;
}

std::vector<std::string> QV_GKDYVideoModel::modelContainerPropertyGenericClass() { return {"author"}; }

// Half the screen less 2 points: a screen 375 wide gives 185.5.
double QV_GKDYVideoModel::captionWidth() { return platform::Screen::width() * 0.5 - 2; }
