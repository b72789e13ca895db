/*
 * Lets the user pick a country from a list grouped by first Latin letter, by scrolling, by the
 * letter strip at the right or by typing in the search field. init() pairs the names and ids of
 * the region table and sectionsOf sorts and groups them. Typing fills found and sets searching,
 * and the table methods then answer from found instead of sections. A tap is delivered at once or,
 * with showProvince, opens the province picker, whose result comes back through doSelect.
 */
#include "QV_selectCountry_QVVC.h"

#include "BMChineseSort.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_selectProvince_QVVC.h"
#include "Screen.h"
#include "TableView.h"
#include "TextField.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// The ICU locale of a language column.
const char* selectCountryLocaleOf(const std::string& language) {
    if (language == "zh") return "zh";
    if (language == "big5") return "zh_Hant";
    if (language == "malay") return "ms";
    if (language == "th") return "th";
    // Any other column name is sorted by English rules.
    return "en";
}

// Works byte by byte, so in the C locale only A to Z change and the bytes of other UTF-8
// characters stay as they are. The cast to unsigned char is needed because std::tolower is
// undefined for negative values other than EOF.
std::string selectCountryLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name in Latin letters without marks ("Åland" -> "Aland", "中国" ->
// "zhong guo").
std::string selectCountryLatin(const std::string& name) { return BMChineseSort::transformChinese(name); }

// Gives the section key of a name: "Åland" goes under "A", "中国" under "Z". A name whose Latin form
// is empty or does not begin with a letter goes to kOtherSection.
std::string selectCountryInitial(const std::string& name) {
    const std::string latin = selectCountryLatin(name);
    if (latin.empty()) return QV_selectCountry_QVVC::kOtherSection;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(latin.front())));
    return c >= 'A' && c <= 'Z' ? std::string(1, c) : std::string(QV_selectCountry_QVVC::kOtherSection);
}

} // namespace

QV_selectCountry_QVVC::QV_selectCountry_QVVC() = default;
QV_selectCountry_QVVC::~QV_selectCountry_QVVC() = default;

// Sorts the whole list first and groups it afterwards. Countries are appended to their group in
// sorted order, so no group needs a sort of its own.
QV_selectCountry_QVVC::Sections QV_selectCountry_QVVC::sectionsOf(std::vector<Country> countries,
                                                                  const std::string& language) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(selectCountryLocaleOf(language)), status));
    // Without a collator the comparison below falls back to plain byte order, so the list is still
    // built.
    if (U_FAILURE(status)) collator.reset();
    std::stable_sort(countries.begin(), countries.end(), [&](const Country& a, const Country& b) {
        if (!collator) return a.name < b.name;
        UErrorCode s = U_ZERO_ERROR;
        return collator->compareUTF8(icu::StringPiece(a.name.data(), static_cast<int32_t>(a.name.size())),
                                     icu::StringPiece(b.name.data(), static_cast<int32_t>(b.name.size())),
                                     s) == UCOL_LESS;
    });
    std::map<std::string, std::vector<Country>> byInitial;
    // The key is computed from the name before push_back moves the country away.
    for (auto& c : countries) byInitial[selectCountryInitial(c.name)].push_back(std::move(c));
    Sections out;
    std::vector<Country> other;
    // The map yields the letters in ascending order. The other section is held back and appended
    // last, wherever its key would sort.
    for (auto& [initial, list] : byInitial) {
        if (initial == kOtherSection) other = std::move(list);
        else out.emplace_back(initial, std::move(list));
    }
    if (!other.empty()) out.emplace_back(kOtherSection, std::move(other));
    return out;
}

// A country matches when the text occurs in its name, in its Latin form or in the Latin form
// without spaces. "中国" is thus found by "中", "zhong guo" and "zhongguo". Empty text matches
// nothing, and the matches keep the order of the sections.
std::vector<QV_selectCountry_QVVC::Country> QV_selectCountry_QVVC::matching(const Sections& sections,
                                                                             const std::string& text) {
    std::vector<Country> out;
    const std::string wanted = selectCountryLower(text);
    if (wanted.empty()) return out;
    for (const auto& [initial, list] : sections)
        for (const auto& c : list) {
            std::string latin = selectCountryLower(selectCountryLatin(c.name));
            std::string joined = latin;
            joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
            if (selectCountryLower(c.name).find(wanted) != std::string::npos ||
                latin.find(wanted) != std::string::npos || joined.find(wanted) != std::string::npos)
                out.push_back(c);
        }
    return out;
}

