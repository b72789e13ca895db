#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Database;
}

// The interface texts and reference values that ship with the app in the
// constants database ("constant.db" in the app's resources): the texts in
// five languages, the emoji list, the area tree (countries and their
// subdivisions), the phone country codes and the option lists of the
// profile screens. Also the chat font size, the chat backgrounds and the
// shared friend-adding switch.
//
// Everything is loaded on first use and again by resetlocalized(). The maps
// and lists returned by reference stay valid until the next reload. Main
// thread only.
class QV_ZPConstant {
public:
    using IdNameMap = std::map<std::int64_t, std::string>;
    using NameIdMap = std::map<std::string, std::int64_t>;
    using NameList = std::vector<std::string>;
    using IdList = std::vector<std::int64_t>;

    static QV_ZPConstant& sharedConstant();
    // Closes the database and forgets everything loaded.
    static void resetForTesting();

    // The text of `key` in the current language; for a key the language
    // table lacks, the key followed by "SQL错误".
    std::string LocalizedWithStr(const std::string& key);
    // The language code of the texts now in use ("zh", "big5", "en", ...).
    std::string sysLanguage();
    // The chat text size in points, chosen by the user ("kChatFont" in the
    // user defaults when above 0, else 16).
    double chatFont();
    // Changes the size in memory only; the chat-font setting stores
    // "kChatFont" itself.
    void setChatFont(double points);
    // The language column of the texts: "zh", "big5", "malay" and "th" for
    // those codes, "en" for every other one.
    std::string getCurCountryFieldName();
    // Reads the language again (after "kLocalLanguage" changed), reloads
    // every table and resets the skin object.
    void resetlocalized();

    // ---- emoji ---------------------------------------------------------------------------
    // The emoji list in its order, read anew on every call: one object per
    // emoji with the texts "filename" (its image name), "english" and
    // "chinese" (its names).
    nlohmann::json emojiArray();
    // The image name ("filename") of the emoji whose "english" name is
    // `english`, or none; the names are read once and kept (list previews
    // look them up for every row they show).
    std::optional<std::string> emojiFileNamed(const std::string& english);

    // ---- areas ---------------------------------------------------------------------------
    // Area names are the Chinese names (the table's `name`) unless said
    // otherwise; maps are id -> name.
    // Countries by id, named in the language column, with their names and
    // ids in list order.
    const IdNameMap& country();
    const NameList& country_name();
    const IdList& country_value();
    // Declared for callers that ask; never filled.
    const IdNameMap& province();
    // The region pickers' root (the register screen opens the province
    // picker on it) and a city of the country it stands for.
    static constexpr std::int64_t kRootRegionId = 1;
    static constexpr std::int64_t kRootRegionHotCity = 110100;
    // The country the root id stands for, where the table has no region of
    // that id: the country of kRootRegionHotCity (the root itself when that
    // city is missing). Any other id as it is.
    std::int64_t regionOfRoot(std::int64_t regionId);
    // The subdivisions of the country (in id order; the root id as
    // regionOfRoot() reads it), which also refill province_name() /
    // province_value().
    IdNameMap getProvince(std::int64_t countryId);
    const NameList& province_name();
    const IdList& province_value();
    // The cities of a province.
    IdNameMap getCity(std::int64_t provinceId);
    // The districts of a city, named in the language column.
    IdNameMap getArea(std::int64_t cityId);
    // Every area of every level: id -> name, and name -> id (a later row of
    // the same name wins).
    const IdNameMap& city();
    const NameIdMap& cityN();
    // The parent id of the area as decimal text; the empty text when there
    // is no such area; nothing for an id of 0 or less.
    std::optional<std::string> getParentWithCityId(std::int64_t areaId);
    // The id (decimal text) of the last area whose name equals `name`
    // ignoring case; failing that, of the last whose name contains the part
    // of `name` before its first "县", "区" or "市" ignoring case; the empty
    // text when none matches (or that part is empty); nothing for no name.
    std::optional<std::string> getCityID(const std::optional<std::string>& name);
    // "province-city-district" from the names of city(); a missing part, or
    // one with the same id as the part before it, is left out.
    std::string getAddressForNumber(std::optional<std::int64_t> provinceId, std::optional<std::int64_t> cityId,
                                    std::optional<std::int64_t> areaId);
    std::string getAddressForInt(std::int64_t provinceId, std::int64_t cityId, std::int64_t areaId);
    // The same from the names: a missing part, or one equal to the part
    // before it, is left out.
    std::string getAddress(const std::optional<std::string>& province, const std::optional<std::string>& city,
                           const std::optional<std::string>& area);

