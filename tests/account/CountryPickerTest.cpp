// The country and calling-code picker on the built constants database: the
// grouping (the default section first with the saved code's country, the
// letters by pinyin in Chinese and by English name otherwise, off the main
// thread), the search with characters SQL treats specially, the letter bar
// scrolling to a section, choosing a row handing the digits back and
// closing, and the screen on rendered pixels.

#include "AccountWidgetsTestSupport.h"

#include "Label.h"
#include "LetterIndexNavigationItem.h"
#include "PixelProbe.h"
#include "QV_CountryCodeViewController.h"
#include "TableView.h"
#include "TextField.h"
#include "UIFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Color;
using platform::IndexPath;
using platform::Point;
using platform::Rect;

namespace {

// Hears the chosen code.
class CountryPickerReceiver : public ZPSelectorTarget {
public:
    void didSelectTelArea(const std::string& code) { codes.push_back(code); }
    std::vector<std::string> codes;
};

// A receiver of another class: it does not answer the picker's method.
class CountryPickerBystander : public ZPSelectorTarget {
public:
    void didSelectTelArea(const std::string& code) { codes.push_back(code); }
    std::vector<std::string> codes;
};

class CountryPickerTest : public AccountWidgetsTest {
protected:
    // A picker pushed over the home screen, its grouping delivered.
    std::shared_ptr<QV_CountryCodeViewController> openPicker() {
        auto picker = std::make_shared<QV_CountryCodeViewController>();
        picker->qv_telAreaDelegate = receiver;
        picker->qv_didSelect = &CountryPickerReceiver::didSelectTelArea;
        pushAndSettle(picker);
        finishGrouping();
        return picker;
    }
    void search(QV_CountryCodeViewController& picker, const std::string& text) {
        picker.seekTextField->setText("");
        ASSERT_TRUE(driver->tap(picker.seekTextField));
        ASSERT_TRUE(driver->typeText(text));
        driver->layout();
    }
    static std::vector<std::string> englishNames(const nlohmann::json& rows) {
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(row.value("enName", ""));
        return names;
    }
    static const nlohmann::json& section(const QV_CountryCodeViewController& picker, const std::string& key) {
        static const nlohmann::json none = nlohmann::json::array();
        auto found = picker.allCountiesDic.find(key);
        return found == picker.allCountiesDic.end() ? none : found->second;
    }
    static std::optional<size_t> sectionIndex(const QV_CountryCodeViewController& picker, const std::string& key) {
        auto at = std::find(picker.indexArray.begin(), picker.indexArray.end(), key);
        if (at == picker.indexArray.end()) return std::nullopt;
        return static_cast<size_t>(at - picker.indexArray.begin());
    }

    std::shared_ptr<CountryPickerReceiver> receiver = std::make_shared<CountryPickerReceiver>();
};

TEST_F(CountryPickerTest, TheDefaultSectionComesFirstWithTheSavedCodesCountry) {
    setSavedAreaCode("86");
    auto picker = openPicker();
    EXPECT_EQ(picker->language, "zh");
    EXPECT_EQ(picker->title(), localized("ZP_SelectCountryOrArea"));
    ASSERT_FALSE(picker->indexArray.empty());
    EXPECT_EQ(picker->indexArray.front(), "默认");
    const auto& first = section(*picker, "默认");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].value("country", ""), "中国");
    // The letters after it, sorted, one per pinyin initial.
    const std::vector<std::string> letters(picker->indexArray.begin() + 1, picker->indexArray.end());
    EXPECT_TRUE(std::is_sorted(letters.begin(), letters.end()));
    for (const auto& key : letters) EXPECT_TRUE(key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') << key;
    // Every country once, under its initial.
    size_t grouped = 0;
    for (const auto& key : letters) grouped += section(*picker, key).size();
    EXPECT_EQ(grouped, QV_ZPConstant::sharedConstant().telArea().size());
    EXPECT_EQ(QV_CountryCodeViewController::sectionKeyOf(first[0], "zh"), "Z");
    for (const auto& [name, key] : {std::pair{"英国", "Y"}, std::pair{"阿富汗", "A"}, std::pair{"日本", "R"}}) {
        bool found = false;
        for (const auto& row : section(*picker, key)) found = found || row.value("country", "") == name;
        EXPECT_TRUE(found) << name << " under " << key;
    }

    // The table and the bar show the same keys: "#" for the default section.
    ASSERT_EQ(picker->countyTable->numberOfSections(), static_cast<int>(picker->indexArray.size()));
    EXPECT_EQ(picker->countyTable->numberOfRows(0), 1);
    const auto& items = picker->letterIndexView()->items();
    ASSERT_EQ(items.size(), picker->indexArray.size());
    EXPECT_EQ(driver->textOf(items.front()), "#");
    EXPECT_EQ(driver->textOf(items[1]), picker->indexArray[1]);
    auto header = picker->countyTable->delegate()->viewForHeader(*picker->countyTable, 0);
    auto title = std::dynamic_pointer_cast<platform::Label>(header->viewWithTag(100));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "默认");
    auto cell = std::dynamic_pointer_cast<QV_ZPTelArea_QVCell>(picker->countyTable->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "中国");
    EXPECT_EQ(cell->codeLabel->text(), "+86");
}

