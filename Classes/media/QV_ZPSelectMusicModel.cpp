#include "QV_ZPSelectMusicModel.h"

#include <nlohmann/json.hpp>

std::shared_ptr<QV_ZPSelectMusicModel> QV_ZPSelectMusicModel::setModelWithDict(const nlohmann::json& dict) {
    (void)dict;
    return nullptr;
}

std::string QV_ZPSelectMusicModel::audioAddress() const { return {}; }
