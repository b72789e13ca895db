// The region pickers (province, city, district) and the country picker on
// the real window: the chained result text and ids, the hot cities, the
// current-city row, delivery on a later turn, on the built region table and
// on a copy of the built constants with a fixture region table that has
// districts. The current city is named by a geocoding service on loopback.

#include "WidgetScreensTest.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "Gazetteer.h"
#include "Geocoder.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "ImageView.h"
#include "Label.h"
#include "LocationService.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "QV_ZPConstant.h"
#include "QV_selectArea_QVVC.h"
#include "QV_selectCity_QVVC.h"
#include "QV_selectCountry_QVVC.h"
#include "QV_selectProvince_QVVC.h"
#include "RunLoop.h"
#include "ZPOpenScreenSwitch.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Ids as the mainland's administrative codes: two provinces and a
// municipality, two cities with districts, and a second country.
constexpr const char* kRegionPickersFixtureAreas = R"sql(
DELETE FROM tb_areas;
INSERT INTO tb_areas VALUES (156, 1, 0, '中国', '中国', '中國', 'China', 'จีน', 'China');
INSERT INTO tb_areas VALUES (344, 1, 0, '香港', '香港', '香港', 'Hong Kong', 'ฮ่องกง', 'Hong Kong');
INSERT INTO tb_areas VALUES (110000, 2, 156, '北京市', '北京市', '北京市', 'Beijing', 'ปักกิ่ง', 'Beijing');
INSERT INTO tb_areas VALUES (440000, 2, 156, '广东省', '广东省', '廣東省', 'Guangdong', 'กวางตุ้ง', 'Guangdong');
INSERT INTO tb_areas VALUES (110100, 3, 110000, '北京市', '北京市', '北京市', 'Beijing', 'ปักกิ่ง', 'Beijing');
INSERT INTO tb_areas VALUES (440100, 3, 440000, '广州市', '广州市', '廣州市', 'Guangzhou', 'กวางโจว', 'Guangzhou');
INSERT INTO tb_areas VALUES (440300, 3, 440000, '深圳市', '深圳市', '深圳市', 'Shenzhen', 'เซินเจิ้น', 'Shenzhen');
INSERT INTO tb_areas VALUES (440304, 4, 440300, '福田区', '福田区', '福田區', 'Futian', 'ฝูเถียน', 'Futian');
INSERT INTO tb_areas VALUES (440305, 4, 440300, '南山区', '南山区', '南山區', 'Nanshan', 'หนานซาน', 'Nanshan');
INSERT INTO tb_areas VALUES (440106, 4, 440100, '天河区', '天河区', '天河區', 'Tianhe', 'เทียนเหอ', 'Tianhe');
)sql";

