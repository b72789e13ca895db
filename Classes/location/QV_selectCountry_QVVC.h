#pragma once

#include "LetterIndexNavigationView.h"
#include "QV_ZPRegionPicker.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QV_selectProvince_QVVC;

namespace platform {
class TextField;
}

// The countries of the region table, with their names in the interface
// language (the constants' country_name()), in sections by initial (A to Z,
// then "#"), each section in that language's collation order, with a
// letter bar beside them and a search field above them that narrows the
// list to the names holding its text (or, for Chinese names, their pinyin)
// and says so when none does.
// Every row has the arrow. A country sets selValue and selected and, with
// showProvince (on after construction), opens the province picker for it
// (cities and districts too), whose result comes back through doSelect as
// "country.province-city.district" (the country alone when the province
// picker delivered the whole country); without showProvince it is
// delivered. The picker closes after delivering. No screen opens it but the
// developer's --open-screen.
class QV_selectCountry_QVVC : public QV_ZPRegionPicker, public LetterIndexNavigationViewDelegate {
public:
    static constexpr double kFontSize = 16;
    static constexpr double kSectionHeaderHeight = 28;
    static constexpr double kSearchBarHeight = 44;
    static constexpr double kIndexBarWidth = 20;
    static constexpr const char* kOtherSection = "#";
    static constexpr const char* kSearchPlaceholderKey = "ZP_EnterCountry";

    struct Country {
        std::string name;
        int32_t id = 0;
        bool operator==(const Country&) const = default;
    };
    using Sections = std::vector<std::pair<std::string, std::vector<Country>>>;

    QV_selectCountry_QVVC();
    ~QV_selectCountry_QVVC() override;

    bool showProvince = true;
    bool showArea = false;

    void init();

    void doSelect(QV_selectProvince_QVVC& picker);

    // The sections of `countries` for the interface language `language`
    // (a language column: "zh", "big5", "malay", "th", "en").
    static Sections sectionsOf(std::vector<Country> countries, const std::string& language);
    // The countries whose name, or its Latin form, holds `text`, ignoring case.
    static std::vector<Country> matching(const Sections& sections, const std::string& text);

    Sections sections;
    std::vector<Country> found;
    bool searching = false;
    std::shared_ptr<platform::TextField> searchField;
    std::shared_ptr<::LetterIndexNavigationView> letterIndex;

    void searchChanged(const std::string& text);
    const Country* countryAt(const platform::IndexPath& indexPath) const;

    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    double heightForHeader(platform::TableView&, int) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) override;
};
