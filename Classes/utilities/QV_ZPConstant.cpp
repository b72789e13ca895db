/*
 * Serves texts, area names, option lists, phone country codes and emoji from the constants
 * database, along with a few settings held in memory. Callers reach the state, one Impl behind the
 * shared instance, through ready(), which loads the language, texts, backgrounds and chat font
 * once, or through tablesReady(), which also fills the area and option tables. resetlocalized()
 * picks the language again, reads the texts, marks the tables as stale and has the skins rebuild
 * their names. Some methods, such as getCity() and getTree(), ask the store at each call instead
 * of using the kept tables.
 */
#include "QV_ZPConstant.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"
#include "QV_SkinManage.h"
#include "UserDefaults.h"
#include "ZPConstantsDatabase.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPSettingsKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace {

// Put after the key when a text is missing, so "ZPSkin_Orange" would show as "ZPSkin_OrangeSQL错误"
// and the gap can be seen on screen.
constexpr const char* kMissingTextSuffix = "SQL错误";
constexpr double kDefaultChatFont = 16;

// The parent ids of the option lists in tb_constants.
constexpr std::int64_t kDiplomaParent = 1;
constexpr std::int64_t kWorkExpParent = 2;
constexpr std::int64_t kSalaryParent = 3;
constexpr std::int64_t kNatureParent = 32;
constexpr std::int64_t kScaleParent = 44;
constexpr std::int64_t kComeTimeParent = 52;
constexpr std::int64_t kWorkTypeParent = 59;
// The options under this parent and the next two are read as trees with all their levels; for the
// parents above, loadTables() reads the direct children only.
constexpr std::int64_t kIndustryParent = 63;
constexpr std::int64_t kFunctionParent = 64;
constexpr std::int64_t kMajorParent = 1005;

// The result names a database column, so only known codes pass through. Any other code, such as
// "ja" or an empty one, reads the English texts while sysLanguage keeps the code itself.
std::string columnForLanguage(const std::string& code) {
    if (code == "zh" || code == "big5" || code == "malay" || code == "th") return code;
    return "en";
}

// The part of a place name before its first county, district or city
// suffix ("县", "区", "市"); the whole name when it has none.
std::string beforePlaceSuffix(const std::string& name) {
    std::size_t cut = name.size();
    // find() gives npos, the largest size_t, for an absent suffix, so min() ignores it. In UTF-8
    // "北京市朝阳区" has "市" at byte 6 and "区" at byte 15; the cut is 6 and "北京" remains. A name that
    // starts with a suffix gives an empty text.
    for (const char* suffix : {"县", "区", "市"}) cut = std::min(cut, name.find(suffix));
    return name.substr(0, cut);
}

// A property-list dictionary file, or an empty map when it is absent or
// holds no dictionary.
nlohmann::json readDictionaryFile(const std::string& path) {
    // An absent file is a normal state and is not logged; a file that cannot be read or holds
    // something else is logged below. Callers get an object in each case.
    if (!platform::FileSystem::exists(path)) return nlohmann::json::object();
    std::string error;
    auto value = platform::PropertyList::readFile(path, &error);
    if (!value || !value->is_object()) {
        ZPLOG_WARN("constants: {} is no dictionary, starting empty: {}", path, value ? "not a dictionary" : error);
        return nlohmann::json::object();
    }
    return *value;
}

// One option list: names and ids in list order and the map id -> name.
struct OptionList {
    QV_ZPConstant::IdNameMap map;
    QV_ZPConstant::NameList names;
    QV_ZPConstant::IdList values;

    void clear() {
        map.clear();
        names.clear();
        values.clear();
    }
    // The map made from the lists.
    void mapFromLists() {
        // When an id occurs twice, the later name stays in the map. Old entries are not removed,
        // so the map has to be cleared beforehand.
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) map[values[i]] = names[i];
    }
};

