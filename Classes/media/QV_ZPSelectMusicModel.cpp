/*
 * Turns one object of the music reply into a track and later joins that track's path to the
 * configured downloadUrl. The configuration is read at each audioAddress() call, so a track parsed
 * before it is there can still give an address afterwards.
 */
#include "QV_ZPSelectMusicModel.h"

#include "Log.h"
#include "PercentEncoding.h"
#include "QV_VersionManageTool.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

std::shared_ptr<QV_ZPSelectMusicModel> QV_ZPSelectMusicModel::setModelWithDict(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("a music track that is no object is dropped");
        return nullptr;
    }
    auto model = std::make_shared<QV_ZPSelectMusicModel>();
    model->musicId = ZPTextOrEmpty(ZPEntry(dict, "id"));
    model->name = ZPStringOrEmpty(ZPValueIn(dict, "name"));
    model->nikeName = ZPStringOrEmpty(ZPValueIn(dict, "nikeName"));
    model->cover = ZPStringOrEmpty(ZPValueIn(dict, "cover"));
    model->path = ZPStringOrEmpty(ZPValueIn(dict, "path"));
    model->musicLength = ZPReal(ZPEntry(dict, "length"));
    model->useCount = ZPInteger32(ZPValueIn(dict, "useCount"));
    return model;
}

std::string QV_ZPSelectMusicModel::audioAddress() const {
    const auto& config = ZPServer::sharedServer().config;
    if (!config || config->downloadUrl.empty() || path.empty()) return {};
    // Nothing is put between the two parts, so a separating slash has to come from downloadUrl or
    // from path.
    return platform::PercentEncoding::encodeQueryAllowed(config->downloadUrl + path);
}
