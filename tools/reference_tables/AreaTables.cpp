/*
 * Builds one flat list of countries and their first-level subdivisions, with stable numeric ids
 * and names in five languages, from JSON lists and compiled gettext catalogues. The JSON supplies
 * codes and original names, and the catalogues are looked up by those original names, with
 * fallbacks where a language has no translation. Subdivisions are first grouped by the country
 * prefix of their code, then each country is emitted with its sorted children behind it. Bad input
 * stops the run with an exception instead of giving a partial list, and a last pass rejects any id
 * used twice.
 */
#include "AreaTables.h"

#include "FileSystem.h"
#include "GettextCatalog.h"

#include <nlohmann/json.hpp>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// With exceptions turned off, the parser reports bad input as a discarded value, so the error
// thrown here can name the file.
nlohmann::json readJson(const std::string& path) {
    auto bytes = platform::FileSystem::readFile(path);
    if (!bytes) throw std::runtime_error(path + ": cannot read");
    nlohmann::json value = nlohmann::json::parse(*bytes, nullptr, false);
    if (value.is_discarded()) throw std::runtime_error(path + ": not valid JSON");
    return value;
}

// The list under `key` of an iso-codes file ({"3166-1": [...]}).
nlohmann::json readList(const std::string& folder, const std::string& file, const std::string& key) {
    const std::string path = folder + "/" + file;
    nlohmann::json list = readJson(path);
    // The test for the key comes before the indexing, because indexing a non-const JSON object
    // with an absent key would insert a null.
    if (!list.is_object() || !list.contains(key) || !list[key].is_array())
        throw std::runtime_error(path + ": no \"" + key + "\" list");
    return list[key];
}

// Absent, non-string and empty values all count as missing. The whole entry is dumped into the
// message so that the bad record can be found in a long list.
std::string textField(const nlohmann::json& entry, const char* key, const std::string& where) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        throw std::runtime_error(where + ": an entry without \"" + key + "\": " + entry.dump());
    return *it;
}

// The lenient partner of textField: the same three cases give nullopt instead of an exception.
std::optional<std::string> optionalText(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
    return it->get<std::string>();
}

// Simplified to Traditional Chinese, by ICU's Hans-Hant transliterator.
class TraditionalChinese {
public:
    TraditionalChinese() {
        UErrorCode status = U_ZERO_ERROR;
        transliterator_.reset(icu::Transliterator::createInstance("Hans-Hant", UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !transliterator_)
            throw std::runtime_error(std::string("ICU has no Hans-Hant transliterator: ") + u_errorName(status));
    }
    std::string convert(const std::string& simplified) const {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(simplified);
        // ICU rewrites the string in place, so the text goes from UTF-8 to a UnicodeString and
        // back.
        transliterator_->transliterate(text);
        std::string out;
        text.toUTF8String(out);
        return out;
    }

private:
    std::unique_ptr<icu::Transliterator> transliterator_;
};

// The two catalogues (countries, subdivisions) of one language.
struct LanguageCatalogues {
    GettextCatalog countries;
    GettextCatalog subdivisions;

    static LanguageCatalogues load(const std::string& localeFolder, const std::string& locale) {
        const std::string folder = localeFolder + "/" + locale + "/LC_MESSAGES/";
        return {GettextCatalog::load(folder + "iso_3166-1.mo"), GettextCatalog::load(folder + "iso_3166-2.mo")};
    }
};

// The first of the originals that the catalogue translates.
std::optional<std::string> firstTranslation(const GettextCatalog& catalogue,
                                            const std::vector<std::string>& originals) {
    // Order is priority: a translation of an earlier original wins even if a later one is
    // translated too.
    for (const auto& original : originals)
        if (auto text = catalogue.translate(original)) return text;
    return std::nullopt;
}

// Digits start at 1, not 0, so that a leading "0" still counts: "1" gives 2, while "01" gives 1 *
// 37 + 2 = 39. With a zero digit the two would share an id.
int base37Digit(char c) {
    if (c >= '0' && c <= '9') return 1 + (c - '0');
    if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
    return -1;
}

} // namespace

std::string traditionalChineseOf(const std::string& simplified) {
    // Built on the first call and reused after that. If the constructor throws, the static stays
    // uninitialised and the next call tries again.
    static const TraditionalChinese converter;
    return converter.convert(simplified);
}

std::int64_t subdivisionId(std::int64_t countryId, const std::string& codeSuffix) {
    if (codeSuffix.empty() || codeSuffix.size() > 3)
        throw std::invalid_argument("subdivision code part \"" + codeSuffix + "\" is not 1 to 3 characters");
    std::int64_t value = 0;
    for (char c : codeSuffix) {
        const int digit = base37Digit(c);
        if (digit < 0) throw std::invalid_argument("subdivision code part \"" + codeSuffix + "\" is not [0-9A-Z]");
        // For "GD" the value is 17, then 17 * 37 + 14 = 643, so under China (156) the id is
        // 15600643. The largest part, "ZZZ", gives 50652, which stays below the 100000 step
        // between countries.
        value = value * 37 + digit;
    }
    return countryId * 100000 + value;
}

