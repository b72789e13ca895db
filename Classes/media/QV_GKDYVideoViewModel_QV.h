#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QV_GKDYVideoModel;

// Pages of an outside video-recommendation service. Its address and the
// fixed client values it sends are settings, empty by default: with no
// address set nothing is requested (the failure callback hears why).
class QV_GKDYVideoViewModel_QV {
public:
    using Success = std::function<void(const std::vector<std::shared_ptr<QV_GKDYVideoModel>>& list)>;
    using Failure = std::function<void(const std::string& error)>;

    int64_t pn = 1;
    bool has_more = false;

    void Vornel_refreshNewList_VornelWithSuccess(Success success, Failure failure);
    void Vornel_refreshMoreList_VornelWithSuccess(Success success, Failure failure);
    void videoListRequestWithSuccess(Success success, Failure failure);
};