// The rows into the lists and the map id -> name.
void constantFillLists(const ZPConstantsDatabase::NamedIds& rows, QV_ZPConstant::NameList& names,
                       QV_ZPConstant::IdList& ids, QV_ZPConstant::IdNameMap& map) {
    // Rows are added to what the containers already hold; a caller that wants a fresh list clears
    // them first. A repeated id stays twice in the lists but once in the map, with its last name.
    for (const auto& row : rows) {
        names.push_back(row.name);
        ids.push_back(row.id);
        map[row.id] = row.name;
    }
}

QV_ZPConstant::IdNameMap constantMapOf(const ZPConstantsDatabase::NamedIds& rows) {
    QV_ZPConstant::IdNameMap map;
    for (const auto& row : rows) map[row.id] = row.name;
    return map;
}

} // namespace

// Holds everything that is loaded or set, so that resetForTesting() can return to the unloaded
// state by replacing this one object.
struct QV_ZPConstant::Impl {
    ZPConstantsDatabase store;
    std::string languageColumn;
    std::string sysLanguage;
    double chatFont = kDefaultChatFont;
    std::unordered_map<std::string, std::string> localized;
    bool loaded = false;
    // The area, country-code and option tables: read on their first use
    // (most screens need only the texts), again after a language change.
    bool tablesLoaded = false;

    OptionList countries;
    IdNameMap province; // declared, never filled
    OptionList provinces;
    IdNameMap city;
    NameIdMap cityN;
    OptionList diploma, workexp, salary, nature, scale, cometime, worktype, industry, function, major;
    nlohmann::json telArea = nlohmann::json::array();
    nlohmann::json userBackGroundImage = nlohmann::json::object();
    nlohmann::json chatBackgrounImage = nlohmann::json::object();
    // Starts at 0 and lives in memory only; getData() leaves it alone, so it survives a language
    // change.
    std::int64_t isAddFriend = 0;
    // english name -> image name, read on first use.
    std::optional<std::unordered_map<std::string, std::string>> emojiFiles;

    void load() {
        // Set before the reading starts, so a call to ready() made meanwhile does not start a
        // second load. It also means that a failed read is not tried again until resetlocalized().
        loaded = true;
        readLanguage();
        getData();
    }

    void readLanguage() {
        auto stored = platform::UserDefaults::standard().string(zpdefaults::kLocalLanguage);
        // An empty stored language counts as none, and the system language is used.
        sysLanguage = stored && !stored->empty() ? *stored : ZPMyTools::getCurrentSysLanguage();
        languageColumn = columnForLanguage(sysLanguage);
    }

    // Needs languageColumn, so readLanguage() must have run before it. The background maps are
    // read from their files again, which replaces changes that exist only in memory.
    void getData() {
        tablesLoaded = false;
        getLocalized();
        getUserBackGroundImage();
        getChatBackgrounImage();
        const double font = platform::UserDefaults::standard().doubleValue(zpdefaults::kChatFont);
        // A font size of 0 or less is not usable, so 16 takes its place.
        chatFont = font > 0 ? font : kDefaultChatFont;
    }

    void loadTables() {
        // The flag goes up before the tables are filled. The lists are refilled in place, so a
        // reference a caller still holds from a getter sees the new language's rows after the next
        // load.
        tablesLoaded = true;
        getTelArea();
        getCity();
        getCity2();
        getCountrys();
        fillDirect(diploma, kDiplomaParent);
        fillDirect(workexp, kWorkExpParent);
        fillDirect(salary, kSalaryParent);
        fillDirect(nature, kNatureParent);
        fillDirect(scale, kScaleParent);
        fillDirect(cometime, kComeTimeParent);
        fillDirect(worktype, kWorkTypeParent);
        fillTree(industry, kIndustryParent);
        fillTree(function, kFunctionParent);
        fillTree(major, kMajorParent);
    }

    void getCity() { city = constantMapOf(store.areas()); }