TEST_F(CountryPickerTest, ASavedCodeThatIsNoTextCountsAs86AndAnUnknownOneLeavesTheSectionEmpty) {
    const auto& rows = QV_ZPConstant::sharedConstant().telArea();
    struct Case {
        std::optional<nlohmann::json> saved;
        std::optional<std::string> englishName; // none: the section is empty
    };
    for (const Case& c : {Case{std::nullopt, "China"}, Case{nlohmann::json("(null)"), "China"},
                          Case{nlohmann::json("<null>"), "China"}, Case{nlohmann::json("NULL"), "China"},
                          Case{nlohmann::json("44"), "United Kingdom"}, Case{nlohmann::json(852), "Hong Kong"},
                          Case{nlohmann::json("999"), std::nullopt}}) {
        SCOPED_TRACE(c.saved ? c.saved->dump() : "none");
        setSavedAreaCode(c.saved ? *c.saved : nlohmann::json());
        const auto grouping =
            QV_CountryCodeViewController::handleDataSource(rows, "zh", QV_CountryCodeViewController::savedAreaCode());
        ASSERT_FALSE(grouping.keys.empty());
        EXPECT_EQ(grouping.keys.front(), "默认");
        EXPECT_EQ(std::count(grouping.keys.begin(), grouping.keys.end(), "默认"), 1);
        auto found = grouping.sections.find("默认");
        if (c.englishName) {
            ASSERT_NE(found, grouping.sections.end());
            EXPECT_EQ(englishNames(found->second), std::vector<std::string>{*c.englishName});
        } else {
            EXPECT_EQ(found, grouping.sections.end());
        }
    }
    // On the screen the empty default section keeps its header and "#".
    setSavedAreaCode("999");
    auto picker = openPicker();
    EXPECT_EQ(picker->indexArray.front(), "默认");
    EXPECT_EQ(picker->countyTable->numberOfRows(0), 0);
    EXPECT_DOUBLE_EQ(picker->countyTable->rectForHeaderInSection(0).height(), 30);
    EXPECT_EQ(driver->textOf(picker->letterIndexView()->items().front()), "#");
}

