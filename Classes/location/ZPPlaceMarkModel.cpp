/*
 * Turns results of three map sources into one place model and prints that model as text. Absent
 * optional texts become empty, and fields a source doesn't set keep the model's defaults: only the
 * first conversion fills the name and the city.
 */
#include "ZPPlaceMarkModel.h"

#include "Geocoder.h"
#include "MapComponents.h"

#include <fmt/format.h>

namespace {

// `text` with every occurrence of `part` taken out.
std::string placeMarkWithout(std::string text, const std::string& part) {
    // An empty part is found at every position and erasing it removes nothing, so the loop below
    // would never end.
    if (part.empty()) return text;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

} // namespace

ZPPlaceMarkModel ZPPlaceMarkModel::modelByBMKPoiInfo(const platform::BMKPoiInfo& poi) {
    ZPPlaceMarkModel model;
    model.latitude = poi.pt.latitude;
    model.longitude = poi.pt.longitude;
    model.placeName = poi.name;
    model.address = poi.address;
    model.name = poi.name;
    model.city = poi.city;
    return model;
}

ZPPlaceMarkModel ZPPlaceMarkModel::modelByCLPlacemark(const platform::Placemark& placemark) {
    ZPPlaceMarkModel model;
    model.latitude = placemark.coordinate.latitude;
    model.longitude = placemark.coordinate.longitude;
    model.placeName = placemark.name.value_or("");
    // The address is the name without its country and then without its province or state:
    // "ChinaShanghaiNanjing Road" with "China" and "Shanghai" leaves "Nanjing Road".
    model.address = placeMarkWithout(placeMarkWithout(placemark.name.value_or(""), placemark.country.value_or("")),
                                     placemark.administrativeArea.value_or(""));
    return model;
}

ZPPlaceMarkModel ZPPlaceMarkModel::modelByMKMapItem(const platform::MapItem& item) {
    ZPPlaceMarkModel model;
    model.latitude = item.placemark.coordinate.latitude;
    model.longitude = item.placemark.coordinate.longitude;
    model.placeName = item.name.value_or("");
    model.address = item.placemark.name.value_or("");
    return model;
}

std::string ZPPlaceMarkModel::description() const {
    // Longitude is printed before latitude, the reverse of the order coordinate2D returns.
    return fmt::format("name:{},coordinates:({:f},{:f}),building:{},address:{},city:{}", name, longitude, latitude,
                       placeName, address, city);
}
