#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Database;
}

// The statements on the constants database that ships with the app (the
// read-only resource "constant.db"), for QV_ZPConstant: the areas, the
// option lists, the texts of each language, the emoji and the phone country
// codes. The connection opens on first use and again when it went bad; a
// file that cannot be opened or read, or a query that fails, yields no rows
// and logs why. A `column` is one of the tables' language columns ("zh",
// "big5", "en", ...); names in a language fall back to `name` where that
// column is NULL. Main thread only.
class ZPConstantsDatabase {
public:
    struct NamedId {
        std::string name;
        std::int64_t id = 0;
    };
    using NamedIds = std::vector<NamedId>;

    ZPConstantsDatabase();
    // Closes the connection.
    ~ZPConstantsDatabase();
    ZPConstantsDatabase(const ZPConstantsDatabase&) = delete;
    ZPConstantsDatabase& operator=(const ZPConstantsDatabase&) = delete;

    // The open connection; null when the file cannot be opened or read.
    std::shared_ptr<platform::Database> open();

    // ---- areas (tb_areas), each list by id ------------------------------------------
    NamedIds areas();
    // Countries (type 1), named in the language.
    NamedIds countries(const std::string& column);
    // Provinces (type 2) of the country, cities (type 3) of the province.
    NamedIds provinces(std::int64_t countryId);
    NamedIds cities(std::int64_t provinceId);
    // Districts (type 4) of the city, named in the language.
    NamedIds districts(std::int64_t cityId, const std::string& column);
    // The parent id of the area, as text; empty when there is none.
    std::string parentOfArea(std::int64_t areaId);
    // The id, as text, of the last area by id named `name` (letters without
    // case) / whose name contains `text` (taken literally); empty when none.
    std::string areaIdNamed(const std::string& name);
    std::string areaIdContaining(const std::string& text);

    // ---- option lists (tb_constants) -------------------------------------------------
    // The options under the parent id, by id, named in the language.
    NamedIds options(std::int64_t parentId, const std::string& column);

    // ---- texts (lang) -----------------------------------------------------------------
    // Key -> the text in the language column (NULL reads as empty).
    std::unordered_map<std::string, std::string> texts(const std::string& column);

    // ---- emoji --------------------------------------------------------------------------
    // Objects of "filename", "english" and "chinese", in the list's order.
    nlohmann::json emoji();
    // English name -> image name.
    std::unordered_map<std::string, std::string> emojiFiles();

    // ---- phone country codes (SMS_country) --------------------------------------------
    // Objects of "id", "enName", "country" (the Chinese name), "prefix",
    // "price" and "big5": all of them by prefix, or by English name.
    nlohmann::json countryCodes(bool byPrefix);
    // Those whose Chinese, English or traditional Chinese name contains the
    // text (taken literally), ordered by the column.
    nlohmann::json countryCodesContaining(const std::string& text, const std::string& orderColumn);

private:
    std::shared_ptr<platform::Database> database_;
};
