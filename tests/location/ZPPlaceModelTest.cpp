// The location value handed between the screens and the place-list row.

#include "Geocoder.h"
#include "MapComponents.h"
#include "ZPMapData.h"
#include "ZPPlaceMarkModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <optional>
#include <string>
#include <utility>

namespace {

TEST(ZPMapDataTest, APlaceRowBecomesTextsInTheCFormInAnyLocale) {
    ZPPlaceMarkModel row;
    row.latitude = 22.5430961;
    row.longitude = 113.9;
    row.name = "Qianhai Bay Plaza";
    row.address = "Qianhai, Shenzhen";
    row.imageUrl = "/tmp/snapshot.jpg";
    // A locale with a decimal comma, where the system has one.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A null result means the system lacks that locale; the current one then stays in force
        // and the case is skipped.
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        const ZPMapData data = ZPMapData::modelWithZPPlaceMarkModel(row);
        EXPECT_EQ(data.latitude, "22.543096");
        EXPECT_EQ(data.longitude, "113.900000");
        EXPECT_EQ(data.title, "Qianhai Bay Plaza");
        EXPECT_EQ(data.subtitle, "Qianhai, Shenzhen");
        EXPECT_EQ(data.imageUrl, "/tmp/snapshot.jpg");
        // Reading back must ignore the locale as well. A parser that expects a decimal comma would
        // stop at the dot and give 22.
        EXPECT_EQ(data.coordinate2D(), (std::pair{22.543096, 113.9}));
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, before.c_str());
}

TEST(ZPMapDataTest, ADictionaryGivesItsFourTextsAndNeverThePicture) {
    // Longitude is given as a number on purpose: it comes out as text with six decimals, like the
    // string beside it. The subtitle is missing and becomes empty.
    const auto data = ZPMapData::initWithDictionary(
        {{"latitude", "22.290664"}, {"longitude", 114.195304}, {"title", "Pier"}, {"imageUrl", "/x.jpg"}});
    EXPECT_EQ(data.latitude, "22.290664");
    EXPECT_EQ(data.longitude, "114.195304");
    EXPECT_EQ(data.title, "Pier");
    EXPECT_EQ(data.subtitle, "");
    EXPECT_EQ(data.imageUrl, "");
    // JSON that is not an object is accepted and gives empty text instead of an error.
    EXPECT_EQ(ZPMapData::initWithDictionary(nlohmann::json::array()).latitude, "");

    struct Case {
        std::string latitude, longitude;
        std::pair<double, double> read;
    };
    // Each coordinate is read on its own, so "north" becomes 0 while its partner keeps 1.5. Text
    // too large for a double, such as 1e999, gives 0 and not infinity, and a leading space is
    // skipped.
    for (const Case& c : {Case{"", "", {0, 0}}, Case{"north", "1.5", {0, 1.5}}, Case{"-33.5", "151.25", {-33.5, 151.25}},
                          Case{"1e999", " 2", {0, 2}}}) {
        SCOPED_TRACE(c.latitude + " " + c.longitude);
        EXPECT_EQ((ZPMapData{c.latitude, c.longitude, "", "", ""}.coordinate2D()), c.read);
    }
}

TEST(ZPPlaceMarkModelTest, APlacemarkGivesItsNameAndAnAddressWithoutCountryAndState) {
    struct Case {
        std::optional<std::string> name, country, state;
        std::string address;
    };
    // Country and state are cut out of the name and nothing else is tidied, so the spaces and the
    // comma around them remain. Absent parts remove nothing, and an absent name gives an empty
    // address.
    for (const Case& c : {Case{"Guangdong Shenzhen Shennan Avenue 1, China", "China", "Guangdong",
                               " Shenzhen Shennan Avenue 1, "},
                          Case{"Shennan Avenue 1", std::nullopt, std::nullopt, "Shennan Avenue 1"},
                          Case{std::nullopt, "China", "Guangdong", ""}}) {
        platform::Placemark placemark;
        placemark.coordinate = {22.5431, 114.0579};
        placemark.name = c.name;
        placemark.country = c.country;
        placemark.administrativeArea = c.state;
        const auto row = ZPPlaceMarkModel::modelByCLPlacemark(placemark);
        EXPECT_EQ(row.address, c.address);
        // placeName keeps the full, uncut name while name stays empty. The title is taken from
        // name, which is why it is empty below.
        EXPECT_EQ(row.placeName, c.name.value_or(""));
        EXPECT_EQ(row.name, "");
        EXPECT_EQ(row.city, "");
        EXPECT_DOUBLE_EQ(row.latitude, 22.5431);
        // A row of a placemark sends no title.
        EXPECT_EQ(ZPMapData::modelWithZPPlaceMarkModel(row).title, "");
    }
    ZPPlaceMarkModel row;
    row.name = "N";
    row.longitude = 113.9;
    row.latitude = 22.5;
    row.placeName = "P";
    row.address = "A";
    row.city = "C";
    // The text puts longitude before latitude, the reverse of the usual order, and shows placeName
    // under the label building.
    EXPECT_EQ(row.description(), "name:N,coordinates:(113.900000,22.500000),building:P,address:A,city:C");
}

TEST(ZPPlaceMarkModelTest, APoiGivesItsNameAsFirstLineAndTitleAndItsAddressAsSubtitle) {
    platform::BMKPoiInfo poi;
    poi.name = "Qianhai Bay Plaza";
    poi.address = "Guangdong Shenzhen";
    poi.city = "Shenzhen";
    poi.pt = {22.5430961, 113.9};
    const auto row = ZPPlaceMarkModel::modelByBMKPoiInfo(poi);
    // Unlike a placemark, a POI fills both placeName and name with its name, so the map data made
    // from this row does get a title.
    EXPECT_EQ(row.placeName, "Qianhai Bay Plaza");
    EXPECT_EQ(row.name, "Qianhai Bay Plaza");
    EXPECT_EQ(row.address, "Guangdong Shenzhen");
    EXPECT_EQ(row.city, "Shenzhen");
    EXPECT_EQ(row.imageUrl, "");
    const auto data = ZPMapData::modelWithZPPlaceMarkModel(row);
    EXPECT_EQ(data.title, "Qianhai Bay Plaza");
    EXPECT_EQ(data.subtitle, "Guangdong Shenzhen");
    EXPECT_EQ(data.latitude, "22.543096");
    EXPECT_EQ(data.longitude, "113.900000");
}

} // namespace