// What a picker delivered, copied when it arrived.
struct RegionPickersResult {
    // The text shown for the choice; the country and city steps join it with "." and "-", as in
    // 中国.广东省-深圳市.南山区.
    std::string selValue;
    // A level that was not chosen stays 0. selected repeats the id of the deepest level chosen, so
    // 深圳市 under 广东省 gives city 440300 and selected 440300; the current-city row leaves selected at
    // 0.
    int32_t provinceId = 0, cityId = 0, areaId = 0, selected = 0;
    // Compares the text and all four ids, so a single EXPECT_EQ catches a right name delivered
    // with a wrong id.
    bool operator==(const RegionPickersResult&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints it when a comparison fails, so it
// has to stay in the namespace of the struct.
std::ostream& operator<<(std::ostream& out, const RegionPickersResult& r) {
    return out << '"' << r.selValue << "\" province " << r.provinceId << " city " << r.cityId << " area "
               << r.areaId << " selected " << r.selected;
}

// The pickers reach it through two fields, delegate for the object and didSelect for the member
// function to call on it.
class RegionPickersReceiver : public ZPSelectorTarget {
public:
    // Appends instead of overwriting, so that a chain which delivers twice shows as a size of 2
    // and not as one plausible result.
    void didSelectRegion(QV_ZPRegionPicker& picker) {
        results.push_back({picker.selValue, picker.provinceId, picker.cityId, picker.areaId, picker.selected});
    }
    std::vector<RegionPickersResult> results;
};

// Each test starts with a fresh receiver, the app navigator pointing at the test's own navigation,
// and location services that are on but give no position. Tests that need the districts call
// useFixtureAreas() before opening a picker; the others run on the built table.
class RegionPickersTest : public WidgetScreensTest {
protected:
    void SetUp() override {
        WidgetScreensTest::SetUp();
        // The source is app-wide and outlives the test body, so it holds the navigation weakly and
        // yields null once that is gone.
        ZPNavigation::setAppNavigatorSource([nav = std::weak_ptr<ZPNavigation>(navigation)] { return nav.lock(); });
        // Copied into a string, because the pointer from getenv may no longer hold after a later
        // setenv of the same name.
        if (const char* value = std::getenv("ZPCHAT_RESOURCES")) savedResources_ = value;
        // Located nowhere, quietly: services on, no position.
        platform::LocationService::configure({true, platform::LocationAuthorizationStatus::AuthorizedWhenInUse,
                                              std::nullopt});
        receiver = std::make_shared<RegionPickersReceiver>();
    }
    // Undoes the process-wide state that SetUp and the tests change: location, geocoder, HTTP
    // client, environment, constants and navigator source. The base class is torn down last,
    // mirroring SetUp, where it comes first.
    void TearDown() override {
        receiver.reset();
        platform::LocationService::resetForTesting();
        platform::Geocoder::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        // A variable that was unset before is removed again, not left as an empty string. This
        // comes before the constants are reset, so that whatever loads them next sees the restored
        // folder.
        savedResources_ ? ::setenv("ZPCHAT_RESOURCES", savedResources_->c_str(), 1) : ::unsetenv("ZPCHAT_RESOURCES");
        QV_ZPConstant::resetForTesting();
        ZPNavigation::setAppNavigatorSource({});
        WidgetScreensTest::TearDown();
    }

    // The constants from a copy of the built database whose region table is
    // the fixture's; everything else of the built resources as it is.
    void useFixtureAreas() {
        // Read before the variable is changed further down, so it still names the built resources.
        const std::string built = platform::AppInfo::resourcesFolder();
        const std::string folder = platform::AppPaths::home() + "/fixture-resources";
        // A failing ASSERT leaves just this helper, not the calling test, which then runs on with
        // the constants it had.
        ASSERT_TRUE(platform::FileSystem::createDirectories(folder));
        for (const auto& entry : std::filesystem::directory_iterator(built)) {
            const std::string name = entry.path().filename().string();
            // Left out of the links because the script below writes to the database; through a
            // link it would rewrite the built one.
            if (name == "constant.db") continue;
            // symlink fails when the name exists already, so the helper works once per home
            // folder.
            ASSERT_EQ(::symlink(entry.path().c_str(), (folder + "/" + name).c_str()), 0) << name;
        }
        std::filesystem::copy_file(built + "/constant.db", folder + "/constant.db");
        auto db = platform::Database::open(folder + "/constant.db").database;
        ASSERT_TRUE(db);
        // The script empties tb_areas first, so just its ten rows remain: two countries, two
        // provinces, three cities and three districts. Each row gives its id, its level from 1 to
        // 4 and the id of its parent, which is how 440305 leads up through 440300 and 440000 to
        // 156.
        ASSERT_TRUE(db->executeStatements(kRegionPickersFixtureAreas)) << db->lastErrorMessage();
        db->close();
        ::setenv("ZPCHAT_RESOURCES", folder.c_str(), 1);
        // Has to follow the setenv: constants loaded earlier hold the built table, and the next
        // use must load from the copy.
        QV_ZPConstant::resetForTesting();
    }

    // Moves the test clock, then lets the driver run what has become due. The default covers a
    // push or a close; the tests pass 1.1 where they wait for a delivery and for the whole chain
    // to close.
    void settle(double seconds = 0.6) {
        clock->advance(seconds);
        driver->settle();
    }

    // showCity and showArea decide how deep the chain goes. parentId is the country whose
    // provinces are listed, where 1 is the root and stands for the mainland.
    std::shared_ptr<QV_selectProvince_QVVC> openProvince(bool showCity, bool showArea, int32_t parentId = 1) {
        auto picker = std::make_shared<QV_selectProvince_QVVC>();
        picker->delegate = receiver;
        picker->didSelect = &RegionPickersReceiver::didSelectRegion;
        picker->showCity = showCity;
        picker->showArea = showArea;
        picker->parentId = parentId;
        // Called after the fields are set, since the picker is to be built with these values.
        picker->init();
        ZPNavigation::push(picker);
        settle();
        return picker;
    }

    // Leaves showProvince at its default, with which a tap on a country goes on to its provinces;
    // a test that wants the country itself clears it before the tap.
    std::shared_ptr<QV_selectCountry_QVVC> openCountry() {
        auto picker = std::make_shared<QV_selectCountry_QVVC>();
        picker->delegate = receiver;
        picker->didSelect = &RegionPickersReceiver::didSelectRegion;
        picker->init();
        ZPNavigation::push(picker);
        settle();
        return picker;
    }

    // Null when the screen on top is of another type, so a test can use it both to check where the
    // chain stands and to reach that picker.
    template <class Picker>
    std::shared_ptr<Picker> topAs() const {
        return std::dynamic_pointer_cast<Picker>(top());
    }

    // Taps the row of the picker on top as a person would, then lets the
    // pushes and closes run.
    void tapRow(int section, int row, bool thenSettle = true) {
        // Goes through the common table controller, so it serves the country list as well as the
        // region lists.
        auto picker = std::dynamic_pointer_cast<QV_ZPTableViewController>(top());
        ASSERT_TRUE(picker);
        // The row is brought into view and laid out first, because a tap needs a real cell at a
        // place on the screen.
        picker->tableView->scrollToRow({section, row}, platform::TableViewScrollPosition::Middle, false);
        driver->layout();
        auto cell = picker->tableView->cellForRowAtIndexPath({section, row});
        ASSERT_TRUE(cell) << section << "/" << row;
        ASSERT_TRUE(driver->tap(*cell)) << section << "/" << row;
        // Without settling, what the tap has put off is still pending, so a test can look at the
        // moment before delivery or step the time itself.
        if (thenSettle) settle();
    }
    // The row of the named region in the list on top (after row 0 in the
    // city and district lists).
    static int rowNamed(const QV_ZPRegionPicker& picker, const std::string& name, int first) {
        // regionIds is in row order and regions maps an id to its name. In the fixture's 深圳市 list
        // 南山区 has index 1, after 福田区, and with first = 1 for the whole-city row it is row 2.
        for (std::size_t i = 0; i < picker.regionIds.size(); ++i)
            if (picker.regions.at(picker.regionIds[i]) == name) return static_cast<int>(i) + first;
        // ASSERT macros return without a value and so cannot be used in a function that returns
        // one; this records the failure instead.
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    void tapRegion(const std::string& name, bool thenSettle = true) {
        auto picker = std::dynamic_pointer_cast<QV_ZPRegionPicker>(top());
        ASSERT_TRUE(picker);
        // The province list has its names in a section of its own, starting at row 0. The city and
        // district lists have a single section whose row 0 is the whole parent, so their names
        // start at row 1.
        const bool province = std::dynamic_pointer_cast<QV_selectProvince_QVVC>(picker) != nullptr;
        tapRow(province ? QV_selectProvince_QVVC::kProvinceSection : 0, rowNamed(*picker, name, province ? 0 : 1),
               thenSettle);
    }

    // Takes the first label placed directly in the cell's content view. No cell or no label gives
    // an empty string, so a comparison with a name fails instead of crashing.
    static std::string textOfRow(QV_ZPTableViewController& picker, int section, int row) {
        auto cell = picker.tableView->cellForRowAtIndexPath({section, row});
        if (!cell) return {};
        for (const auto& view : cell->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::Label>(view)) return label->text();
        return {};
    }

    std::shared_ptr<RegionPickersReceiver> receiver;

private:
    // Empty when the variable was not set at all, which TearDown treats differently from a set
    // value.
    std::optional<std::string> savedResources_;
};

// Opens the province picker once per case and follows the taps to the end of the chain. Choosing
// row 0 of the city list ends it at the province: the text has no hyphen, the city is 0 and
// selected is 440000.
TEST_F(RegionPickersTest, ChainsGiveProvinceHyphenCityFullStopDistrictAndTheIds) {
    useFixtureAreas();
    struct Case {
        const char* what;
        bool showCity, showArea;
        std::vector<std::string> taps; // "" is row 0 of a city or district list
        RegionPickersResult expected;
    };
    const std::vector<Case> cases = {
        {"register settings, the whole province", true, false, {"广东省", ""}, {"广东省", 440000, 0, 0, 440000}},
        {"province and city", true, false, {"广东省", "深圳市"}, {"广东省-深圳市", 440000, 440300, 0, 440300}},
        {"province, city, district", true, true, {"广东省", "深圳市", "南山区"},
         {"广东省-深圳市.南山区", 440000, 440300, 440305, 440305}},
        {"province only", false, false, {"北京市"}, {"北京市", 110000, 0, 0, 110000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The receiver is shared by the cases, so the last result has to go before the count is
        // checked again.
        receiver->results.clear();
        auto province = openProvince(c.showCity, c.showArea);
        for (const auto& name : c.taps) {
            // Row 0 is not among regionIds, so it can be reached by position but not by name.
            if (name.empty()) tapRow(0, 0);
            else tapRegion(name);
        }
        settle(1.1);
        // Exactly one: the pickers further up the chain must not deliver as well. It also guards
        // the front() below.
        ASSERT_EQ(receiver->results.size(), 1u);
        EXPECT_EQ(receiver->results.front(), c.expected);
        // Every picker of the chain has closed.
        EXPECT_FALSE(std::dynamic_pointer_cast<QV_ZPRegionPicker>(top()));
    }
}

TEST_F(RegionPickersTest, TheCountryPickerGivesCountryProvinceCityAndDistrict) {
    useFixtureAreas();
    auto country = openCountry();
    // By initial: 香港 (X) then 中国 (Z).
    ASSERT_EQ(country->tableView->numberOfSections(), 2);
    EXPECT_EQ(textOfRow(*country, 0, 0), "香港");
    EXPECT_EQ(textOfRow(*country, 1, 0), "中国");
    // 中国 has the id 156, which becomes the parentId of the province picker it opens.
    tapRow(1, 0);
    auto province = topAs<QV_selectProvince_QVVC>();
    ASSERT_TRUE(province);
    EXPECT_EQ(province->parentId, 156);
    // Coming from a country, the chain asks for every level down to the district.
    EXPECT_TRUE(province->showCity && province->showArea);
    tapRegion("广东省");
    tapRegion("深圳市");
    // Stops here if the chain went elsewhere, since the next lines dereference the result.
    ASSERT_TRUE(topAs<QV_selectArea_QVVC>());
    // The district list: the whole city first, then by id.
    EXPECT_EQ(textOfRow(*topAs<QV_selectArea_QVVC>(), 0, 0), "深圳市");
    EXPECT_EQ(textOfRow(*topAs<QV_selectArea_QVVC>(), 0, 1), "福田区");
    tapRegion("南山区", false);
    EXPECT_TRUE(receiver->results.empty()) << "delivered on a later turn";
    settle(1.1);
    ASSERT_EQ(receiver->results.size(), 1u);
    // The country appears in the text alone; the result has no field for its id, and province,
    // city and district are as in a chain begun at the province.
    EXPECT_EQ(receiver->results.front(), (RegionPickersResult{"中国.广东省-深圳市.南山区", 440000, 440300, 440305, 440305}));
    EXPECT_FALSE(std::dynamic_pointer_cast<QV_ZPRegionPicker>(top()));
}

// The row looks the located name up as it is and with a suffix, then delivers the matched row's id
// as the city and that row's parent as the province. So 南山 finds the district 南山区 and gives city
// 440305 and province 440300, which is really the id of 深圳市. The text stays the name as located,
// without the suffix.
TEST_F(RegionPickersTest, TheCurrentCityRowFindsTheNameWithASuffixOrDeliversIdsZero) {
    useFixtureAreas();
    struct Case {
        const char* what;
        std::optional<std::string> located; // nullopt: still locating
        RegionPickersResult expected;
    };
    const std::vector<Case> cases = {
        {"the name as it is", "广州市", {"广州市", 440000, 440100, 0, 0}},
        {"with the city suffix", "深圳", {"深圳", 440000, 440300, 0, 0}},
        {"with the district suffix", "南山", {"南山", 440300, 440305, 0, 0}},
        {"unknown to the table", "Atlantis", {"Atlantis", 0, 0, 0, 0}},
        {"nothing located", std::nullopt, {localized("Quvo_selectProvince_QuvoVC_LocationFiled"), 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        receiver->results.clear();
        auto province = openProvince(true, false);
        // Stands in for the geocoder's answer. SetUp configured no position, so no real answer
        // competes with it.
        if (c.located) province->cityName = *c.located;
        // This row ends the chain at once, even though showCity is on.
        tapRow(QV_selectProvince_QVVC::kLocationSection, 0);
        settle(1.1);
        ASSERT_EQ(receiver->results.size(), 1u);
        EXPECT_EQ(receiver->results.front(), c.expected);
    }
}

TEST_F(RegionPickersTest, OnTheBuiltTableTheRootIsTheHotCitiesCountry) {
    auto& constants = QV_ZPConstant::sharedConstant();
    // Looked up by name, so that the test does not depend on the id the built table gives the
    // province.
    const std::int64_t guangdong = constants.cityN().at("广东省");
    // parentId 0 reads as the root, and the root as the mainland.
    auto province = openProvince(true, false, 0);
    EXPECT_EQ(province->parentId, 1);
    ASSERT_FALSE(province->regionIds.empty());
    EXPECT_TRUE(province->regions.count(guangdong));
    // The parent comes back as text, hence the comparison with "156".
    for (std::int64_t id : province->regionIds) EXPECT_EQ(constants.getParentWithCityId(id), "156") << id;
    // Compares the order too, not just which provinces are listed.
    EXPECT_EQ(constants.province_value(), province->regionIds);

    // The list: the current city, the four hot cities in order, the provinces.
    const std::vector<std::string> hot = {"北京", "上海", "广州", "深圳"};
    ASSERT_EQ(province->tableView->numberOfRows(QV_selectProvince_QVVC::kHotCitySection), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(textOfRow(*province, QV_selectProvince_QVVC::kHotCitySection, i), hot[static_cast<size_t>(i)]);
    // Services are on and allowed but have given no position, so the row still says that it is
    // locating.
    EXPECT_EQ(textOfRow(*province, QV_selectProvince_QVVC::kLocationSection, 0),
              localized("Quvo_selectProvince_QuvoVC_Locationing"));

    // The arrow on a province row at W - 20, none on a hot city's.
    driver->layout();
    // The first image in the section's first cell, or null if there is no cell or no image. The
    // empty vector gives both branches of the conditional the same type.
    auto arrowOf = [&](int section) -> std::shared_ptr<platform::ImageView> {
        auto cell = province->tableView->cellForRowAtIndexPath({section, 0});
        for (const auto& view : cell ? cell->contentView()->subviews() : std::vector<std::shared_ptr<platform::View>>())
            if (auto image = std::dynamic_pointer_cast<platform::ImageView>(view)) return image;
        return nullptr;
    };
    // A tap on a hot city chooses it outright, with no further list to point to.
    EXPECT_FALSE(arrowOf(QV_selectProvince_QVVC::kHotCitySection));
    auto arrow = arrowOf(QV_selectProvince_QVVC::kProvinceSection);
    ASSERT_TRUE(arrow);
    // With a width of 7 starting at W - 20, the arrow ends 13 points from the right edge.
    EXPECT_EQ(arrow->frame(), platform::Rect(platform::Screen::width() - 20, 13, 7, 13));
    PixelProbe shot(window->snapshot());
    // The snapshot is of the whole window, so the arrow's bounds are converted to window
    // coordinates before pixels are counted there.
    const platform::Rect drawn = arrow->convertRectTo(arrow->bounds(), nullptr);
    // A pixel with any channel below 0.9 counts as drawn, as opposed to the near-white background.
    EXPECT_GT(shot.count(drawn, [](platform::Color c) { return c.red < 0.9 || c.green < 0.9 || c.blue < 0.9; }), 0)
        << "the arrow is drawn";
    driver->writeSnapshot("province");

    // Shenzhen: its own id and its province as its parent.
    tapRow(QV_selectProvince_QVVC::kHotCitySection, 3);
    settle(1.1);
    ASSERT_EQ(receiver->results.size(), 1u);
    EXPECT_EQ(receiver->results.front(),
              (RegionPickersResult{"深圳", static_cast<int32_t>(guangdong), 440300, 0, 440300}));
    EXPECT_NE(top(), province);
}

TEST_F(RegionPickersTest, TheLocatedCityIsNamedByTheGeocoderAndFoundWithItsSuffix) {
    useFixtureAreas();
    HttpTestServer geocoding;
    geocoding.reply("GET", "/geocoder/reverse",
                    TestReply::json(R"({"placemarks": [{"name": "深南大道", "locality": "深圳",
                                       "administrativeArea": "广东", "ISOcountryCode": "CN", "country": "中国",
                                       "latitude": 22.5431, "longitude": 114.0579}]})"));
    // Set before the picker opens, because opening it starts the locating.
    platform::Geocoder::setServiceUrl(geocoding.baseUrl());
    // Not asked yet: the picker asks, and the answer lets it locate.
    platform::LocationService::configure(
        {true, platform::LocationAuthorizationStatus::NotDetermined, platform::LocationCoordinate{22.5431, 114.0579}});
    std::shared_ptr<platform::LocationAuthorizationPrompt> prompt;
    // Keeps the prompt for the test to answer in place of a person. Installed before the picker
    // opens, since that is when permission is asked.
    platform::LocationService::setPromptPresenter([&](const auto& asked) { prompt = asked; });
    auto province = openProvince(true, false);
    ASSERT_TRUE(province->locationManager);
    ASSERT_TRUE(prompt);
    prompt->answer(platform::LocationAuthorizationStatus::AuthorizedWhenInUse);
    // The answer comes over a real HTTP connection, which the test clock cannot hurry, so the run
    // loop is given up to 10 seconds.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return province->cityName == "深圳"; }, 10));
    driver->settle();
    // One position is enough: the manager has stopped, and the service was asked once.
    EXPECT_FALSE(province->locationManager->isUpdatingLocation());
    EXPECT_EQ(geocoding.requestsTo("/geocoder/reverse").size(), 1u);
    EXPECT_EQ(textOfRow(*province, QV_selectProvince_QVVC::kLocationSection, 0), "深圳");
    EXPECT_TRUE(driver->alerts().empty());
    tapRow(QV_selectProvince_QVVC::kLocationSection, 0);
    settle(1.1);
    ASSERT_EQ(receiver->results.size(), 1u);
    // The locality 深圳 matches 深圳市 in the table, giving 440300 and its parent 440000.
    EXPECT_EQ(receiver->results.front(), (RegionPickersResult{"深圳", 440000, 440300, 0, 0}));
}

TEST_F(RegionPickersTest, LocationServicesOffShowAnAlertAndTheRowFails) {
    platform::LocationService::configure({false, platform::LocationAuthorizationStatus::NotDetermined, std::nullopt});
    auto province = openProvince(true, false);
    // With services off the picker does not keep a location manager; it shows the alert instead.
    EXPECT_FALSE(province->locationManager);
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("ZP_Tip"));
    EXPECT_EQ(alert->message(), localized("ZPServer_CannotLocation"));
    // The alert has to be dismissed first, as the row beneath it is tapped later.
    ASSERT_TRUE(driver->answerAlert(localized("ZP_Confirm")));
    settle();
    EXPECT_TRUE(driver->alerts().empty());
    // A receiver that has gone gets nothing; the picker still closes.
    receiver.reset();
    tapRow(QV_selectProvince_QVVC::kLocationSection, 0);
    settle(1.1);
    EXPECT_NE(top(), province);
}

// Runs the country list once per language: the order and initials first, then the letter bar, then
// a search that ends in a choice. In Chinese the initials and the typed text follow the pinyin, so
// zhongguo finds 中国 under Z.
TEST_F(RegionPickersTest, TheCountryPickerSortsInTheInterfaceLanguageWithLettersAndASearch) {
    struct Case {
        const char* language;
        std::vector<std::string> firstOfA; // the first rows of section "A"
        std::string home;                  // China, and the initial it stands under
        std::string homeInitial;
        std::string typed; // narrows the list to `home` and the names holding it
    } cases[] = {
        {"en", {"Afghanistan", "Åland Islands", "Albania"}, "China", "C", "chin"},
        {"zh", {"阿尔巴尼亚", "阿尔及利亚", "阿富汗"}, "中国", "Z", "zhongguo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        platform::UserDefaults::standard().set("kLocalLanguage", c.language);
        // The constants are dropped after the language is set and before the picker opens, so that
        // the names are loaded for this language.
        QV_ZPConstant::resetForTesting();
        auto country = openCountry();
        const auto& sections = country->sections;
        ASSERT_FALSE(sections.empty());
        // Initials ascending, "#" (names without a Latin initial) last; the
        // letter bar shows the same.
        std::vector<std::string> initials;
        for (const auto& [initial, list] : sections) initials.push_back(initial);
        // "#" comes before "A" in character order although it is shown last, so it is left out of
        // the sorted range.
        EXPECT_TRUE(std::is_sorted(initials.begin(), initials.end() - (initials.back() == "#" ? 1 : 0)));
        EXPECT_EQ(country->letterIndex->keys(), initials);
        ASSERT_EQ(initials.front(), "A");
        for (std::size_t i = 0; i < c.firstOfA.size(); ++i) EXPECT_EQ(textOfRow(*country, 0, static_cast<int>(i)), c.firstOfA[i]);
        const auto home = std::find(initials.begin(), initials.end(), c.homeInitial);
        ASSERT_NE(home, initials.end());
        // The initials were collected in section order, so the position is also the section
        // number.
        const int homeSection = static_cast<int>(home - initials.begin());
        const auto& homeList = sections[static_cast<std::size_t>(homeSection)].second;
        EXPECT_TRUE(std::any_of(homeList.begin(), homeList.end(), [&](const auto& x) { return x.name == c.home; }));
        std::size_t total = 0;
        for (const auto& [initial, list] : sections) total += list.size();
        EXPECT_EQ(total, QV_ZPConstant::sharedConstant().country_name().size()) << "every country, once";
        // The letter takes the list to its section.
        country->LetterIndexNavigationView(*country->letterIndex, homeSection);
        driver->layout();
        // China's section is C or Z, never the first, so going to it must have moved the list.
        EXPECT_GT(country->tableView->contentOffset().y, 0);
        driver->writeSnapshot(std::string("countries-") + c.language);

        // Typed: only the matching names, and a tap picks the one shown.
        country->tableView->scrollRectToVisible(platform::Rect(0, 0, 1, 1), false);
        driver->layout();
        // The list was taken back to its top first, so that the search field is in reach of the
        // tap.
        ASSERT_TRUE(driver->tap(country->searchField));
        ASSERT_TRUE(driver->typeText("qqq"));
        settle();
        EXPECT_EQ(country->tableView->numberOfRows(0), 0);
        driver->layout();
        EXPECT_TRUE(country->tableView->saysItIsEmpty());
        EXPECT_TRUE(driver->findByText(localized("ZPEmpty_NoMatch")));
        // Removes the three letters typed above, leaving the field empty for the next text.
        driver->deleteBackward(3);
        ASSERT_TRUE(driver->typeText(c.typed));
        settle();
        ASSERT_GE(country->tableView->numberOfRows(0), 1);
        // A search gives up the grouping by initial: one section, and no letter bar.
        EXPECT_EQ(country->tableView->numberOfSections(), 1);
        EXPECT_TRUE(country->letterIndex->isHidden());
        // Other names can hold the typed text too, so the row is searched for and not taken to be
        // the first.
        int homeRow = -1;
        for (int row = 0; row < country->tableView->numberOfRows(0); ++row)
            if (textOfRow(*country, 0, row) == c.home) homeRow = row;
        ASSERT_GE(homeRow, 0);
        driver->writeSnapshot(std::string("countries-search-") + c.language);
        // Makes the tap deliver the country itself instead of opening its provinces; selected is
        // then the country's id, 156.
        country->showProvince = false;
        tapRow(0, homeRow);
        settle(1.1);
        ASSERT_EQ(receiver->results.size(), 1u);
        EXPECT_EQ(receiver->results.front().selValue, c.home);
        EXPECT_EQ(receiver->results.front().selected, 156);
        receiver->results.clear();
    }
    // Takes back the language chosen by the loop. The cast names the overload that the null is
    // meant for.
    platform::UserDefaults::standard().set("kLocalLanguage", static_cast<const char*>(nullptr));
}

// Compares sets of names, so neither order nor ids matter here, just that no city is missing or
// extra on either side.
TEST_F(RegionPickersTest, OnTheBuiltTableGuangdongListsEveryCityOfTheLocationList) {
    // The region table's cities are the weather library's location list's.
    std::set<std::string> listed;
    for (const auto& place : devserver::gazetteer())
        if (place.isCity && place.isoCode == "CN" && place.adminArea == "Guangdong")
            listed.insert(place.nameZh.empty() ? place.name : place.nameZh);
    ASSERT_FALSE(listed.empty());
    auto province = openProvince(true, false);
    tapRegion("广东省");
    auto city = topAs<QV_selectCity_QVVC>();
    ASSERT_TRUE(city);
    std::set<std::string> shown;
    // Starts at row 1, because row 0 stands for the whole province and is not a city.
    for (int row = 1; row < city->tableView->numberOfRows(0); ++row) shown.insert(textOfRow(*city, 0, row));
    EXPECT_EQ(shown, listed);
}

TEST_F(RegionPickersTest, TheDevelopersCountryPickerShowsTheChoiceWhenTheChainCloses) {
    useFixtureAreas();
    // The factory returns a general screen, hence the cast. This picker does not get the fixture's
    // receiver, so the choice is checked by the text on the screen.
    auto country = std::dynamic_pointer_cast<QV_selectCountry_QVVC>(ZPOpenScreenSwitch::factoryFor("country-picker")());
    ASSERT_TRUE(country);
    ZPNavigation::push(country);
    settle();
    tapRow(1, 0);
    tapRegion("广东省");
    tapRegion("深圳市");
    tapRegion("南山区", false);
    const std::string choice = "中国.广东省-深圳市.南山区";
    // Looks after each 0.1 s step, for at most 30 steps or 3 s, so the text is seen soon after it
    // appears; one long wait could run past it.
    for (int i = 0; i < 30 && !driver->findByText(choice); ++i) settle(0.1);
    EXPECT_FALSE(std::dynamic_pointer_cast<QV_ZPRegionPicker>(top())) << "the chain has closed";
    EXPECT_TRUE(driver->findByText(choice));
    driver->writeSnapshot("country-choice-shown");
}

} // namespace
