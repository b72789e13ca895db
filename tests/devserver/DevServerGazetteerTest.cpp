// The stack's gazetteer: the weather library's cities read from its XML
// list and Chinese catalogue, our POIs, and the location services that
// answer a point with its nearest places.

#include "DevServerTestSupport.h"

#include "Gazetteer.h"
#include "Geo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// Checks the places the stack knows and how it answers with them. The reading tests call the
// gazetteer directly, once on a small XML file written for the purpose and once on the installed
// list. The fixture's tests ask a running server over HTTP for the places near a point, first in
// the reverse geocoder's form and then in the web geocoder's, and also for the location it gives
// when no point is sent.
class DevServerGazetteerTest : public DevServerTest {};

TEST(GazetteerReading, CitiesComeWithTheirStateCountryAndZone) {
    zpchat::testing::ScratchFolder folder{"gazetteer-xml"};
    const std::string path = folder.path() + "/Locations.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the reader opens it.
    std::ofstream(path) << R"(<?xml version="1.0" encoding="utf-8"?>
<gweather format="1.0">
  <named-timezone><_name>Coordinated Universal Time (UTC)</_name></named-timezone>
  <region>
    <_name>Asia</_name>
    <country>
      <!-- a comment with <city> in it -->
      <_name msgctxt="Country">Land &amp; Sea</_name>
      <iso-code>LS</iso-code>
      <tz-hint>Asia/Land</tz-hint>
      <location><name>Station</name><coordinates>1.0 2.0</coordinates></location>
      <state>
        <_name msgctxt="State in Land">North</_name>
        <tz-hint>Asia/North</tz-hint>
        <city><_name msgctxt="City in North">O&apos;Port</_name><coordinates>10.5 -20.25</coordinates></city>
        <city><_name>Nowhere</_name></city>
      </state>
      <city>
        <_name>Capital</_name>
        <coordinates>-3.000000 40.000000</coordinates>
      </city>
    </country>
  </region>
</gweather>)";
    // No catalogue exists at the second path. The cities must still be read, only with their
    // Chinese names left empty.
    const auto cities = devserver::readGazetteerCities(path, folder.path() + "/none.mo");
    // Two of the entries count: Nowhere has no coordinates, Station is a location rather than a
    // city, and the city tag inside the comment is not an element.
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[0].name, "O'Port");
    EXPECT_EQ(cities[0].locality, "O'Port");
    EXPECT_EQ(cities[0].adminArea, "North");
    EXPECT_EQ(cities[0].country, "Land & Sea");
    EXPECT_EQ(cities[0].isoCode, "LS");
    // The state's zone hint wins over the country's Asia/Land for a city inside that state.
    EXPECT_EQ(cities[0].timezone, "Asia/North");
    EXPECT_DOUBLE_EQ(cities[0].latitude, 10.5);
    EXPECT_DOUBLE_EQ(cities[0].longitude, -20.25);
    EXPECT_TRUE(cities[0].nameZh.empty());
    EXPECT_EQ(cities[1].name, "Capital");
    // Capital follows the state but lies outside it, so neither North nor Asia/North may carry
    // over; it falls back to the country's zone.
    EXPECT_EQ(cities[1].adminArea, "");
    EXPECT_EQ(cities[1].timezone, "Asia/Land");
    EXPECT_DOUBLE_EQ(cities[1].latitude, -3);

    EXPECT_TRUE(devserver::readGazetteerCities(folder.path() + "/missing.xml", "").empty());
}

TEST(GazetteerReading, TheInstalledListHoldsTheWorldsCitiesWithChineseNames) {
    const auto& places = devserver::gazetteer();
    // The list holds other places besides cities, so only entries marked as cities are counted.
    const auto cities = std::count_if(places.begin(), places.end(), [](const auto& p) { return p.isCity; });
    EXPECT_GT(cities, 4000);
    const auto shenzhen = std::find_if(places.begin(), places.end(),
                                       [](const auto& p) { return p.isCity && p.name == "Shenzhen"; });
    // Stops the test here if the city is absent, since the lines below dereference the iterator.
    ASSERT_NE(shenzhen, places.end());
    EXPECT_EQ(shenzhen->nameZh, "深圳");
    EXPECT_EQ(shenzhen->adminArea, "Guangdong");
    EXPECT_EQ(shenzhen->adminAreaZh, "广东");
    EXPECT_EQ(shenzhen->countryZh, "中国");
    EXPECT_EQ(shenzhen->isoCode, "CN");
    EXPECT_NEAR(shenzhen->latitude, 22.53, 0.01);
}

