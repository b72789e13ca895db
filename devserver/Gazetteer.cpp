/*
 * Builds an in-memory list of places, the cities of the installed libgweather list followed by a
 * fixed table of addresses and landmarks, and finds those near a coordinate. The XML is scanned
 * once, with Chinese names looked up in a gettext catalogue; the fixed places then borrow the
 * Chinese names of their cities from the entries before them. The list is built on first use and
 * kept unchanged, so the place pointers in search results stay valid. Unreadable files count as
 * empty, and the cities of the fixed table then stand in.
 */
#include "Gazetteer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string_view>
#include <unordered_map>

namespace devserver {

namespace {

constexpr const char* kGazetteerLocationsXml = "/usr/share/libgweather-4/Locations.xml";
constexpr const char* kGazetteerChineseCatalogue =
    "/usr/share/locale/zh_CN/LC_MESSAGES/libgweather-4.0-locations.mo";

// A file that cannot be opened gives the same empty string as an empty one, so callers need only
// handle missing content. Binary mode keeps the byte offsets that the catalogue reader depends on.
std::string gazetteerReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A gettext catalogue: "context\x04original" or "original" -> translation.
using GazetteerCatalogue = std::unordered_map<std::string, std::string>;

// The header holds the number of strings at byte 8 and the offsets of two tables at 12 and 16.
// Entry n of each table is eight bytes, a length and then an offset, and the same n in both tables
// pairs an original with its translation.
GazetteerCatalogue gazetteerReadCatalogue(const std::string& path) {
    const std::string data = gazetteerReadFile(path);
    GazetteerCatalogue catalogue;
    // Copies the bytes because an offset from the file need not be aligned. `ok` is only ever
    // cleared here, so several reads can be made in a row and tested once afterwards.
    const auto word = [&data](std::size_t at, bool& ok) -> uint32_t {
        if (at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        uint32_t v;
        std::memcpy(&v, data.data() + at, 4);
        return v;
    };
    bool ok = true;
    if (word(0, ok) != 0x950412deu || !ok) return catalogue; // the little-endian form only
    const uint32_t count = word(8, ok), originals = word(12, ok), translations = word(16, ok);
    for (uint32_t n = 0; ok && n < count; ++n) {
        const uint32_t oLen = word(originals + 8 * n, ok), oAt = word(originals + 8 * n + 4, ok);
        const uint32_t tLen = word(translations + 8 * n, ok), tAt = word(translations + 8 * n + 4, ok);
        // The sums are made in 64 bits: an offset and a length near the 32-bit limit would
        // otherwise wrap to a small number and pass. A bad entry ends the reading, and the entries
        // before it are kept.
        if (!ok || uint64_t{oAt} + oLen > data.size() || uint64_t{tAt} + tLen > data.size()) break;
        if (oLen == 0) continue; // the header
        catalogue.emplace(data.substr(oAt, oLen), data.substr(tAt, tLen));
    }
    return catalogue;
}

// Tries the text with its context first and then the bare text. An empty result means there is no
// separate Chinese name, either because no entry exists or because the translation equals the
// original.
std::string gazetteerTranslate(const GazetteerCatalogue& catalogue, const std::string& context,
                               const std::string& text) {
    if (text.empty()) return {};
    auto it = catalogue.find(context.empty() ? text : context + '\x04' + text);
    if (it == catalogue.end() && !context.empty()) it = catalogue.find(text);
    return it == catalogue.end() || it->second == text ? std::string() : it->second;
}

std::string gazetteerUnescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // Each entity is replaced once and its result is not scanned again, so "&amp;lt;" becomes
        // "&lt;" and not "<". Anything else that starts with an ampersand, numeric references
        // included, is copied unchanged.
        static constexpr std::pair<std::string_view, char> entities[] = {
            {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
        bool replaced = false;
        for (const auto& [entity, c] : entities)
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                // One less than the entity's length, as the loop's own ++i steps over the last
                // character.
                i += entity.size() - 1;
                replaced = true;
                break;
            }
        if (!replaced) out += '&';
    }
    // Names carry no surrounding blanks.
    const auto first = out.find_first_not_of(" \t\r\n");
    // Text of blanks alone must return here, since substr would throw on a start of npos.
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

// Understands double-quoted values only. A missing attribute and one without its closing quote
// both give an empty string, the same as an empty value.
std::string gazetteerAttribute(std::string_view tag, std::string_view name) {
    const std::string key = std::string(name) + "=\"";
    const auto at = tag.find(key);
    if (at == std::string_view::npos) return {};
    const auto end = tag.find('"', at + key.size());
    if (end == std::string_view::npos) return {};
    return gazetteerUnescape(tag.substr(at + key.size(), end - at - key.size()));
}

// The English text together with its msgctxt, kept as a pair because the translation is looked up
// only when the city closes.
struct GazetteerName {
    std::string text, context;
};

} // namespace

// A single forward pass that collects values as elements close and emits a place at each closing
// city tag. Country and state values stay in force for all cities inside them, so the list must
// give their names, codes and zones ahead of those cities.
std::vector<GazetteerPlace> readGazetteerCities(const std::string& locationsXmlPath,
                                                const std::string& chineseCataloguePath) {
    const std::string xml = gazetteerReadFile(locationsXmlPath);
    const GazetteerCatalogue zh = gazetteerReadCatalogue(chineseCataloguePath);
    std::vector<GazetteerPlace> cities;
    // The views point into `xml`, which must therefore stay unchanged until the scan ends.
    std::vector<std::string_view> open; // the elements around the scan
    GazetteerName country, state, city, pendingName;
    std::string isoCode, countryZone, stateZone, cityZone, nameContext;
    std::size_t textStart = 0; // where the text since the last tag begins
    double latitude = 0, longitude = 0;
    bool haveCoordinates = false;
    // Meant for use at a closing tag, while the closing element is still on top of the stack: with
    // "city" and "_name" open, closing "_name" finds "city". It has to run before the pop further
    // down.
    const auto parent = [&open]() -> std::string_view {
        return open.size() >= 2 ? open[open.size() - 2] : std::string_view();
    };
    std::size_t at = 0;
    while (at < xml.size()) {
        const auto lt = xml.find('<', at);
        if (lt == std::string::npos) break;
        // Comments are skipped as a whole, since they may contain tags that must not reach the
        // stack. One that is never closed ends the scan.
        if (xml.compare(lt, 4, "<!--") == 0) {
            const auto end = xml.find("-->", lt + 4);
            at = end == std::string::npos ? xml.size() : end + 3;
            continue;
        }
        // Takes the first '>' as the end of the tag, so attribute values must not contain a bare
        // one.
        const auto gt = xml.find('>', lt);
        if (gt == std::string::npos) break;
        const std::string_view tag(xml.data() + lt + 1, gt - lt - 1);
        at = gt + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            const std::string_view name = tag.substr(1);
            const std::string_view around = parent();
            // Only the names and values read below need their text.
            const bool wanted = name == "_name" || name == "iso-code" || name == "tz-hint" || name == "coordinates";
            const std::string value =
                wanted ? gazetteerUnescape(std::string_view(xml).substr(textStart, lt - textStart)) : std::string();
            // The parent decides whose name this is. Names under other elements, such as a weather
            // station inside a city, are ignored and do not overwrite the city's.
            if (name == "_name") {
                const GazetteerName named{value, nameContext};
                if (around == "city") city = named;
                else if (around == "state") state = named;
                else if (around == "country") country = named;
            } else if (name == "iso-code" && around == "country") {
                isoCode = value;
            } else if (name == "tz-hint") {
                if (around == "city") cityZone = value;
                else if (around == "state") stateZone = value;
                else if (around == "country") countryZone = value;
            } else if (name == "coordinates" && around == "city") {
                // The value is two numbers separated by a blank. For "22.5 114.1" the first strtod
                // stops at the blank and the second goes on from there. With only one number the
                // second consumes nothing, `end` equals `rest`, and the city counts as having no
                // coordinates.
                char* end = nullptr;
                latitude = std::strtod(value.c_str(), &end);
                const char* rest = end;
                longitude = std::strtod(rest, &end);
                haveCoordinates = end != rest && std::isfinite(latitude) && std::isfinite(longitude);
            } else if (name == "city") {
                // A city without a name or usable coordinates is left out, as it could be neither
                // shown nor found by distance.
                if (haveCoordinates && !city.text.empty()) {
                    GazetteerPlace place;
                    place.name = place.locality = city.text;
                    place.nameZh = place.localityZh = gazetteerTranslate(zh, city.context, city.text);
                    place.adminArea = state.text;
                    place.adminAreaZh = gazetteerTranslate(zh, state.context, state.text);
                    place.country = country.text;
                    place.countryZh = gazetteerTranslate(zh, country.context, country.text);
                    place.isoCode = isoCode;
                    // The closest zone wins: the city's own, else the state's, else the country's.
                    place.timezone = !cityZone.empty() ? cityZone : !stateZone.empty() ? stateZone : countryZone;
                    place.latitude = latitude;
                    place.longitude = longitude;
                    place.isCity = true;
                    cities.push_back(std::move(place));
                }
                // Cleared even if the city was left out; otherwise the next one without
                // coordinates or a zone of its own would inherit these.
                city = {};
                cityZone.clear();
                haveCoordinates = false;
            } else if (name == "state") {
                // Lets a later city that sits directly under the country have an empty adminArea
                // instead of the last state's name.
                state = {};
                stateZone.clear();
            } else if (name == "country") {
                country = {};
                isoCode.clear();
                countryZone.clear();
            }
            // Pops only on a match, so a stray closing tag does not remove an element that is
            // still open.
            if (!open.empty() && open.back() == name) open.pop_back();
            textStart = at;
            continue;
        }
        const bool selfClosing = tag.back() == '/';
        const auto nameEnd = tag.find_first_of(" \t\r\n/");
        const std::string_view name = tag.substr(0, nameEnd);
        textStart = at;
        // An element like this has no closing tag to pop it, so pushing it would give everything
        // after it the wrong parent.
        if (selfClosing) continue;
        open.push_back(name);
        // Set at every opening name, to empty where there is no msgctxt, so a context never
        // carries over to the next name.
        if (name == "_name") nameContext = gazetteerAttribute(tag, "msgctxt");
    }
    return cities;
}

// Great-circle distance by the spherical law of cosines, with a mean Earth radius of 6371 km.
// Rounding can lift the cosine of two equal points slightly above 1, where acos gives NaN; the
// clamp prevents that.
double gazetteerDistanceKm(double lat1, double lng1, double lat2, double lng2) {
    constexpr double toRadians = std::numbers::pi / 180;
    const double cosine = std::sin(lat1 * toRadians) * std::sin(lat2 * toRadians) +
                          std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) * std::cos((lng2 - lng1) * toRadians);
    return 6371.0 * std::acos(std::clamp(cosine, -1.0, 1.0));
}