    void getCity2() {
        // Cleared because the loop only adds or overwrites, and names from the earlier load would
        // stay. When several areas share a name, the last row's id is kept.
        cityN.clear();
        for (const auto& row : store.areas()) cityN[row.name] = row.id;
    }

    void getCountrys() {
        countries.clear();
        constantFillLists(store.countries(languageColumn), countries.names, countries.values, countries.map);
    }

    // The lists are appended to, while the returned map holds only the rows of this parent.
    IdNameMap children(std::int64_t parentId, NameList& names, IdList& values) {
        IdNameMap map;
        constantFillLists(store.options(parentId, languageColumn), names, values, map);
        return map;
    }

    // Depth first; an id met again (a loop in the table) is not followed.
    void tree(std::int64_t parentId, NameList& names, IdList& values, std::set<std::int64_t>& visited) {
        if (!visited.insert(parentId).second) return;
        // The children go into local lists first, because the recursion adds to the shared ones
        // between two siblings. If 63 has the children 10 and 11, and 10 has the child 12, the
        // result is 10, 12, 11; the parent 63 itself is not listed.
        NameList childNames;
        IdList childIds;
        children(parentId, childNames, childIds);
        for (std::size_t i = 0; i < childIds.size(); ++i) {
            // Tested before the option is added, so an id that stands under two parents is listed
            // only where it is reached first.
            if (visited.count(childIds[i])) continue;
            names.push_back(childNames[i]);
            values.push_back(childIds[i]);
            tree(childIds[i], names, values, visited);
        }
    }

    void fillDirect(OptionList& list, std::int64_t parentId) {
        list.clear();
        list.map = children(parentId, list.names, list.values);
    }

    void fillTree(OptionList& list, std::int64_t parentId) {
        list.clear();
        std::set<std::int64_t> visited;
        tree(parentId, list.names, list.values, visited);
        // tree() fills only the two lists, so the map is made from them afterwards.
        list.mapFromLists();
    }

    // The choice depends on the language code, not on languageColumn, which may have fallen back
    // to "en".
    void getTelArea() { telArea = store.countryCodes(ZPMyTools::isChineseLanguage(sysLanguage)); }

    // The texts of the language column, key -> text. Without a readable
    // database the map stays empty, so every lookup shows its key as
    // missing.
    void getLocalized() { localized = store.texts(languageColumn); }

    void getUserBackGroundImage() {
        userBackGroundImage = readDictionaryFile(platform::AppPaths::home() + "/Documents/backImage");
    }

    void getChatBackgrounImage() {
        chatBackgrounImage = readDictionaryFile(platform::AppPaths::home() + "/Documents/chatImage");
    }
};

QV_ZPConstant& QV_ZPConstant::sharedConstant() {
    static QV_ZPConstant shared;
    return shared;
}

// References that the getters returned earlier point into the old Impl and end with it.
void QV_ZPConstant::resetForTesting() { sharedConstant().impl_ = std::make_unique<Impl>(); }

// Loaded on first use, by whichever call comes first.
QV_ZPConstant::QV_ZPConstant() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
QV_ZPConstant::~QV_ZPConstant() = default;

QV_ZPConstant::Impl& QV_ZPConstant::ready() {
    if (!impl_->loaded) impl_->load();
    return *impl_;
}

QV_ZPConstant::Impl& QV_ZPConstant::tablesReady() {
    // The basic load comes first, since the tables are read with the language it finds.
    Impl& state = ready();
    if (!state.tablesLoaded) state.loadTables();
    return state;
}

std::string QV_ZPConstant::LocalizedWithStr(const std::string& key) {
    const auto& texts = ready().localized;
    // Uses find() rather than the index operator, so that a missing key does not become an empty
    // entry and the map stays unchanged.
    auto it = texts.find(key);
    return it != texts.end() ? it->second : key + kMissingTextSuffix;
}

std::string localized(const std::string& key) { return QV_ZPConstant::sharedConstant().LocalizedWithStr(key); }

