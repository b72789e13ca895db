#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QV_GKDYVideoAuthorModel;
class QV_GKDYVideoModel;

// Pages of an outside video-recommendation service. Its address and the
// fixed client values it sends are settings (QV_GKNetworking::settings()),
// empty by default: with no address set nothing is requested (the failure
// callback hears why). A reply whose "error_code" is not 0 calls neither
// callback. Nothing in the app calls it. Make with std::make_shared (a
// reply for a model that has gone is dropped). Main thread only.
class QV_GKDYVideoViewModel_QV : public std::enable_shared_from_this<QV_GKDYVideoViewModel_QV> {
public:
    using Success = std::function<void(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& list)>;
    using Failure = std::function<void(const std::string& error)>;

    int64_t pn = 1;
    bool has_more = false;

    void Vornel_refreshNewList_VornelWithSuccess(Success success, Failure failure);
    void Vornel_refreshMoreList_VornelWithSuccess(Success success, Failure failure);
    void videoListRequestWithSuccess(Success success, Failure failure);

    // One video of the service's list, its keys the fields' names, "author"
    // an author record (the author's keys without the fields' "qv_").
    static std::shared_ptr<QV_GKDYVideoModel> videoFromDict(const nlohmann::json& dict);
    static std::shared_ptr<QV_GKDYVideoAuthorModel> authorFromDict(const nlohmann::json& dict);
};