std::vector<Area> readAreas(const AreaSources& sources) {
    const nlohmann::json countries = readList(sources.isoCodesJsonFolder, "iso_3166-1.json", "3166-1");
    const nlohmann::json subdivisions = readList(sources.isoCodesJsonFolder, "iso_3166-2.json", "3166-2");

    const LanguageCatalogues zh = LanguageCatalogues::load(sources.localeFolder, "zh_CN");
    const LanguageCatalogues big5 = LanguageCatalogues::load(sources.localeFolder, "zh_TW");
    const LanguageCatalogues malay = LanguageCatalogues::load(sources.localeFolder, "ms");
    const LanguageCatalogues th = LanguageCatalogues::load(sources.localeFolder, "th");
    // Chinese is what the area lists show: without it the build is wrong.
    if (zh.countries.empty() || zh.subdivisions.empty())
        throw std::runtime_error(sources.localeFolder + "/zh_CN/LC_MESSAGES: no iso_3166 catalogues");
    // Constructed before any name is looked up, so a missing transliterator ends the run even if
    // no name would have needed converting.
    const TraditionalChinese traditional;

    // The member pointer picks the country or the subdivision catalogue in all four languages at
    // once. The originals must not be empty, and the first one becomes the English name. zh has to
    // be set before big5, whose fallback converts it; where zh itself fell back to English, that
    // English text is what gets converted.
    auto namesOf = [&](const std::vector<std::string>& originals, GettextCatalog LanguageCatalogues::*which) {
        AreaNames names;
        names.en = originals.front();
        names.zh = firstTranslation(zh.*which, originals).value_or(names.en);
        names.big5 = firstTranslation(big5.*which, originals).value_or(traditional.convert(names.zh));
        names.malay = firstTranslation(malay.*which, originals).value_or(names.en);
        names.th = firstTranslation(th.*which, originals).value_or(names.en);
        return names;
    };

    // Subdivisions of each country (first level only: those without a parent).
    std::map<std::string, std::vector<const nlohmann::json*>> subdivisionsByCountry;
    for (const auto& entry : subdivisions) {
        const std::string code = textField(entry, "code", "iso_3166-2.json");
        if (entry.contains("parent")) continue;
        const auto dash = code.find('-');
        if (dash == std::string::npos) throw std::runtime_error("iso_3166-2.json: code without a country: " + code);
        // Keyed by the part before the dash, so "CN-GD" goes under "CN". The stored pointers refer
        // to elements of the local JSON list, which must stay alive and unchanged until the loop
        // below has used them.
        subdivisionsByCountry[code.substr(0, dash)].push_back(&entry);
    }

    std::vector<Area> areas;
    for (const auto& entry : countries) {
        Area country;
        country.type = 1;
        country.code = textField(entry, "alpha_2", "iso_3166-1.json");
        const std::string numeric = textField(entry, "numeric", "iso_3166-1.json");
        // std::stoll would accept a sign or trailing text, so anything but digits is refused
        // first. Leading zeros are harmless: "004" becomes 4.
        if (numeric.find_first_not_of("0123456789") != std::string::npos)
            throw std::runtime_error("iso_3166-1.json: numeric code \"" + numeric + "\" of " + country.code);
        country.id = std::stoll(numeric);
        std::vector<std::string> originals;
        // The common name goes first, which makes it both the English name and the first one
        // looked up. The formal name stays as a second chance for a translation.
        if (auto common = optionalText(entry, "common_name")) originals.push_back(*common);
        originals.push_back(textField(entry, "name", "iso_3166-1.json"));
        country.names = namesOf(originals, &LanguageCatalogues::countries);
        areas.push_back(country);

        auto found = subdivisionsByCountry.find(country.code);
        if (found == subdivisionsByCountry.end()) continue;
        std::vector<Area> children;
        for (const nlohmann::json* sub : found->second) {
            Area area;
            area.type = 2;
            area.parentId = country.id;
            area.code = textField(*sub, "code", "iso_3166-2.json");
            // The callers are promised std::runtime_error, and std::invalid_argument is not one,
            // so it is rethrown with the full code added.
            try {
                area.id = subdivisionId(country.id, area.code.substr(area.code.find('-') + 1));
            } catch (const std::invalid_argument& e) {
                throw std::runtime_error("iso_3166-2.json: " + area.code + ": " + e.what());
            }
            area.names = namesOf({textField(*sub, "name", "iso_3166-2.json")}, &LanguageCatalogues::subdivisions);
            children.push_back(area);
        }
        // Sorting by code makes the output independent of the order of entries in the JSON file.
        std::sort(children.begin(), children.end(), [](const Area& a, const Area& b) { return a.code < b.code; });
        areas.insert(areas.end(), children.begin(), children.end());
    }

    // Ids are the primary key: a clash is a data change this scheme missed.
    std::map<std::int64_t, std::string> seen;
    for (const auto& area : areas)
        if (auto [it, fresh] = seen.emplace(area.id, area.code); !fresh)
            throw std::runtime_error("area id " + std::to_string(area.id) + " of " + area.code + " is also " + it->second);
    return areas;
}
