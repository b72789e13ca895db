#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The user-search filter that the contact search and the nearby screens
// fill and hand to the nearby searches.
class QV_SearchData {
public:
    QV_SearchData();
    ~QV_SearchData();

    // The nickname searched for; none for any.
    std::optional<std::string> name;
    // kAnySex, or 0 / 1 as the server counts them.
    int32_t sex = kAnySex;
    int32_t minAge = 0;
    int32_t maxAge = 0;

    static constexpr int32_t kAnySex = -1;
};
