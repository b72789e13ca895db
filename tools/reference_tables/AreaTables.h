#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Countries (ISO 3166-1) and their first-level subdivisions (ISO 3166-2),
// from Debian's iso-codes: the JSON lists and the gettext catalogues of
// their names.
struct AreaNames {
    std::string zh;    // Simplified Chinese
    std::string big5;  // Traditional Chinese
    std::string malay; // Malay
    std::string th;    // Thai
    std::string en;    // English
};

struct Area {
    std::int64_t id = 0;
    int type = 0; // 1 country, 2 first-level subdivision
    std::int64_t parentId = 0;
    std::string code; // "CN", "CN-GD"
    AreaNames names;
};

struct AreaSources {
    std::string isoCodesJsonFolder; // iso_3166-1.json, iso_3166-2.json
    std::string localeFolder;       // <language>/LC_MESSAGES/iso_3166-1.mo, iso_3166-2.mo
};

// Every country, each followed by its subdivisions in code order.
//
// Ids: a country's is its ISO numeric code (China 156); a subdivision's is
// the country's id times 100000 plus its code after the "-" read as up to
// three base-37 digits (0-9 as 1-10, A-Z as 11-36), so ids stay the same
// from one iso-codes release to the next and never meet a country's.
//
// Names: the catalogue of each language (zh_CN, zh_TW, ms, th); a country
// uses its common name where it has one. Where the Traditional Chinese
// catalogue has no name, the Simplified one is converted (ICU's Hans-Hant);
// where another catalogue has none, the English name stands.
//
// Throws std::runtime_error on missing or malformed sources.
std::vector<Area> readAreas(const AreaSources& sources);

// The subdivision id for a country id and the code part after "-"; throws
// std::invalid_argument for a part that is not 1 to 3 of [0-9A-Z].
std::int64_t subdivisionId(std::int64_t countryId, const std::string& codeSuffix);

// Simplified Chinese converted to Traditional (ICU's Hans-Hant); throws
// std::runtime_error when ICU lacks the transliterator.
std::string traditionalChineseOf(const std::string& simplified);
