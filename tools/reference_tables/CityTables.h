#pragma once

#include "AreaTables.h"

#include <cstdint>
#include <string>
#include <vector>

// The cities of the area table (type 3), from the weather library's location
// list (Debian's libgweather-4-common: Locations.xml and its Chinese
// catalogue), read as the development server's gazetteer reads them.
struct CitySources {
    std::string locationsXml;
    std::string chineseCatalogue; // libgweather-4.0-locations.mo of zh_CN
};

// A city that keeps a fixed id: the province picker's hot cities.
struct FixedCityId {
    const char* isoCode;
    const char* name; // English, as the location list spells it
    std::int64_t id;
};
extern const std::vector<FixedCityId> kFixedCityIds;

// Every city of the list whose country is among `areas`, under the
// subdivision its state names (the subdivision whose English name is the
// state's, or starts with it and a blank: "Guangdong" is "Guangdong Sheng";
// or is the start of the state's and a blank: "Yukon Territory" is "Yukon";
// failing that, whose Chinese name starts with the state's Chinese one), or
// under its country when the list gives no state or none matches. In id
// order per country.
//
// Ids: kFixedCityIds where they apply; otherwise the country's id times
// 100000 plus 60000 plus the city's place in its country (by English name,
// then state, then position), above every subdivision id of that country
// (those end below 50653) and clear of other countries'.
//
// Names: the Chinese catalogue's (the English name where it has none) as
// `zh`, converted for `big5`; English in the other columns.
//
// Throws std::runtime_error when the list cannot be read, holds no city,
// or an id clashes with another area's.
std::vector<Area> readCities(const std::vector<Area>& areas, const CitySources& sources);