void QV_selectCountry_QVVC::init() {
    selected = provinceId = cityId = areaId = 0;
    auto& constants = QV_ZPConstant::sharedConstant();
    const auto& names = constants.country_name();
    const auto& ids = constants.country_value();
    std::vector<Country> countries;
    // Names and ids are paired by position, and the loop stops at the end of the shorter list.
    for (std::size_t i = 0; i < names.size() && i < ids.size(); ++i) countries.push_back({names[i], regionId(ids[i])});
    sections = sectionsOf(std::move(countries), constants.getCurCountryFieldName());
    buildList(localized("Quvo_selectCountry_QuvoVC_SelCountry"));

    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kSearchBarHeight));
    header->setBackgroundColor(platform::Color::whiteColor());
    // The right edge lies at width - 15 - kIndexBarWidth, so the field stays out of the letter
    // strip's column.
    searchField = std::make_shared<platform::TextField>(platform::Rect(15, 7, width - 30 - kIndexBarWidth, 30));
    searchField->setPlaceholder(localized(kSearchPlaceholderKey));
    searchField->setFont(platform::Font::systemFont(14));
    searchField->setBorderColor(platform::Color::white(0.9));
    searchField->setBorderWidth(1);
    searchField->setCornerRadius(15);
    searchField->setClipsToBounds(true);
    auto icon = std::make_shared<platform::Button>(platform::Rect(0, 0, 36, 30));
    icon->setImage(QV_SkinManage::imageNamed("icon_search"));
    searchField->setLeftView(icon);
    searchField->setLeftViewMode(platform::TextFieldViewMode::Always);
    // The screen owns the field, so a handler holding the screen strongly would keep both alive
    // for good.
    std::weak_ptr<QV_ZPRegionPicker> weak = self();
    searchField->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control& control) {
        auto screen = std::dynamic_pointer_cast<QV_selectCountry_QVVC>(weak.lock());
        auto* field = dynamic_cast<platform::TextField*>(&control);
        if (screen && field) screen->searchChanged(field->text());
    });
    header->addSubview(searchField);
    tableView->setTableHeaderView(header);

    const platform::Rect list = tableView->frame();
    // The strip begins below the search bar, and its height is kept from going negative when the
    // table is shorter than the bar.
    letterIndex = ::LetterIndexNavigationView::initWithFrame(
        platform::Rect(list.maxX() - kIndexBarWidth, list.y() + kSearchBarHeight, kIndexBarWidth,
                       std::max(0.0, list.height() - kSearchBarHeight)));
    letterIndex->setIsNeedSearchIcon(false);
    letterIndex->delegate = std::dynamic_pointer_cast<LetterIndexNavigationViewDelegate>(self());
    // The keys go in section order, so the index the strip reports can be used directly as a
    // section number.
    std::vector<std::string> keys;
    for (const auto& [initial, list] : sections) keys.push_back(initial);
    letterIndex->setKeys(keys);
    view()->addSubview(letterIndex);
}

// The mode and the matches must be in place before the reload, which reads them. The refresh count
// is raised because section 0, row 0 exists in both modes, and under the old identifier regionRow
// would return the cell with the previous country's name.
void QV_selectCountry_QVVC::searchChanged(const std::string& text) {
    searching = !text.empty();
    found = matching(sections, text);
    if (letterIndex) letterIndex->setHidden(searching);
    setEmptyTextSearching(searching);
    ++_refreshCount;
    tableView->reloadData();
}

