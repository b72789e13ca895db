/*
 * Turns the gazetteer's cities into areas of type 3 that hang below the countries and subdivisions
 * passed in. Cities are grouped by country, sorted, and numbered by position inside a range of the
 * country's id block, except for a few that have fixed ids. Each city's state text is matched
 * against the subdivision names to find its parent, with the country as the fallback. At the end
 * the fixed cities must be present and no id may clash with another city or area.
 */
#include "CityTables.h"

#include "FileSystem.h"
#include "Gazetteer.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <tuple>

// Matched on country code and exact English name. The id here replaces the positional one, so
// these cities keep their ids however the rest of the list changes.
const std::vector<FixedCityId> kFixedCityIds = {
    {"CN", "Beijing", 110100},
    {"CN", "Shanghai", 310100},
    {"CN", "Guangzhou", 440100},
    {"CN", "Shenzhen", 440300},
};

namespace {

// Cities take the ids from this offset up within their country's block.
constexpr std::int64_t kCityIdBlock = 100000;
// Subdivision ids use at most 50652 of the block (code part "ZZZ"), so cities starting at 60000
// cannot run into them.
constexpr std::int64_t kCityIdOffset = 60000;

// Letters and digits only, ASCII letters lower-cased: "Hong Kong SAR" and
// "hong-kong sar" read alike.
std::string cityTablesFolded(const std::string& text) {
    // Bytes from 0x80 up are kept as they are, so accented letters still have to match exactly.
    // The unsigned char keeps them out of std::isalnum as negative values.
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x80) out += static_cast<char>(c);
        else if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
    }
    return out;
}

bool cityTablesStartsWithWord(const std::string& text, const std::string& word) {
    // The text must be longer than the word, and a space must follow it, so "York" does not match
    // "Yorkshire".
    return !word.empty() && text.size() > word.size() && text.compare(0, word.size(), word) == 0 &&
           text[word.size()] == ' ';
}

bool cityTablesStartsWith(const std::string& text, const std::string& start) {
    return !start.empty() && text.compare(0, start.size(), start) == 0;
}

// The subdivision of `country` that the state names; nullptr for none.
const Area* cityTablesSubdivision(const std::vector<const Area*>& subdivisions, const devserver::GazetteerPlace& city) {
    if (city.adminArea.empty()) return nullptr;
    const std::string folded = cityTablesFolded(city.adminArea);
    // Matching goes from strict to loose, and each pass tries all subdivisions before the next
    // begins, so an exact name beats a prefix match that comes earlier in the list.
    for (const Area* s : subdivisions)
        if (cityTablesFolded(s->names.en) == folded) return s;
    for (const Area* s : subdivisions)
        if (cityTablesStartsWithWord(s->names.en, city.adminArea)) return s;
    // "Yukon Territory" is "Yukon".
    for (const Area* s : subdivisions)
        if (cityTablesStartsWithWord(city.adminArea, s->names.en)) return s;
    // Last resort, on the Chinese names: a state given as 广东 matches 广东省. An empty Chinese state
    // matches nothing, because cityTablesStartsWith refuses an empty start.
    for (const Area* s : subdivisions)
        if (cityTablesStartsWith(s->names.zh, city.adminAreaZh)) return s;
    return nullptr;
}

} // namespace

std::vector<Area> readCities(const std::vector<Area>& areas, const CitySources& sources) {
    if (!platform::FileSystem::exists(sources.locationsXml))
        throw std::runtime_error(sources.locationsXml + ": no location list");
    const auto places = devserver::readGazetteerCities(sources.locationsXml, sources.chineseCatalogue);
    if (places.empty()) throw std::runtime_error(sources.locationsXml + ": no city in it");

    std::map<std::string, const Area*> countries;
    std::map<std::int64_t, std::vector<const Area*>> subdivisionsOf;
    for (const auto& a : areas) {
        if (a.type == 1) countries[a.code] = &a;
        else if (a.type == 2) subdivisionsOf[a.parentId].push_back(&a);
    }

    // Each country's cities in a stable order, then numbered.
    std::map<std::int64_t, std::vector<const devserver::GazetteerPlace*>> citiesOf;
    for (const auto& place : places) {
        // Places whose country code is not among the areas are left out.
        auto country = countries.find(place.isoCode);
        if (country != countries.end()) citiesOf[country->second->id].push_back(&place);
    }
    std::vector<Area> cities;
    for (auto& [countryId, list] : citiesOf) {
        // The position in this order becomes the id, so the coordinates are included to separate
        // places that share name and state.
        std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) {
            return std::tie(a->name, a->adminArea, a->latitude, a->longitude) <
                   std::tie(b->name, b->adminArea, b->latitude, b->longitude);
        });
        // The range holds 100000 - 60000 = 40000 ids. Going past it would run into the block of
        // the next country number.
        if (static_cast<std::int64_t>(list.size()) >= kCityIdBlock - kCityIdOffset)
            throw std::runtime_error("too many cities in country " + std::to_string(countryId));
        std::vector<Area> own;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto& place = *list[i];
            const Area* country = countries[place.isoCode];
            Area city;
            city.type = 3;
            // The third Chinese city in sorted order (i = 2) gets 156 * 100000 + 60000 + 2 =
            // 15660002. A city with a fixed id leaves its positional number unused.
            city.id = countryId * kCityIdBlock + kCityIdOffset + static_cast<std::int64_t>(i);
            for (const auto& fixed : kFixedCityIds)
                if (place.isoCode == fixed.isoCode && place.name == fixed.name) city.id = fixed.id;
            const Area* subdivision = cityTablesSubdivision(subdivisionsOf[countryId], place);
            city.parentId = subdivision ? subdivision->id : country->id;
            city.code = place.isoCode;
            city.names.en = place.name;
            city.names.zh = place.nameZh.empty() ? place.name : place.nameZh;
            city.names.big5 = place.nameZh.empty() ? place.name : traditionalChineseOf(place.nameZh);
            city.names.malay = place.name;
            city.names.th = place.name;
            own.push_back(std::move(city));
        }
        // Fixed ids break the positional order: 110100 is far below 15660000, so those cities move
        // to the front of China's list.
        std::sort(own.begin(), own.end(), [](const Area& a, const Area& b) { return a.id < b.id; });
        cities.insert(cities.end(), own.begin(), own.end());
    }

    // The hot cities must be there, where their country is.
    for (const auto& fixed : kFixedCityIds)
        if (countries.count(fixed.isoCode) &&
            std::none_of(cities.begin(), cities.end(), [&](const Area& c) { return c.id == fixed.id; }))
            throw std::runtime_error(sources.locationsXml + ": no city " + fixed.name + " in " + fixed.isoCode);

    // Areas and cities share one id space, so the areas are entered first. Two places that match
    // the same fixed entry also end up here, as a clash.
    std::map<std::int64_t, std::string> seen;
    for (const auto& a : areas) seen.emplace(a.id, a.code);
    for (const auto& c : cities)
        if (auto [it, fresh] = seen.emplace(c.id, c.names.en); !fresh)
            throw std::runtime_error("city id " + std::to_string(c.id) + " of " + c.names.en + " is also " +
                                     it->second);
    return cities;
}