TEST_F(CountryPickerTest, OtherLanguagesGroupByTheEnglishName) {
    struct Case {
        const char* language;
        const char* shownName; // of the default section's row
        const char* defaultHeader;
    };
    // The default section holds the first row of the code in the list's
    // order: by English name Guernsey comes before the United Kingdom.
    for (const Case c : {Case{"en", "Guernsey", "Default"}, Case{"big5", "英國", "默認"}, Case{"th", "Guernsey", "ค่าเริ่มต้น"}}) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        setSavedAreaCode("44");
        auto picker = openPicker();
        EXPECT_EQ(picker->language, c.language);
        const auto& u = section(*picker, "U");
        auto uk = std::find_if(u.begin(), u.end(), [](const auto& row) { return row.value("enName", "") == "United Kingdom"; });
        ASSERT_NE(uk, u.end());
        // "中国" goes under C (China), not Z.
        const auto& cs = section(*picker, "C");
        EXPECT_TRUE(std::any_of(cs.begin(), cs.end(), [](const auto& row) { return row.value("enName", "") == "China"; }));
        auto cell = std::dynamic_pointer_cast<QV_ZPTelArea_QVCell>(picker->countyTable->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel->text(), c.shownName);
        EXPECT_EQ(cell->codeLabel->text(), "+44");
        // The default section's header reads in the language, not its key.
        auto header = picker->countyTable->delegate()->viewForHeader(*picker->countyTable, 0);
        auto title = std::dynamic_pointer_cast<platform::Label>(header->viewWithTag(100));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.defaultHeader);
        picker->actionQuit();
        advance(platform::ViewController::kTransitionDuration);
    }
}

TEST_F(CountryPickerTest, TheGroupingRunsOffTheMainThreadAndASearchMeanwhileStays) {
    auto picker = std::make_shared<QV_CountryCodeViewController>();
    navigation->pushViewController(picker, false);
    // Loaded, not yet grouped: no sections until the worker's result comes
    // back on the main loop.
    EXPECT_FALSE(picker->isGrouped());
    EXPECT_EQ(picker->countyTable->numberOfSections(), 0);
    // A search typed before the grouping has delivered.
    picker->seekTextField->setText("中");
    picker->textFieldDidChange(*picker->seekTextField);
    finishGrouping();
    EXPECT_TRUE(picker->isGrouped());
    EXPECT_TRUE(picker->startSearch);
    EXPECT_EQ(picker->countyTable->numberOfSections(), 1);
    EXPECT_GT(picker->countyTable->numberOfRows(0), 0);
    // The grouping enumerated every country, not the search result.
    size_t grouped = 0;
    for (size_t i = 1; i < picker->indexArray.size(); ++i) grouped += section(*picker, picker->indexArray[i]).size();
    EXPECT_EQ(grouped, QV_ZPConstant::sharedConstant().telArea().size());
}

