/*
 * Fetches the outside service's recommended videos page by page and maps them onto the app's video
 * models. The refresh calls set the page number and share one request, which adds the optional
 * settings, checks the reply's error code, stores whether more pages follow and passes the models
 * to the caller. The mapping functions are static and work by key name, so a video or author
 * record can also be built without a request.
 */
#include "QV_GKDYVideoViewModel_QV.h"

#include "Log.h"
#include "QV_GKDYVideoModel.h"
#include "QV_GKNetworking.h"

#include <nlohmann/json.hpp>

namespace {

// The service's "pn" page list path, put on the address setting.
constexpr const char* kGKDYVideoListPath = "/c/f/nani/recommend/list";

// An integer read from a number or a decimal text; nullopt otherwise.
std::optional<long long> gkdyViewModelInteger(const nlohmann::json& value) {
    // Whole numbers are tried before the general number test, so large ones don't lose digits
    // through a double. A fraction is cut toward zero: 1.9 gives 1.
    if (value.is_number_integer()) return value.get<long long>();
    if (value.is_number()) return static_cast<long long>(value.get<double>());
    if (value.is_string()) {
        try {
            size_t used = 0;
            const std::string text = value.get<std::string>();
            const long long n = std::stoll(text, &used);
            // stoll stops at the first character it can't use, so "12ab" would pass as 12 without
            // this test. Empty, non-numeric or too large texts throw and end as nullopt.
            if (used == text.size()) return n;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

// Numbers are tried before the word, so 1 and "1" are true, 0 and "0" false. Of the other texts
// only "true" in lower case counts; null, lists and objects are false.
bool gkdyViewModelBool(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (auto n = gkdyViewModelInteger(value)) return *n != 0;
    if (value.is_string()) return value.get<std::string>() == "true";
    return false;
}

} // namespace

// Starts again at page 1, so the next call for more asks for page 2.
void QV_GKDYVideoViewModel_QV::Vornel_refreshNewList_VornelWithSuccess(Success success, Failure failure) {
    pn = 1;
    videoListRequestWithSuccess(std::move(success), std::move(failure));
}

void QV_GKDYVideoViewModel_QV::Vornel_refreshMoreList_VornelWithSuccess(Success success, Failure failure) {
    // Raised before the request because the parameters take pn as it stands then.
    ++pn;
    videoListRequestWithSuccess(std::move(success), std::move(failure));
}

void QV_GKDYVideoViewModel_QV::videoListRequestWithSuccess(Success success, Failure failure) {
    const auto& settings = QV_GKNetworking::settings();
    // Here failure runs within this very call, before it returns, so a caller must have its state
    // ready beforehand.
    if (settings.address.empty()) {
        // Nothing goes out without an address of the service.
        if (failure) failure("no address of the outside video service is set");
        return;
    }
    nlohmann::json params = {{"new_recommend_type", "3"}, {"pn", pn}, {"net_type", "1"}};
    // Settings that are empty are left out of the parameters rather than sent as empty texts.
    if (!settings.dl.empty()) params["dl"] = settings.dl;
    if (!settings.sign.empty()) params["sign"] = settings.sign;
    if (!settings.timestamp.empty()) {
        params["_timestamp"] = settings.timestamp;
        params["timestamp"] = settings.timestamp;
    }
    // The callbacks hold the view model weakly, so a pending request doesn't keep it alive, and
    // once it is gone neither success nor failure runs. This needs the view model to be owned by a
    // shared_ptr; otherwise the weak pointer is empty from the start.
    std::weak_ptr<QV_GKDYVideoViewModel_QV> weak = weak_from_this();
    QV_GKNetworking::get(
        settings.address + kGKDYVideoListPath, params,
        [weak, success](const nlohmann::json& reply) {
            auto model = weak.lock();
            if (!model) return;
            // The code may come as a number or a decimal text, so 0 and "0" both pass. A missing
            // or unreadable code counts as a refusal.
            const auto code = reply.is_object() && reply.contains("error_code")
                                  ? gkdyViewModelInteger(reply["error_code"])
                                  : std::nullopt;
            if (!code || *code != 0) {
                ZPLOG_WARN("outside video list: the service refused the page");
                return;
            }
            // One branch is a temporary, so the result is a copy of the data, kept alive by the
            // const reference until the handler ends.
            const auto& data = reply.contains("data") ? reply["data"] : nlohmann::json();
            // Stored before success is called, so the callback can already read the new value. A
            // missing flag means no further page.
            model->has_more = data.is_object() && data.contains("has_more") && gkdyViewModelBool(data["has_more"]);
            std::vector<std::shared_ptr<QV_GKDYVideoModel>> list;
            // An element that is no object is kept as an empty model, unlike in
            // QV_GKDYVideoModel::modelsFromArray, which drops it.
            if (data.is_object() && data.contains("video_list") && data["video_list"].is_array())
                for (const auto& item : data["video_list"]) list.push_back(videoFromDict(item));
            if (success) success(list);
        },
        [weak, failure](const std::string& error) {
            if (weak.lock() && failure) failure(error);
        });
}

// Fills only the fields named in the tables and the author; msgId, userId, isPraise, the replies
// and the caption height keep their defaults.
std::shared_ptr<QV_GKDYVideoModel> QV_GKDYVideoViewModel_QV::videoFromDict(const nlohmann::json& dict) {
    auto video = std::make_shared<QV_GKDYVideoModel>();
    if (!dict.is_object()) {
        ZPLOG_WARN("outside video list: a video that is no object is left empty");
        return video;
    }
    // A number becomes its decimal text, so a play_count of 120 is kept as "120"; null, lists and
    // objects count as missing.
    const auto text = [&dict](const char* key) {
        if (!dict.contains(key)) return std::string();
        const auto& value = dict[key];
        if (value.is_string()) return value.get<std::string>();
        if (value.is_number() || value.is_boolean()) return value.dump();
        return std::string();
    };
    // Paired with the keys below by position alone, so a new field must go at the same place in
    // both tables.
    std::string QV_GKDYVideoModel::*const fields[] = {
        &QV_GKDYVideoModel::agree_num,       &QV_GKDYVideoModel::agreed_num,    &QV_GKDYVideoModel::comment_num,
        &QV_GKDYVideoModel::create_time,     &QV_GKDYVideoModel::first_frame_cover, &QV_GKDYVideoModel::is_deleted,
        &QV_GKDYVideoModel::is_private,      &QV_GKDYVideoModel::need_hide_title, &QV_GKDYVideoModel::play_count,
        &QV_GKDYVideoModel::post_id,         &QV_GKDYVideoModel::share_num,     &QV_GKDYVideoModel::tags,
        &QV_GKDYVideoModel::thread_id,       &QV_GKDYVideoModel::thumbnail_height, &QV_GKDYVideoModel::thumbnail_url,
        &QV_GKDYVideoModel::thumbnail_width, &QV_GKDYVideoModel::title,         &QV_GKDYVideoModel::video_duration,
        &QV_GKDYVideoModel::video_height,    &QV_GKDYVideoModel::video_length,  &QV_GKDYVideoModel::video_log_id,
        &QV_GKDYVideoModel::video_url,       &QV_GKDYVideoModel::video_width,
    };
    const char* const keys[] = {"agree_num",       "agreed_num",     "comment_num",  "create_time",
                                "first_frame_cover", "is_deleted",   "is_private",   "need_hide_title",
                                "play_count",      "post_id",        "share_num",    "tags",
                                "thread_id",       "thumbnail_height", "thumbnail_url", "thumbnail_width",
                                "title",           "video_duration", "video_height", "video_length",
                                "video_log_id",    "video_url",      "video_width"};
    // Catches a field or key added to one table only, but not two entries in a different order.
    static_assert(std::size(fields) == std::size(keys));
    for (size_t i = 0; i < std::size(keys); ++i) (*video).*fields[i] = text(keys[i]);
    // Without an author object the video's author stays null, whereas QV_getDataFromDict sets one
    // for each post; readers of these models must allow for that.
    if (dict.contains("author") && dict["author"].is_object()) video->author = authorFromDict(dict["author"]);
    return video;
}

std::shared_ptr<QV_GKDYVideoAuthorModel> QV_GKDYVideoViewModel_QV::authorFromDict(const nlohmann::json& dict) {
    auto author = std::make_shared<QV_GKDYVideoAuthorModel>();
    if (!dict.is_object()) return author;
    // The service's keys are the fields' names without their "qv_".
    const std::pair<const char*, std::string QV_GKDYVideoAuthorModel::*> fields[] = {
        {"fans_num", &QV_GKDYVideoAuthorModel::qv_fans_num},   {"follow_num", &QV_GKDYVideoAuthorModel::qv_follow_num},
        {"gender", &QV_GKDYVideoAuthorModel::qv_gender},       {"intro", &QV_GKDYVideoAuthorModel::qv_intro},
        {"is_follow", &QV_GKDYVideoAuthorModel::qv_is_follow}, {"name_show", &QV_GKDYVideoAuthorModel::qv_name_show},
        {"portrait", &QV_GKDYVideoAuthorModel::qv_portrait},   {"user_id", &QV_GKDYVideoAuthorModel::qv_user_id},
        {"user_name", &QV_GKDYVideoAuthorModel::qv_user_name},
    };
    for (const auto& [key, field] : fields) {
        // A missing key, like a value of another kind, leaves the field at its empty default.
        if (!dict.contains(key)) continue;
        const auto& value = dict[key];
        if (value.is_string()) (*author).*field = value.get<std::string>();
        else if (value.is_number() || value.is_boolean()) (*author).*field = value.dump();
    }
    return author;
}