namespace {

// `city`, `adminArea` and `isoCode` double as search keys: gazetteerBuild compares them with the
// installed list, so a spelling that differs from it finds no Chinese name.
struct GazetteerOwnPlace {
    const char* name;
    const char* nameZh;
    const char* city;
    const char* adminArea;
    const char* isoCode;
    const char* country;
    double latitude, longitude;
    const char* timezone;
};

// Our POIs: a street address in the centre of some large cities, and a few
// landmarks around the client's default positions (Qianhai in Shenzhen and
// North Point in Hong Kong). The first is where the IP-location service
// places everyone.
constexpr GazetteerOwnPlace kGazetteerOwnPlaces[] = {
    {"Shennan Avenue 1", "深南大道1号", "Shenzhen", "Guangdong", "CN", "China", 22.5431, 114.0579, "Asia/Shanghai"},
    {"Tianhe Road 1", "天河路1号", "Guangzhou", "Guangdong", "CN", "China", 23.1291, 113.2644, "Asia/Shanghai"},
    {"Chang'an Avenue 1", "长安街1号", "Beijing", "Beijing", "CN", "China", 39.9042, 116.4074, "Asia/Shanghai"},
    {"Nanjing Road 1", "南京路1号", "Shanghai", "Shanghai", "CN", "China", 31.2304, 121.4737, "Asia/Shanghai"},
    {"Nathan Road 1", "弥敦道1号", "Hong Kong", "Hong Kong", "HK", "Hong Kong", 22.3193, 114.1694, "Asia/Hong_Kong"},
    {"Orchard Road 1", "乌节路1号", "Singapore", "Singapore", "SG", "Singapore", 1.3521, 103.8198, "Asia/Singapore"},
    {"Ginza 1", "银座1丁目", "Tokyo", "Tokyo", "JP", "Japan", 35.6762, 139.6503, "Asia/Tokyo"},
    {"Whitehall 1", "白厅1号", "London", "England", "GB", "United Kingdom", 51.5072, -0.1276, "Europe/London"},
    {"Broadway 1", "百老汇1号", "New York", "New York", "US", "United States", 40.7128, -74.0060, "America/New_York"},
    {"Market Street 1", "市场街1号", "San Francisco", "California", "US", "United States", 37.7749, -122.4194,
     "America/Los_Angeles"},
    {"Qianhai Bay Plaza", "前海湾广场", "Shenzhen", "Guangdong", "CN", "China", 22.5436, 113.9006, "Asia/Shanghai"},
    {"Qianhai Seaside Walk", "前海滨海步道", "Shenzhen", "Guangdong", "CN", "China", 22.5412, 113.8968,
     "Asia/Shanghai"},
    {"Nanshan Science Park", "南山科技园", "Shenzhen", "Guangdong", "CN", "China", 22.5405, 113.9340,
     "Asia/Shanghai"},
    {"North Point Ferry Pier", "北角码头", "Hong Kong", "Hong Kong", "HK", "Hong Kong", 22.2917, 114.1966,
     "Asia/Hong_Kong"},
    {"King's Road 400", "英皇道400号", "Hong Kong", "Hong Kong", "HK", "Hong Kong", 22.2899, 114.1948,
     "Asia/Hong_Kong"},
    {"Quarry Bay Park", "鲗鱼涌公园", "Hong Kong", "Hong Kong", "HK", "Hong Kong", 22.2880, 114.2105,
     "Asia/Hong_Kong"},
};

// One of ours, with its English names.
GazetteerPlace gazetteerOwnPlace(const GazetteerOwnPlace& own) {
    // Sets the English fields only. The Chinese ones stay empty for gazetteerBuild to fill in.
    GazetteerPlace place;
    place.name = own.name;
    place.locality = own.city;
    place.adminArea = own.adminArea;
    place.isoCode = own.isoCode;
    place.country = own.country;
    place.timezone = own.timezone;
    place.latitude = own.latitude;
    place.longitude = own.longitude;
    return place;
}

std::vector<GazetteerPlace> gazetteerBuild() {
    std::vector<GazetteerPlace> places = readGazetteerCities(kGazetteerLocationsXml, kGazetteerChineseCatalogue);
    // Without the installed list, the cities of our POIs stand in.
    if (places.empty())
        for (const auto& own : kGazetteerOwnPlaces) {
            if (std::any_of(places.begin(), places.end(), [&own](const auto& p) { return p.name == own.city; }))
                continue;
            GazetteerPlace city = gazetteerOwnPlace(own);
            city.name = own.city;
            city.isCity = true;
            places.push_back(std::move(city));
        }
    // Taken before the own places are appended to the same vector, so that the search below looks
    // at cities only.
    const std::size_t cityCount = places.size();
    for (const auto& own : kGazetteerOwnPlaces) {
        GazetteerPlace poi = gazetteerOwnPlace(own);
        poi.nameZh = own.nameZh;
        // The Chinese names of its city, as the list gives them.
        for (std::size_t i = 0; i < cityCount; ++i) {
            const auto& city = places[i];
            if (city.isoCode != poi.isoCode) continue;
            // The first city of the country with a Chinese country name supplies it, whatever its
            // own name is. The empty() tests keep the first find, yet let a later city fill in
            // what an earlier one lacked.
            if (poi.countryZh.empty()) poi.countryZh = city.countryZh;
            if (city.name == poi.locality && poi.localityZh.empty()) poi.localityZh = city.nameZh;
            if (city.adminArea == poi.adminArea && poi.adminAreaZh.empty()) poi.adminAreaZh = city.adminAreaZh;
        }
        // Covers places like Beijing, where city and admin area share a name and the list may have
        // no separate translation for the area.
        if (poi.adminAreaZh.empty() && poi.adminArea == poi.locality) poi.adminAreaZh = poi.localityZh;
        places.push_back(std::move(poi));
    }
    return places;
}

} // namespace

