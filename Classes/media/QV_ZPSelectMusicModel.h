#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>

// One background track of the server's music list ("music/list").
class QV_ZPSelectMusicModel {
public:
    std::string musicId;
    std::string name;
    // Shown under the name; the chooser groups by its pinyin initial.
    std::string nikeName;
    std::string cover;
    // The audio file's path under the configuration's downloadUrl.
    std::string path;
    double musicLength = 0;
    int32_t useCount = 0;

    // The track of one object of the reply (values of the wrong kind count
    // as missing); null for anything that is no object (logged).
    static std::shared_ptr<QV_ZPSelectMusicModel> setModelWithDict(const nlohmann::json& dict);

    // The track's web address: the configuration's downloadUrl followed by
    // `path`, percent-escaped where an address needs it. Empty without a
    // configuration or path.
    std::string audioAddress() const;
};