std::string peopleCountText(const std::string& count) {
    // The text itself is compared, so "1" takes the singular; "0" and "01" take the plural.
    const bool onePerson = count == "1";
    return count + localized(onePerson ? "ZPLiveVC_countOnePerson" : "ZPLiveVC_countPeople");
}

std::string peopleCountText(long long count) { return peopleCountText(std::to_string(count)); }

std::string QV_ZPConstant::sysLanguage() { return ready().sysLanguage; }

double QV_ZPConstant::chatFont() { return ready().chatFont; }

// Changes the value in memory only; the next resetlocalized() reads the stored setting again.
void QV_ZPConstant::setChatFont(double points) { ready().chatFont = points; }

std::string QV_ZPConstant::getCurCountryFieldName() { return ready().languageColumn; }

void QV_ZPConstant::resetlocalized() {
    Impl& state = ready();
    // The order matters: the language picks the column, the texts are read from it, and only then
    // can the skins take their names through localized(). With the skins first, their list would
    // keep the old language.
    state.readLanguage();
    state.getData();
    QV_SkinManage::sharedInstance().resetInstence();
}

// ---- emoji ------------------------------------------------------------------------------

nlohmann::json QV_ZPConstant::emojiArray() { return ready().store.emoji(); }

std::optional<std::string> QV_ZPConstant::emojiFileNamed(const std::string& english) {
    Impl& state = ready();
    // Read once for the life of the Impl; a language change does not read it again, as the keys
    // are the English names.
    if (!state.emojiFiles) state.emojiFiles = state.store.emojiFiles();
    auto it = state.emojiFiles->find(english);
    if (it == state.emojiFiles->end()) return std::nullopt;
    return it->second;
}

// ---- areas ------------------------------------------------------------------------------

const QV_ZPConstant::IdNameMap& QV_ZPConstant::country() { return tablesReady().countries.map; }
const QV_ZPConstant::NameList& QV_ZPConstant::country_name() { return tablesReady().countries.names; }
const QV_ZPConstant::IdList& QV_ZPConstant::country_value() { return tablesReady().countries.values; }
const QV_ZPConstant::IdNameMap& QV_ZPConstant::province() { return ready().province; }
// These lists come from the last getProvince() call and are empty before it. loadTables() does not
// touch them, so ready() is enough.
const QV_ZPConstant::NameList& QV_ZPConstant::province_name() { return ready().provinces.names; }
const QV_ZPConstant::IdList& QV_ZPConstant::province_value() { return ready().provinces.values; }
const QV_ZPConstant::IdNameMap& QV_ZPConstant::city() { return tablesReady().city; }
const QV_ZPConstant::NameIdMap& QV_ZPConstant::cityN() { return tablesReady().cityN; }

std::int64_t QV_ZPConstant::regionOfRoot(std::int64_t regionId) {
    // Only the root id needs translating; other ids pass unchanged.
    if (regionId != kRootRegionId) return regionId;
    Impl& state = ready();
    // A table with a region of that id means it.
    if (!state.store.parentOfArea(kRootRegionId).empty()) return regionId;
    // Climbs two levels from a known city: its parent is the province, and the province's parent
    // is the country whose id is returned. An empty text means no parent, and if either step finds
    // none the root id is returned as it came.
    const std::string province = state.store.parentOfArea(kRootRegionHotCity);
    const std::string country = province.empty() ? std::string() : state.store.parentOfArea(ZPIntegerOfText(province));
    return country.empty() ? regionId : ZPIntegerOfText(country);
}

QV_ZPConstant::IdNameMap QV_ZPConstant::getProvince(std::int64_t countryId) {
    Impl& state = ready();
    // Besides returning a copy of the map, the call replaces what province_name() and
    // province_value() show, so those two match the country asked for last.
    state.provinces.clear();
    constantFillLists(state.store.provinces(regionOfRoot(countryId)), state.provinces.names, state.provinces.values,
                      state.provinces.map);
    return state.provinces.map;
}

