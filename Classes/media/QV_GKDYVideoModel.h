#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

class WeiboReplyData;

// The author of a short video. A post fills the picture and the shown name
// only; the other fields carry an outside video service's user fields.
class QV_GKDYVideoAuthorModel {
public:
    std::string qv_fans_num;
    std::string qv_follow_num;
    std::string qv_gender;
    std::string qv_intro;
    std::string qv_is_follow;
    std::string qv_name_show;
    std::string qv_portrait;
    std::string qv_user_id;
    std::string qv_user_name;
};

// One short video: a friend-circle post that carries a video, as the pager,
// its pages, the home and the grid show it. Counts are kept as decimal
// texts. Fields a post does not fill carry an outside video service's keys
// (the outside list's view model maps those by name). Main thread only.
class QV_GKDYVideoModel {
public:
    std::string agree_num;
    std::string agreed_num;
    std::shared_ptr<QV_GKDYVideoAuthorModel> author;
    std::string comment_num;
    std::string create_time;
    std::string first_frame_cover;
    std::string is_deleted;
    std::string is_private;
    std::string need_hide_title;
    std::string play_count;
    std::string post_id;
    std::string share_num;
    std::string tags;
    std::string thread_id;
    std::string thumbnail_height;
    std::string thumbnail_url;
    std::string thumbnail_width;
    std::string title;
    std::string video_duration;
    std::string video_height;
    std::string video_length;
    std::string video_log_id;
    std::string video_url;
    std::string video_width;
    bool isPraise = false;
    std::string msgId;
    std::string userId;
    // The post's comments in the post's order; new ones go to the front.
    std::vector<std::shared_ptr<WeiboReplyData>> replys;
    // The caption's height in a grid cell, at most 45 points.
    double height = 0;
    // Comments the server accepted from this device since the video was
    // loaded (the short-video page counts them onto comment_num).
    int qv_commentsAdded = 0;

    // Fills the model from one post of "b/circle/msg/pureVideo" (the
    // friend-circle post format). Anything that is no object leaves an
    // empty model (logged); values of the wrong kind count as missing.
    void QV_getDataFromDict(const nlohmann::json& dict);

    // The model of each object of a reply's list, in order (other
    // elements are dropped with a log line).
    static std::vector<std::shared_ptr<QV_GKDYVideoModel>> modelsFromArray(const nlohmann::json& array);

    // Which keys of an outside service's video hold records of another
    // class, for the name-by-name mapping: "author".
    static std::vector<std::string> modelContainerPropertyGenericClass();

    // The width and font of the caption band of a grid cell.
    static double captionWidth();
    static constexpr double kCaptionMaxHeight = 45;
    static constexpr double kCaptionFontSize = 13;
};