// Finds the country behind a row for both drawing and taps, so the two agree. While searching, the
// section is ignored. The pointer leads into found or sections and is valid only until that list
// changes; a position outside the list gives nullptr.
const QV_selectCountry_QVVC::Country* QV_selectCountry_QVVC::countryAt(const platform::IndexPath& indexPath) const {
    if (indexPath.row < 0) return nullptr;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (searching) return row < found.size() ? &found[row] : nullptr;
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sections.size()) return nullptr;
    const auto& list = sections[static_cast<std::size_t>(indexPath.section)].second;
    return row < list.size() ? &list[row] : nullptr;
}

int QV_selectCountry_QVVC::numberOfSections(platform::TableView&) {
    // A search shows one section even when nothing matches; it then has no rows.
    return searching ? 1 : static_cast<int>(sections.size());
}

int QV_selectCountry_QVVC::numberOfRows(platform::TableView&, int section) {
    if (searching) return static_cast<int>(found.size());
    if (section < 0 || static_cast<std::size_t>(section) >= sections.size()) return 0;
    return static_cast<int>(sections[static_cast<std::size_t>(section)].second.size());
}

double QV_selectCountry_QVVC::heightForHeader(platform::TableView&, int) {
    return searching ? 0 : kSectionHeaderHeight;
}

std::shared_ptr<platform::View> QV_selectCountry_QVVC::viewForHeader(platform::TableView&, int section) {
    if (searching || section < 0 || static_cast<std::size_t>(section) >= sections.size()) return nullptr;
    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kSectionHeaderHeight));
    header->setBackgroundColor(platform::Color::white(0.95));
    auto label = std::make_shared<platform::Label>(platform::Rect(20, 0, kLabelWidth, kSectionHeaderHeight));
    label->setFont(platform::Font::systemFont(14));
    label->setTextColor(platform::Color::grayColor());
    label->setText(sections[static_cast<std::size_t>(section)].first);
    header->addSubview(label);
    tableView->QV_addToPool(header);
    return header;
}

std::shared_ptr<platform::TableViewCell> QV_selectCountry_QVVC::cellForRow(platform::TableView& table,
                                                                         const platform::IndexPath& indexPath) {
    const Country* country = countryAt(indexPath);
    // numberOfRows follows the current mode, so the last match of a search also goes without a
    // separator.
    const bool last = indexPath.row + 1 == numberOfRows(table, indexPath.section);
    return regionRow(table, indexPath, country ? country->name : std::string(), kFontSize, true, last);
}

void QV_selectCountry_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    const Country* country = countryAt(indexPath);
    // A row without a country leaves the previous result untouched.
    if (!country) return;
    QV_ZPRegionPicker::didSelectRow(table, indexPath);
    selValue = country->name;
    selected = country->id;
    if (showProvince) {
        // Country, province, city and district are chosen in one chain. The settings come before
        // init(), and this screen stays below to receive the result.
        auto province = std::make_shared<QV_selectProvince_QVVC>();
        province->parentName = selValue;
        province->parentId = selected;
        province->showCity = true;
        province->showArea = true;
        province->didSelect = &QV_selectCountry_QVVC::doSelect;
        province->init();
        openLower(province);
        return;
    }
    deliver();
    actionQuit();
}

// While searching, the table has a single section, so a letter's index would not fit it. Row 0 is
// there to scroll to because sectionsOf creates a section only for a key with at least one
// country.
void QV_selectCountry_QVVC::LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) {
    if (searching || index < 0 || static_cast<std::size_t>(index) >= sections.size()) return;
    tableView->scrollToRow(platform::IndexPath(static_cast<int>(index), 0), platform::TableViewScrollPosition::Top,
                           false);
}

void QV_selectCountry_QVVC::doSelect(QV_selectProvince_QVVC& picker) {
    // selValue is still the country's name from the tap. Country "A" and a province result "B.C"
    // give "A.B.C"; when the picked id is the country's own, the picker's text is taken alone.
    selValue = picker.selected == picker.parentId ? picker.selValue : selValue + "." + picker.selValue;
    provinceId = picker.provinceId;
    cityId = picker.cityId;
    areaId = picker.areaId;
    selected = picker.selected;
    deliver();
    actionQuit();
}