QV_ZPConstant::IdNameMap QV_ZPConstant::getCity(std::int64_t provinceId) {
    return constantMapOf(ready().store.cities(provinceId));
}

QV_ZPConstant::IdNameMap QV_ZPConstant::getArea(std::int64_t cityId) {
    Impl& state = ready();
    return constantMapOf(state.store.districts(cityId, state.languageColumn));
}

std::optional<std::string> QV_ZPConstant::getParentWithCityId(std::int64_t areaId) {
    // No value stands for an id of 0 or below. For other ids the store's answer is passed on, and
    // that can be an empty text.
    if (areaId <= 0) return std::nullopt;
    return ready().store.parentOfArea(areaId);
}

std::optional<std::string> QV_ZPConstant::getCityID(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    Impl& state = ready();
    // The exact name goes first, since a search by piece can hit another area. "朝阳区" is looked for
    // whole, then as "朝阳". The result has no value when no name was given, and is empty when the
    // name leaves no piece to search for.
    std::string found = state.store.areaIdNamed(*name);
    if (!found.empty()) return found;
    // An empty piece would match every area.
    const std::string piece = beforePlaceSuffix(*name);
    if (piece.empty()) return std::string();
    return state.store.areaIdContaining(piece);
}

namespace {

// One level of an address. Either member may be absent: the text form has no ids, and an id that
// is not in the table has no name.
struct AddressPart {
    std::optional<std::string> name;
    std::optional<std::int64_t> id;
};

// Joins the present parts with "-", leaving out a part that is the same
// entry as the one before it (by id when both have one, else by name).
std::string joinAddress(const std::vector<AddressPart>& parts) {
    // The list must have at least one part. The first needs no comparison; if it has no name the
    // text starts empty, and the test below prevents a leading "-".
    std::string text = parts.front().name.value_or("");
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const AddressPart& part = parts[i];
        const AddressPart& before = parts[i - 1];
        if (!part.name) continue;
        // Only neighbours are compared. Ids 1, 1, 5 named A, A, B give "A-B", while ids 1 and 2
        // that are both named A give "A-A", because the ids decide when both are there.
        const bool same = part.id && before.id ? *part.id == *before.id : part.name == before.name;
        if (same) continue;
        if (!text.empty()) text += "-";
        text += *part.name;
    }
    return text;
}

} // namespace

std::string QV_ZPConstant::getAddressForNumber(std::optional<std::int64_t> provinceId,
                                               std::optional<std::int64_t> cityId,
                                               std::optional<std::int64_t> areaId) {
    // This table is filled from all areas of the store, so provinces, cities and districts are
    // looked up in the same map.
    const IdNameMap& names = tablesReady().city;
    auto part = [&](std::optional<std::int64_t> id) {
        AddressPart p{std::nullopt, id};
        // An id that is not in the table keeps its id but gets no name, so joinAddress() leaves
        // the part out.
        if (id)
            if (auto it = names.find(*id); it != names.end()) p.name = it->second;
        return p;
    };
    return joinAddress({part(provinceId), part(cityId), part(areaId)});
}

std::string QV_ZPConstant::getAddressForInt(std::int64_t provinceId, std::int64_t cityId, std::int64_t areaId) {
    return getAddressForNumber(provinceId, cityId, areaId);
}

std::string QV_ZPConstant::getAddress(const std::optional<std::string>& province,
                                      const std::optional<std::string>& city,
                                      const std::optional<std::string>& area) {
    return joinAddress({{province, std::nullopt}, {city, std::nullopt}, {area, std::nullopt}});
}

// ---- option lists -----------------------------------------------------------------------

void QV_ZPConstant::getNameValues(std::int64_t parentId, NameList& names, IdList& values) {
    // Appends to the caller's lists and reads the store at each call; the map that children()
    // returns is dropped.
    ready().children(parentId, names, values);
}

void QV_ZPConstant::getTree(std::int64_t parentId, NameList& names, IdList& values) {
    // A new set for each call, so one search does not hide options from the next.
    std::set<std::int64_t> visited;
    ready().tree(parentId, names, values, visited);
}