    // ---- option lists (names in the language column) -------------------------------------
    // Appends the direct children of `parentId` to the two lists.
    void getNameValues(std::int64_t parentId, NameList& names, IdList& values);
    // Appends the whole subtree under `parentId`, depth first.
    void getTree(std::int64_t parentId, NameList& names, IdList& values);
    // The direct children, appended to the lists and returned as a map.
    IdNameMap doGetDict(std::int64_t parentId, NameList& names, IdList& values);

    const IdNameMap& diploma();
    const NameList& diploma_name();
    const IdList& diploma_value();
    const IdNameMap& workexp();
    const NameList& workexp_name();
    const IdList& workexp_value();
    const IdNameMap& salary();
    const NameList& salary_name();
    const IdList& salary_value();
    const IdNameMap& nature();
    const NameList& nature_name();
    const IdList& nature_value();
    const IdNameMap& scale();
    const NameList& scale_name();
    const IdList& scale_value();
    const IdNameMap& cometime();
    const NameList& cometime_name();
    const IdList& cometime_value();
    const IdNameMap& worktype();
    const NameList& worktype_name();
    const IdList& worktype_value();
    const IdNameMap& industry();
    const NameList& industry_name();
    const IdList& industry_value();
    const IdNameMap& function();
    const NameList& function_name();
    const IdList& function_value();
    const IdNameMap& major();
    const NameList& major_name();
    const IdList& major_value();

    // ---- phone country codes -------------------------------------------------------------
    // One object per country: "id", "country" (Simplified Chinese name),
    // "enName", "big5", "prefix" (the dialling code's digits) and "price";
    // by dialling code when the language is Chinese, else by English name.
    const nlohmann::json& telArea();
    void setTelArea(const nlohmann::json& rows);
    // Refills telArea() from the database.
    void getTelArea();
    // The countries whose Chinese, English or Traditional Chinese name
    // contains `text` (taken literally), by name in the language column
    // (English for a language the table has no names in).
    nlohmann::json getSearchTelAreaWithName(const std::string& text);

    // ---- sorting helpers -----------------------------------------------------------------
    static IdList getSortKeys(const IdNameMap& map);
    static NameList getSortValues(const IdNameMap& map);

    // ---- chat backgrounds and the friend-adding switch -----------------------------------
    // Per-conversation backgrounds ("<own id>_<peer id>" -> image data) and
    // the general one (own id -> image data), read from
    // <home>/Documents/backImage and chatImage; the chat-background screen
    // changes them here and writes the files itself.
    nlohmann::json& userBackGroundImage();
    void setUserBackGroundImage(const nlohmann::json& map);
    nlohmann::json& chatBackgrounImage();
    void setChatBackgrounImage(const nlohmann::json& map);
    // Whether the account may add friends (1) as the main screen last
    // copied it from the server; 0 at creation.
    std::int64_t isAddFriend();
    void setIsAddFriend(std::int64_t value);

    // The open constants database, reopened when the connection went bad;
    // null when the file cannot be opened.
    std::shared_ptr<platform::Database> openDB();

    QV_ZPConstant(const QV_ZPConstant&) = delete;
    QV_ZPConstant& operator=(const QV_ZPConstant&) = delete;

private:
    QV_ZPConstant();
    ~QV_ZPConstant();
    struct Impl;
    // The loaded state; loaded again after resetForTesting().
    Impl& ready();
    // ready() with the area, country-code and option tables read.
    Impl& tablesReady();
    std::unique_ptr<Impl> impl_;
};

// The interface text of `key` in the current language:
// QV_ZPConstant::sharedConstant().LocalizedWithStr(key), for every layer
// that shows a text.
std::string localized(const std::string& key);
// A count of people in the interface language ("3 people", "1 person"):
// the count as given, its unit after it.
std::string peopleCountText(const std::string& count);
std::string peopleCountText(long long count);
