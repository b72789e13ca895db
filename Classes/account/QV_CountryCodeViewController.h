#pragma once

#include "LetterIndexNavigationView.h"
#include "TGBaseViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class TextField;
class View;
} // namespace platform

// The method of the picker's receiver that takes the chosen calling code
// (digits, no "+"). Named by a member function of the receiver's class; the
// receiver answers it when it is of that class. Sent from the main run loop,
// not waiting, and only while the receiver lives.
//
//     picker->qv_telAreaDelegate = self;
//     picker->qv_didSelect = &QV_LoginViewController::didSelectTelArea;
class QV_TelAreaSelector {
public:
    QV_TelAreaSelector() = default;
    template <class Target>
        requires std::derived_from<Target, ZPSelectorTarget>
    QV_TelAreaSelector(void (Target::*method)(const std::string&))
        : answers_([](ZPSelectorTarget& target) { return dynamic_cast<Target*>(&target) != nullptr; }),
          call_([method](ZPSelectorTarget& target, const std::string& code) {
              if (auto* receiver = dynamic_cast<Target*>(&target)) (receiver->*method)(code);
          }) {}

    // Whether a method was named.
    explicit operator bool() const { return static_cast<bool>(call_); }
    // Whether the receiver answers it (false for no receiver).
    bool isAnsweredBy(const std::shared_ptr<ZPSelectorTarget>& receiver) const {
        return receiver && answers_ && answers_(*receiver);
    }
    // Queues the call on the main run loop; the receiver is held weakly
    // until it runs. Nothing is queued when it does not answer.
    void performOnMainThread(const std::shared_ptr<ZPSelectorTarget>& receiver, std::string code) const;

private:
    std::function<bool(ZPSelectorTarget&)> answers_;
    std::function<void(ZPSelectorTarget&, const std::string&)> call_;
};

// One row of the country picker: the country's name on the left and its
// calling code ("+86") on the right, over a separator line.
class QV_ZPTelArea_QVCell : public platform::TableViewCell {
public:
    static constexpr double kRowHeight = 60;
    // The code label's text until the row is filled.
    static constexpr const char* kCodePlaceholder = "+1896";

    QV_ZPTelArea_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<QV_ZPTelArea_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                              const std::string& reuseIdentifier);
    ~QV_ZPTelArea_QVCell() override;
    std::string className() const override { return "QV_ZPTelArea_QVCell"; }

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> codeLabel;
    std::shared_ptr<platform::View> bottomLine;

    // The name in the language ("country" for "zh", "big5" for "big5",
    // "enName" otherwise) and "+" with the row's "prefix".
    void doRefreshWith(const nlohmann::json& row, const std::string& language);
};

// The country and calling-code picker. Countries of the constants
// database's phone table, grouped under index letters (the first letter of
// the pinyin of the Chinese name in "zh", of the English name otherwise),
// with the section "默认" first holding the country of the saved calling
// code ("myUserAreacode", "86" when there is none). The grouping runs on the
// worker pool and fills the list when it is done. The search field shows
// one section of the countries whose Chinese, English or Traditional
// Chinese name contains the typed text (taken literally); emptying it shows
// the groups again. The letter bar on the right scrolls to a section ("#",
// the default section's item, to the very top).
//
// A tap on a country sends its code (digits) to qv_telAreaDelegate with
// qv_didSelect and closes the picker; a receiver that has gone, or does not
// answer, gets nothing. The opener sets both before pushing it. Main thread
// only (but for the grouping).
class QV_CountryCodeViewController : public TGBaseViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public LetterIndexNavigationViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kDefaultSectionKey = "默认";
    static constexpr const char* kDefaultSectionTitleKey = "ZP_CountryDefaultSection";
    static constexpr const char* kTitleKey = "ZP_SelectCountryOrArea";
    static constexpr const char* kSearchPlaceholderKey = "ZP_EnterCountry";
    static constexpr const char* kSearchIconImage = "icon_search";
    static constexpr const char* kAreaCodeDefaultsKey = "myUserAreacode";
    static constexpr const char* kDefaultAreaCode = "86";
    static constexpr double kRowHeight = 60;
    static constexpr double kSectionHeaderHeight = 30;
    static constexpr double kSearchBarHeight = 44;
    static constexpr int kSectionTitleTag = 100;
    static constexpr double kIndexBarWidth = 20;
    static constexpr double kIndexBarTop = 144;

    // Header bar 88 or 64 points by the status bar, no footer, the back
    // button, the title, and telAreaArray as a copy of the constants rows.
    QV_CountryCodeViewController();
    ~QV_CountryCodeViewController() override;

    // ---- set by the opener before the push
    std::weak_ptr<ZPSelectorTarget> qv_telAreaDelegate;
    QV_TelAreaSelector qv_didSelect;

    // ---- state
    // The rows shown: at creation every country; while searching, the
    // search result.
    nlohmann::json telAreaArray = nlohmann::json::array();
    // The interface language, read when the view loads.
    std::string language;
    // Section key -> its rows, and the keys in display order ("默认"
    // first); empty until the grouping has finished.
    std::map<std::string, nlohmann::json> allCountiesDic;
    std::vector<std::string> indexArray;
    // Set while the search field holds text.
    bool startSearch = false;

    // ---- views (built when the view loads)
    std::shared_ptr<platform::TableView> countyTable;
    std::shared_ptr<platform::TextField> seekTextField;
    // The letter bar at the right edge, made on first use.
    const std::shared_ptr<::LetterIndexNavigationView>& letterIndexView();
    void setLetterIndexView(std::shared_ptr<::LetterIndexNavigationView> view) { letterIndexView_ = std::move(view); }

    // Whether the grouping has delivered (for tests and for the first
    // fill).
    bool isGrouped() const { return grouped_; }

    // ---- grouping (pure, any thread)
    // The section key of a row in the language.
    static std::string sectionKeyOf(const nlohmann::json& row, const std::string& language);
    // The first character of the name's transliteration, upper-cased.
    static std::string firstCharactor(const std::string& name);
    struct Grouping {
        std::map<std::string, nlohmann::json> sections;
        std::vector<std::string> keys;
    };
    // Groups `rows` in the language, with "默认" holding the first row whose
    // prefix is `savedAreaCode`.
    static Grouping handleDataSource(const nlohmann::json& rows, const std::string& language,
                                     const std::string& savedAreaCode);
    // The saved calling code, "86" for none or an empty value.
    static std::string savedAreaCode();

    // ---- events
    void viewDidLoad() override;
    // The search field changed.
    void textFieldDidChange(platform::TextField& field);

    // ---- table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    // Sends the row's code and closes the picker.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

    // ---- letter bar
    void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) override;
    void tableViewIndexTouchesBegan(::LetterIndexNavigationView&) override {}
    void tableViewIndexTouchesEnd(::LetterIndexNavigationView&) override {}

private:
    // The row shown at the index path, or nullptr.
    const nlohmann::json* rowAt(const platform::IndexPath& indexPath) const;
    void customView();
    void loadSearchView();
    // Starts the grouping on the worker pool.
    void startGrouping();

    std::shared_ptr<::LetterIndexNavigationView> letterIndexView_;
    // The rows as copied at creation: what the grouping reads.
    nlohmann::json allRows_ = nlohmann::json::array();
    bool grouped_ = false;
};