QV_ZPConstant::IdNameMap QV_ZPConstant::doGetDict(std::int64_t parentId, NameList& names, IdList& values) {
    return ready().children(parentId, names, values);
}

// Defines the three getters of one option list. The argument must be the name of an OptionList in
// Impl, and it also forms the names of the getters; adding a list takes a member, a fill in
// loadTables() and a line below.
#define QV_ZPCONSTANT_OPTION_LIST(field)                                                               \
    const QV_ZPConstant::IdNameMap& QV_ZPConstant::field() { return tablesReady().field.map; }               \
    const QV_ZPConstant::NameList& QV_ZPConstant::field##_name() { return tablesReady().field.names; }       \
    const QV_ZPConstant::IdList& QV_ZPConstant::field##_value() { return tablesReady().field.values; }
QV_ZPCONSTANT_OPTION_LIST(diploma)
QV_ZPCONSTANT_OPTION_LIST(workexp)
QV_ZPCONSTANT_OPTION_LIST(salary)
QV_ZPCONSTANT_OPTION_LIST(nature)
QV_ZPCONSTANT_OPTION_LIST(scale)
QV_ZPCONSTANT_OPTION_LIST(cometime)
QV_ZPCONSTANT_OPTION_LIST(worktype)
QV_ZPCONSTANT_OPTION_LIST(industry)
QV_ZPCONSTANT_OPTION_LIST(function)
QV_ZPCONSTANT_OPTION_LIST(major)
#undef QV_ZPCONSTANT_OPTION_LIST

// ---- phone country codes ----------------------------------------------------------------

const nlohmann::json& QV_ZPConstant::telArea() { return tablesReady().telArea; }

// The tables are loaded first; otherwise the first later use would load them and overwrite these
// rows. The rows last until getTelArea() or a language change reads the table again.
void QV_ZPConstant::setTelArea(const nlohmann::json& rows) { tablesReady().telArea = rows; }

void QV_ZPConstant::getTelArea() { tablesReady().getTelArea(); }

nlohmann::json QV_ZPConstant::getSearchTelAreaWithName(const std::string& text) {
    Impl& state = ready();
    // The table names countries in these three languages only.
    const std::string column = state.languageColumn == "zh" || state.languageColumn == "big5" ? state.languageColumn
                                                                                              : std::string("en");
    // The search goes to the store, so rows given to setTelArea() do not affect it.
    return state.store.countryCodesContaining(text, column);
}

// ---- sorting helpers --------------------------------------------------------------------

QV_ZPConstant::IdList QV_ZPConstant::getSortKeys(const IdNameMap& map) {
    // The keys come in the map's own order; nothing is sorted here. getSortValues() walks the map
    // in the same way, so for an unchanged map both results match position by position.
    IdList keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

QV_ZPConstant::NameList QV_ZPConstant::getSortValues(const IdNameMap& map) {
    NameList values;
    for (const auto& entry : map) values.push_back(entry.second);
    return values;
}

// ---- chat backgrounds and the friend-adding switch --------------------------------------

nlohmann::json& QV_ZPConstant::userBackGroundImage() { return ready().userBackGroundImage; }

void QV_ZPConstant::setUserBackGroundImage(const nlohmann::json& map) { ready().userBackGroundImage = map; }

nlohmann::json& QV_ZPConstant::chatBackgrounImage() { return ready().chatBackgrounImage; }

void QV_ZPConstant::setChatBackgrounImage(const nlohmann::json& map) { ready().chatBackgrounImage = map; }

std::int64_t QV_ZPConstant::isAddFriend() { return ready().isAddFriend; }

void QV_ZPConstant::setIsAddFriend(std::int64_t value) { ready().isAddFriend = value; }

// Gives the database of the same store that the getters read from.
std::shared_ptr<platform::Database> QV_ZPConstant::openDB() { return ready().store.open(); }