TEST_F(DevServerGazetteerTest, APointIsAnsweredWithItsNearestPlaces) {
    struct Case {
        const char* query;
        std::vector<std::string> firstNames; // the nearest ones, in order
        std::string locality;
    };
    for (const Case& c : {
             // The first two cases ask for the same point; only the language parameter differs,
             // and it changes both the names and the locality.
             Case{"latitude=22.543096&longitude=113.900000", {"Qianhai Bay Plaza", "Qianhai Seaside Walk"}, "Shenzhen"},
             Case{"latitude=22.543096&longitude=113.900000&language=zh-CN", {"前海湾广场", "前海滨海步道"}, "深圳"},
             Case{"latitude=22.290664&longitude=114.195304", {"King's Road 400", "North Point Ferry Pier"},
                  "Hong Kong"},
             Case{"latitude=0&longitude=-30", {}, ""},
         }) {
        SCOPED_TRACE(c.query);
        const auto r = rawGet(std::string("/geocoder/reverse?") + c.query);
        ASSERT_EQ(r.status, 200);
        const auto& placemarks = r.reply["placemarks"];
        ASSERT_GE(placemarks.size(), c.firstNames.size());
        // A case without names stands for a point with nothing in reach, here one in the open
        // Atlantic, and the answer must be an empty list rather than an error.
        if (c.firstNames.empty()) {
            EXPECT_TRUE(placemarks.empty());
            continue;
        }
        for (std::size_t i = 0; i < c.firstNames.size(); ++i) {
            EXPECT_EQ(placemarks[i].value("name", ""), c.firstNames[i]);
            EXPECT_EQ(placemarks[i].value("locality", ""), c.locality);
        }
        // Nearest first, all within reach, cities among them.
        double last = 0;
        bool cityFound = false;
        for (const auto& p : placemarks) {
            // A placemark without a distance reads as -1 and fails the first comparison below,
            // because last starts at 0.
            const double d = p.value("distance", -1.0);
            EXPECT_GE(d, last);
            // Distances are in metres while the reach is in kilometres, hence the factor of 1000.
            EXPECT_LE(d, devserver::kGazetteerReachKm * 1000);
            last = d;
            // A city is its own locality, so equal names mark one. The two defaults differ so that
            // a placemark lacking both fields is not taken for a city.
            cityFound = cityFound || p.value("name", "") == p.value("locality", "?");
        }
        EXPECT_TRUE(cityFound);
    }
}

TEST_F(DevServerGazetteerTest, TheWebGeocoderAnswersInItsOwnForm) {
    auto r = rawGet("/maps/api/geocode/json?latlng=22.290664,114.195304&sensor=true");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.reply.value("status", ""), "OK");
    ASSERT_GE(r.reply["results"].size(), 2u);
    const auto& first = r.reply["results"][0];
    // The city, state and country of Hong Kong share one name.
    EXPECT_EQ(first.value("formatted_address", ""), "King's Road 400, Hong Kong");
    std::vector<std::string> types;
    for (const auto& component : first["address_components"]) types.push_back(component["types"][0]);
    // Components run from the smallest area to the largest, which is why back() below is the
    // country.
    EXPECT_EQ(types, (std::vector<std::string>{"route", "locality", "administrative_area_level_1", "country"}));
    EXPECT_EQ(first["address_components"].back().value("short_name", ""), "HK");

    r = rawGet("/maps/api/geocode/json?latlng=0,-30");
    EXPECT_EQ(r.reply.value("status", ""), "ZERO_RESULTS");
    // This request carries no point, and the coordinates come back as one "latitude,longitude"
    // text.
    r = rawGet("/geo");
    EXPECT_EQ(r.reply.value("city", ""), "Shenzhen");
    EXPECT_EQ(r.reply.value("region", ""), "Guangdong");
    EXPECT_EQ(r.reply.value("loc", ""), "22.5431,114.0579");
}

} // namespace