const std::vector<GazetteerPlace>& gazetteer() {
    // The files are read on the first call only; C++ makes the initialisation of a local static
    // happen once even with concurrent callers. Changes to the files show after a restart.
    static const std::vector<GazetteerPlace> places = gazetteerBuild();
    return places;
}

// Without reading the list: the IP-location service answers in English.
const GazetteerPlace& gazetteerHome() {
    static const GazetteerPlace home = gazetteerOwnPlace(kGazetteerOwnPlaces[0]);
    return home;
}

// Returns at most `limit` places within the radius, nearest first. Each hit points into the shared
// list and holds no copy.
std::vector<GazetteerHit> placesNear(double latitude, double longitude, double radiusKm, std::size_t limit) {
    std::vector<GazetteerHit> hits;
    for (const auto& place : gazetteer()) {
        // A cheap box first: a degree of latitude is 111 km.
        if (std::abs(place.latitude - latitude) * 111.0 > radiusKm) continue;
        // The box cannot lose a valid hit: on this sphere a degree is about 111.2 km, slightly
        // more than the 111 used. Longitude is left to the exact distance, because its degrees
        // shrink towards the poles.
        const double d = gazetteerDistanceKm(latitude, longitude, place.latitude, place.longitude);
        if (d <= radiusKm) hits.push_back({&place, d});
    }
    // Stable, so places at the same distance keep the order of the list, with cities ahead of the
    // own places.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const GazetteerHit& a, const GazetteerHit& b) { return a.distanceKm < b.distanceKm; });
    // Cut only after sorting, so that the nearest are the ones kept.
    if (hits.size() > limit) hits.resize(limit);
    return hits;
}

} // namespace devserver