TEST_F(CountryPickerTest, SearchTakesTheTextLiterally) {
    auto picker = openPicker();
    struct Case {
        const char* text;
        std::vector<std::string> englishNames; // empty: no row
    };
    const Case cases[] = {
        {"%", {}},
        {"_", {}},
        {"'", {"Côte d'Ivoire"}},
        {"d'Iv", {"Côte d'Ivoire"}},
        {"' OR '1'='1", {}},
        {"%'; DROP TABLE SMS_country; --", {}},
        {"\\", {}},
        {"英国", {"United Kingdom"}},
        {"Kingdom", {"United Kingdom"}},
        {"英國", {"United Kingdom"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        search(*picker, c.text);
        EXPECT_TRUE(picker->startSearch);
        EXPECT_EQ(englishNames(picker->telAreaArray), c.englishNames);
        EXPECT_EQ(picker->countyTable->numberOfSections(), 1);
        EXPECT_EQ(picker->countyTable->numberOfRows(0), static_cast<int>(c.englishNames.size()));
        EXPECT_DOUBLE_EQ(picker->countyTable->rectForHeaderInSection(0).height(), 0);
    }
    // The table is still there and whole.
    EXPECT_EQ(QV_ZPConstant::sharedConstant().getSearchTelAreaWithName("a").size() > 100, true);

    // The shown row of a match, and back to the groups when emptied.
    search(*picker, "d'Iv");
    auto cell = std::dynamic_pointer_cast<QV_ZPTelArea_QVCell>(picker->countyTable->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "科特迪瓦");
    EXPECT_EQ(cell->codeLabel->text(), "+225");
    driver->writeSnapshot("search");
    ASSERT_TRUE(driver->deleteBackward(4));
    driver->layout();
    EXPECT_FALSE(picker->startSearch);
    EXPECT_EQ(picker->countyTable->numberOfSections(), static_cast<int>(picker->indexArray.size()));
}

TEST_F(CountryPickerTest, TheLetterBarScrollsToASectionAndHashToTheTop) {
    auto picker = openPicker();
    auto& table = *picker->countyTable;
    const auto& items = picker->letterIndexView()->items();
    const auto m = sectionIndex(*picker, "M");
    ASSERT_TRUE(m);
    // The bar takes the touch itself and reports the item under it.
    driver->tapAt(items[*m]->frameInWindow().center());
    driver->layout();
    const double maxOffset = std::max(0.0, table.contentSize().height - table.bounds().height());
    const double wanted = std::min(table.rectForRow(IndexPath(static_cast<int>(*m), 0)).y(), maxOffset);
    EXPECT_DOUBLE_EQ(table.contentOffset().y, wanted);
    EXPECT_GT(wanted, 0);
    auto firstM = std::dynamic_pointer_cast<QV_ZPTelArea_QVCell>(table.cellForRowAtIndexPath({static_cast<int>(*m), 0}));
    ASSERT_TRUE(firstM);
    EXPECT_EQ(firstM->nameLabel->text(), section(*picker, "M")[0].value("country", ""));
    driver->writeSnapshot("letter");

    // The last letter: the offset stops at the end of the list.
    const size_t last = picker->indexArray.size() - 1;
    picker->LetterIndexNavigationView(*picker->letterIndexView(), static_cast<int64_t>(last));
    EXPECT_LE(table.contentOffset().y, maxOffset + 0.5);

    driver->tapAt(items.front()->frameInWindow().center());
    driver->layout();
    EXPECT_DOUBLE_EQ(table.contentOffset().y, 0);
    EXPECT_TRUE(driver->visibleFrame(*picker->seekTextField).height() > 0);

    // While searching there is one section: letters do nothing.
    search(*picker, "a");
    const double before = table.contentOffset().y;
    picker->LetterIndexNavigationView(*picker->letterIndexView(), static_cast<int64_t>(*m));
    EXPECT_DOUBLE_EQ(table.contentOffset().y, before);
}

TEST_F(CountryPickerTest, ChoosingARowHandsBackTheDigitsAndCloses) {
    setSavedAreaCode("86");
    auto picker = openPicker();
    auto cell = picker->countyTable->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(driver->tap(cell));
    // Sent from the main loop, not during the tap.
    EXPECT_TRUE(receiver->codes.empty());
    driver->settle();
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(receiver->codes, std::vector<std::string>{"86"});
    EXPECT_EQ(top(), home);

    // A search result: Hong Kong's code without "+".
    picker = openPicker();
    search(*picker, "香港");
    picker->countyTable->delegate()->didSelectRow(*picker->countyTable, IndexPath(0, 0));
    driver->settle();
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(receiver->codes.back(), "852");
    EXPECT_EQ(top(), home);
}

TEST_F(CountryPickerTest, AReceiverThatIsGoneOrDoesNotAnswerGetsNothingAndThePickerStillCloses) {
    auto bystander = std::make_shared<CountryPickerBystander>();
    {
        auto picker = openPicker();
        picker->qv_telAreaDelegate = bystander;
        picker->countyTable->delegate()->didSelectRow(*picker->countyTable, IndexPath(0, 0));
        driver->settle();
        advance(platform::ViewController::kTransitionDuration);
        EXPECT_EQ(top(), home);
    }
    EXPECT_TRUE(bystander->codes.empty());
    {
        auto picker = openPicker();
        receiver.reset();
        picker->countyTable->delegate()->didSelectRow(*picker->countyTable, IndexPath(0, 0));
        driver->settle();
        advance(platform::ViewController::kTransitionDuration);
        EXPECT_EQ(top(), home);
    }
    {
        // The back button closes it without a code.
        auto answering = std::make_shared<CountryPickerReceiver>();
        auto picker = openPicker();
        picker->qv_telAreaDelegate = answering;
        ASSERT_TRUE(driver->tap(picker->qv_gotoBackBtn));
        driver->settle();
        advance(platform::ViewController::kTransitionDuration);
        EXPECT_EQ(top(), home);
        EXPECT_TRUE(answering->codes.empty());
    }
    {
        // Released after the choice, before the main loop delivers.
        auto late = std::make_shared<CountryPickerReceiver>();
        auto picker = std::make_shared<QV_CountryCodeViewController>();
        picker->qv_telAreaDelegate = late;
        picker->qv_didSelect = &CountryPickerReceiver::didSelectTelArea;
        pushAndSettle(picker);
        finishGrouping();
        picker->countyTable->delegate()->didSelectRow(*picker->countyTable, IndexPath(0, 0));
        std::weak_ptr<CountryPickerReceiver> watch = late;
        late.reset();
        driver->settle();
        EXPECT_TRUE(watch.expired());
    }
}

TEST_F(CountryPickerTest, TheScreenOnRenderedPixels) {
    setSavedAreaCode("86");
    auto picker = openPicker();
    driver->layout();
    const std::string path = driver->writeSnapshot();
    ASSERT_FALSE(path.empty());
    PixelProbe probe(window->snapshot());
    const UIFactory& style = UIFactory::sharedUIFactory();
    const double headerHeight = picker->qv_heightHeader;

    // The white search bar under the header, with the pale rounded field.
    const Rect field = picker->seekTextField->frameInWindow();
    EXPECT_DOUBLE_EQ(field.x(), style.globelEdgeInset);
    EXPECT_DOUBLE_EQ(field.y(), headerHeight + 7);
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{5, headerHeight + 22}), Color::whiteColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{field.midX(), field.y() + 4}),
                                 Color::rgba(250 / 255.0, 251 / 255.0, 252 / 255.0), 0.03));
    // The magnifier in the field's left view, the placeholder after it.
    const Rect icon(field.x(), field.y(), 40, field.height());
    EXPECT_FALSE(probe.inkBounds(icon, Color::rgba(250 / 255.0, 251 / 255.0, 252 / 255.0), 0.15).isEmpty());

    // The first section header: page background with "默认" in the grey-blue.
    const Rect header = picker->countyTable->rectForHeaderInSection(0);
    const double headerTop = picker->countyTable->frameInWindow().y() + header.y() - picker->countyTable->contentOffset().y;
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{300, headerTop + 2}), style.globalBgColor, 0.02));
    const Rect titleArea(style.globelEdgeInset, headerTop + 5, 60, 20);
    const Rect titleInk = probe.inkBounds(titleArea, style.globalBgColor, 0.1);
    ASSERT_FALSE(titleInk.isEmpty());
    EXPECT_GE(titleInk.x(), style.globelEdgeInset - 0.5);
    EXPECT_GT(probe.count(titleArea, [](Color c) {
        return PixelProbe::near(c, Color::rgba(140 / 255.0, 154 / 255.0, 184 / 255.0), 0.08);
    }), 5);

    // The China row: its name on the left, "+86" right-aligned at the
    // screen's right edge less 15.
    auto cell = picker->countyTable->cellForRowAtIndexPath({0, 0});
    const Rect row = cell->frameInWindow();
    EXPECT_DOUBLE_EQ(row.height(), 60);
    const double width = platform::Screen::width();
    const Rect codeInk = probe.inkBounds(Rect(width - 65, row.y() + 10, 50, 40), Color::whiteColor(), 0.3);
    ASSERT_FALSE(codeInk.isEmpty());
    EXPECT_NEAR(codeInk.maxX(), width - 15, 2);
    const Rect nameInk = probe.inkBounds(Rect(15, row.y() + 10, 100, 40), Color::whiteColor(), 0.3);
    ASSERT_FALSE(nameInk.isEmpty());
    EXPECT_NEAR(nameInk.x(), 15, 2);

    // The letter bar at the right edge, 144 points down.
    const Rect bar = picker->letterIndexView()->frameInWindow();
    EXPECT_EQ(bar, Rect(width - 20, 144, 20, platform::Screen::height() - 288));
    EXPECT_FALSE(probe.inkBounds(bar, Color::whiteColor(), 0.2).isEmpty());
}

} // namespace
