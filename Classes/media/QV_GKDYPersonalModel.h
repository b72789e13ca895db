#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

class QV_GKDYVideoModel;

// The user-page records of the outside video-recommendation service
// (QV_GKDYVideoViewModel_QV): a user, the lists of his videos and of those
// he favoured, and the page holding all three. Read from the service's JSON
// by name (the keys are the fields' names). Nothing in the app makes them.

class QV_GKDYUserModel {
public:
    std::string intro;
    std::string age;
    std::string nani_id;
    std::string club_num;
    std::string is_follow;
    std::string fans_num;
    std::string user_id;
    std::string video_num;
    std::string user_name;
    std::string portrait;
    std::string name_show;
    std::string agree_num;
    std::string favor_num;
    std::string gender;
    std::string follow_num;

    static std::shared_ptr<QV_GKDYUserModel> modelWithDict(const nlohmann::json& dict);
};

class QV_GKDYUserVideoList {
public:
    std::string has_more;
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> list;

    static std::shared_ptr<QV_GKDYUserVideoList> modelWithDict(const nlohmann::json& dict);
    // "list" holds videos.
    static std::vector<std::string> modelContainerPropertyGenericClass();
};

class QV_GKDYFavorVideoList {
public:
    std::string has_more;
    std::vector<std::shared_ptr<QV_GKDYVideoModel>> list;

    static std::shared_ptr<QV_GKDYFavorVideoList> modelWithDict(const nlohmann::json& dict);
    // "list" holds videos.
    static std::vector<std::string> modelContainerPropertyGenericClass();
};

class QV_GKDYPersonalModel {
public:
    std::shared_ptr<QV_GKDYUserModel> user;
    std::shared_ptr<QV_GKDYUserVideoList> user_video_list;
    std::shared_ptr<QV_GKDYFavorVideoList> favor_video_list;

    static std::shared_ptr<QV_GKDYPersonalModel> modelWithDict(const nlohmann::json& dict);
    // "user", "user_video_list" and "favor_video_list" hold the records
    // above.
    static std::vector<std::string> modelContainerPropertyGenericClass();
};
