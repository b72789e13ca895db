/*
 * Turns the outside service's user-page JSON into records. The page builder hands its three
 * members down to the user and list builders, which share the helpers for reading texts and lists,
 * while each video is built by the outside list's view model. Missing or mistyped parts end as
 * empty texts or empty lists, so a page comes back with its three records set whatever the reply
 * held.
 */
#include "QV_GKDYPersonalModel.h"

#include "QV_GKDYVideoModel.h"
#include "QV_GKDYVideoViewModel_QV.h"

#include <nlohmann/json.hpp>

namespace {

// Numbers and booleans come back as their JSON text, so 12 gives "12" and true gives "true"; a
// missing key, null, an object or a list gives an empty text.
std::string gkdyPersonalText(const nlohmann::json& dict, const char* key) {
    // The contains check has to come first: reading an absent key of a const JSON object is
    // undefined.
    if (!dict.is_object() || !dict.contains(key)) return {};
    const auto& value = dict[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number() || value.is_boolean()) return value.dump();
    return {};
}

// A template because the two list classes have the same fields but no common base. An element that
// is no object still adds an empty video, so the list keeps the reply's length and order.
template <class List>
std::shared_ptr<List> gkdyPersonalVideoList(const nlohmann::json& dict) {
    auto list = std::make_shared<List>();
    list->has_more = gkdyPersonalText(dict, "has_more");
    if (dict.is_object() && dict.contains("list") && dict["list"].is_array())
        for (const auto& item : dict["list"]) list->list.push_back(QV_GKDYVideoViewModel_QV::videoFromDict(item));
    return list;
}

// Hands back a reference into dict, or to a static null that outlives the call; the builders turn
// that null into an empty record.
const nlohmann::json& gkdyPersonalMember(const nlohmann::json& dict, const char* key) {
    static const nlohmann::json none;
    return dict.is_object() && dict.contains(key) ? dict[key] : none;
}

} // namespace

std::shared_ptr<QV_GKDYUserModel> QV_GKDYUserModel::modelWithDict(const nlohmann::json& dict) {
    auto user = std::make_shared<QV_GKDYUserModel>();
    const std::pair<const char*, std::string QV_GKDYUserModel::*> fields[] = {
        {"intro", &QV_GKDYUserModel::intro},         {"age", &QV_GKDYUserModel::age},
        {"nani_id", &QV_GKDYUserModel::nani_id},     {"club_num", &QV_GKDYUserModel::club_num},
        {"is_follow", &QV_GKDYUserModel::is_follow}, {"fans_num", &QV_GKDYUserModel::fans_num},
        {"user_id", &QV_GKDYUserModel::user_id},     {"video_num", &QV_GKDYUserModel::video_num},
        {"user_name", &QV_GKDYUserModel::user_name}, {"portrait", &QV_GKDYUserModel::portrait},
        {"name_show", &QV_GKDYUserModel::name_show}, {"agree_num", &QV_GKDYUserModel::agree_num},
        {"favor_num", &QV_GKDYUserModel::favor_num}, {"gender", &QV_GKDYUserModel::gender},
        {"follow_num", &QV_GKDYUserModel::follow_num},
    };
    // A key that is absent simply yields an empty field; a new field of the user needs its own row
    // in the table above.
    for (const auto& [key, field] : fields) (*user).*field = gkdyPersonalText(dict, key);
    return user;
}

std::shared_ptr<QV_GKDYUserVideoList> QV_GKDYUserVideoList::modelWithDict(const nlohmann::json& dict) {
    return gkdyPersonalVideoList<QV_GKDYUserVideoList>(dict);
}

std::vector<std::string> QV_GKDYUserVideoList::modelContainerPropertyGenericClass() { return {"list"}; }

std::shared_ptr<QV_GKDYFavorVideoList> QV_GKDYFavorVideoList::modelWithDict(const nlohmann::json& dict) {
    return gkdyPersonalVideoList<QV_GKDYFavorVideoList>(dict);
}

std::vector<std::string> QV_GKDYFavorVideoList::modelContainerPropertyGenericClass() { return {"list"}; }

std::shared_ptr<QV_GKDYPersonalModel> QV_GKDYPersonalModel::modelWithDict(const nlohmann::json& dict) {
    auto page = std::make_shared<QV_GKDYPersonalModel>();
    page->user = QV_GKDYUserModel::modelWithDict(gkdyPersonalMember(dict, "user"));
    page->user_video_list = QV_GKDYUserVideoList::modelWithDict(gkdyPersonalMember(dict, "user_video_list"));
    page->favor_video_list = QV_GKDYFavorVideoList::modelWithDict(gkdyPersonalMember(dict, "favor_video_list"));
    return page;
}

std::vector<std::string> QV_GKDYPersonalModel::modelContainerPropertyGenericClass() {
    return {"user", "user_video_list", "favor_video_list"};
}
