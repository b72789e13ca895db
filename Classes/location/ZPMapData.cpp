/*
 * Moves a place between a JSON dictionary, a chosen list row and a record that keeps its position
 * as text. Numbers are written by fmt and read back by from_chars, so neither direction depends on
 * the locale. What can't be read becomes empty text or 0, not an error.
 */
#include "ZPMapData.h"

#include "ZPPlaceMarkModel.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// A text field of the dictionary; numbers as "%f" (fmt is locale-free).
std::string mapDataText(const nlohmann::json& dict, const char* key) {
    if (!dict.is_object()) return {};
    const auto it = dict.find(key);
    if (it == dict.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return fmt::format("{:f}", it->get<double>());
    return {};
}

// The text's leading number in the C form, whatever the locale; 0 for none.
double mapDataNumber(const std::string& text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '+')) ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars also accepts "inf" and "nan", so the result must be finite as well as parsed.
    // Text after the number is ignored: "31.5abc" gives 31.5, "abc" gives 0.
    return ec != std::errc() || !std::isfinite(value) ? 0 : value;
}

} // namespace

ZPMapData ZPMapData::initWithDictionary(const nlohmann::json& dict) {
    ZPMapData data;
    data.latitude = mapDataText(dict, "latitude");
    data.longitude = mapDataText(dict, "longitude");
    data.title = mapDataText(dict, "title");
    data.subtitle = mapDataText(dict, "subtitle");
    return data;
}

ZPMapData ZPMapData::modelWithZPPlaceMarkModel(const ZPPlaceMarkModel& model) {
    return {fmt::format("{:f}", model.latitude), fmt::format("{:f}", model.longitude), model.name, model.address,
            model.imageUrl};
}

std::pair<double, double> ZPMapData::coordinate2D() const {
    return {mapDataNumber(latitude), mapDataNumber(longitude)};
}
