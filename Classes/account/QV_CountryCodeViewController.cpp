/*
 * Lets the user pick a country and hands its calling code back to the screen that opened the
 * picker. The country rows are copied at construction, grouped by letter on the worker pool once
 * the view loads, and kept as a section map plus an ordered key list that the table and the letter
 * bar both index. Typing in the search field swaps in a flat result list, and startSearch decides
 * which of the two sources the table methods read. A tap queues the code on the main run loop and
 * then closes the picker.
 */
#include "QV_CountryCodeViewController.h"

#include "BMChineseSort.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "WorkerPool.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

using platform::Rect;

namespace {

const platform::Color kCountryCodeSectionTitleColor = ZPHouseStyle::kCaptionGrey;
// Colour components are fractions of 1, so 235 becomes about 0.92; the 255.0 keeps the division
// out of integer arithmetic, which would give 0.
const platform::Color kCountryCodeSearchBorderColor = platform::Color::rgba(235 / 255.0, 236 / 255.0, 239 / 255.0);
const platform::Color kCountryCodeSearchBackground = platform::Color::rgba(250 / 255.0, 251 / 255.0, 252 / 255.0);

// The first character of `text`, upper-cased; empty for no text.
std::string countryCodeUpperFirst(const std::string& text) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    if (u.isEmpty()) return {};
    // char32At reads a whole code point, so a character outside the basic plane is not cut in
    // half. u_toupper maps one code point to one, so the result is a single character: "china"
    // gives "C".
    const icu::UnicodeString first(static_cast<UChar32>(u_toupper(u.char32At(0))));
    std::string out;
    first.toUTF8String(out);
    return out;
}

std::string countryCodeNameOf(const nlohmann::json& row, const char* key) {
    return ZPStringOrEmpty(ZPValueIn(row, key));
}

} // namespace

// ---- the receiver's method ----------------------------------------------------------------

void QV_TelAreaSelector::performOnMainThread(const std::shared_ptr<ZPSelectorTarget>& receiver,
                                             std::string code) const {
    // The check also covers a selector that was never assigned: answers_ and call_ are set
    // together, so passing it means call_ can be invoked.
    if (!isAnsweredBy(receiver)) return;
    std::weak_ptr<ZPSelectorTarget> weak = receiver;
    // The closure owns copies of call_ and the code, because the picker that holds this selector
    // may be destroyed before the main loop runs it. The receiver is locked only at that moment,
    // so one that has gone by then is skipped.
    platform::RunLoop::main().post([call = call_, weak, code = std::move(code)] {
        if (auto target = weak.lock()) call(*target, code);
    });
}

// ---- the row ------------------------------------------------------------------------------

QV_ZPTelArea_QVCell::QV_ZPTelArea_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    const double width = platform::Screen::width();
    const auto& content = contentView();
    // On a 375-point screen the name spans 15 to 295 and the code label 310 to 360, leaving a
    // 15-point gap between them and a 15-point margin at the right.
    nameLabel = std::make_shared<platform::Label>(Rect(15, 0, width - 95, kRowHeight));
    nameLabel->setFont(platform::Font::systemFont(15));
    content->addSubview(nameLabel);
    codeLabel = std::make_shared<platform::Label>(Rect(width - 65, 0, 50, kRowHeight));
    codeLabel->setFont(platform::Font::systemFont(14));
    codeLabel->setTextAlignment(platform::TextAlignment::Right);
    codeLabel->setText(kCodePlaceholder);
    content->addSubview(codeLabel);
    // The line starts at 59.5 and is 0.5 high, so it ends exactly at kRowHeight (60). A change of
    // row height has to move it too.
    bottomLine = ZPMyTools::bottomLineWithFrame(Rect(15, 59.5, width - 30, 0.5));
    content->addSubview(bottomLine);
}

std::shared_ptr<QV_ZPTelArea_QVCell> QV_ZPTelArea_QVCell::initWithStyle(platform::TableViewCellStyle style,
                                                                       const std::string& reuseIdentifier) {
    return std::make_shared<QV_ZPTelArea_QVCell>(style, reuseIdentifier);
}

QV_ZPTelArea_QVCell::~QV_ZPTelArea_QVCell() = default;

// Both labels are overwritten on each call, so a reused cell keeps no text from its previous row.
// The language should be the one the rows were grouped with, or names will not match their section
// letters.
void QV_ZPTelArea_QVCell::doRefreshWith(const nlohmann::json& row, const std::string& language) {
    const char* nameKey = language == "zh" ? "country" : language == "big5" ? "big5" : "enName";
    nameLabel->setText(countryCodeNameOf(row, nameKey));
    codeLabel->setText("+" + ZPTextOrEmpty(ZPEntry(row, "prefix")));
}

// ---- the picker ---------------------------------------------------------------------------

QV_CountryCodeViewController::QV_CountryCodeViewController() : TGBaseViewController(kScreenDefaults) {
    // The list takes the whole space under the header.
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized(kTitleKey));
    // The order matters: the constants' answer is forced to an array before allRows_ copies it.
    // Searches later replace telAreaArray, while allRows_ keeps the full set for the grouping.
    telAreaArray = QV_ZPConstant::sharedConstant().telArea();
    if (!telAreaArray.is_array()) telAreaArray = nlohmann::json::array();
    allRows_ = telAreaArray;
}

QV_CountryCodeViewController::~QV_CountryCodeViewController() = default;

// Transliteration comes before the first character is taken, so a Chinese name files under a Latin
// letter: one that becomes "zhong guo" gets "Z".
std::string QV_CountryCodeViewController::firstCharactor(const std::string& name) {
    return countryCodeUpperFirst(BMChineseSort::transformChinese(name));
}

// Only "zh" groups by the Chinese name. With "big5" the cells show the Traditional Chinese name
// but the sections still follow the English one. An empty English name gives the empty key, which
// sorts ahead of the letters.
std::string QV_CountryCodeViewController::sectionKeyOf(const nlohmann::json& row, const std::string& language) {
    if (language == "zh") return firstCharactor(countryCodeNameOf(row, "country"));
    return countryCodeUpperFirst(countryCodeNameOf(row, "enName"));
}

// The grouping job calls this, so the defaults are read on a worker thread and not on the main
// one.
std::string QV_CountryCodeViewController::savedAreaCode() {
    const auto saved = platform::UserDefaults::standard().string(kAreaCodeDefaultsKey);
    return ZPIsMissing(saved) ? std::string(kDefaultAreaCode) : *saved;
}

// Example in "en" with saved code "1" and the rows China 86, Canada 1, United States 1: the
// sections are C with China and Canada, U with United States, and "默认" with Canada; the keys are
// "默认", C, U. Rows keep their input order inside a section. It touches no member state, which lets
// it run on a worker.
QV_CountryCodeViewController::Grouping QV_CountryCodeViewController::handleDataSource(
    const nlohmann::json& rows, const std::string& language, const std::string& savedCode) {
    Grouping grouping;
    if (!rows.is_array()) {
        // The default key is listed even without a section behind it, so the table shows a header
        // with no rows; numberOfRows and rowAt both accept a key that the map lacks.
        grouping.keys.push_back(kDefaultSectionKey);
        return grouping;
    }
    for (const auto& row : rows) {
        auto& section = grouping.sections[sectionKeyOf(row, language)];
        // Looking up a new key creates a null value; it becomes an array here, which is what rowAt
        // tests for before indexing.
        if (!section.is_array()) section = nlohmann::json::array();
        section.push_back(row);
    }
    // The letters, in plain string order (the map's), before the default
    // section joins.
    std::vector<std::string> letters;
    // Letters are collected before "默认" enters the map, otherwise that key would appear among them
    // and be listed twice. It cannot clash with a letter key, since those hold at most one
    // character and it has two.
    for (const auto& [key, section] : grouping.sections) letters.push_back(key);

    const std::int64_t wanted = ZPIntegerOfText(savedCode);
    for (const auto& row : rows) {
        // Prefixes are compared as integers, so a prefix stored as text or as a number can match
        // alike.
        if (ZPInteger(ZPValueIn(row, "prefix")) == wanted) {
            // The row is copied, not moved, so the country also stays under its own letter. The
            // loop stops at the first match, so among countries sharing a code the earliest row
            // wins. With no match the section is simply absent.
            grouping.sections[kDefaultSectionKey] = nlohmann::json::array({row});
            break;
        }
    }
    grouping.keys.push_back(kDefaultSectionKey);
    grouping.keys.insert(grouping.keys.end(), letters.begin(), letters.end());
    return grouping;
}

// Built once and then cached. It needs shared_from_this for the delegate, so it must not be called
// from the constructor, before a shared_ptr owns the picker.
const std::shared_ptr<::LetterIndexNavigationView>& QV_CountryCodeViewController::letterIndexView() {
    if (letterIndexView_) return letterIndexView_;
    const double height = platform::Screen::height();
    const double right = isViewLoaded() ? view()->frame().maxX() : platform::Screen::width();
    // The bar leaves kIndexBarTop free above and below: on a screen 812 high it runs from 144 for
    // 524 points and ends at 668.
    letterIndexView_ = ::LetterIndexNavigationView::initWithFrame(
        Rect(right - kIndexBarWidth, kIndexBarTop, kIndexBarWidth, height - 2 * kIndexBarTop));
    letterIndexView_->setIsNeedSearchIcon(false);
    letterIndexView_->delegate =
        std::static_pointer_cast<QV_CountryCodeViewController>(shared_from_this());
    return letterIndexView_;
}

// The order of calls matters. The language is read first because the grouping and the cells use
// it, customView must create the table before loadSearchView attaches the header to it, and the
// letter bar is added after the table so that it lies on top.
void QV_CountryCodeViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    language = QV_ZPConstant::sharedConstant().sysLanguage();
    createHeadAndFoot();
    customView();
    loadSearchView();
    view()->addSubview(letterIndexView());
    startGrouping();
}

void QV_CountryCodeViewController::customView() {
    const UIFactory& style = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    // The table starts under the header bar and takes the remaining height: with a header of 88 on
    // a screen of 812 it is 724 high.
    countyTable = std::make_shared<platform::TableView>(Rect(0, qv_heightHeader, width, height - qv_heightHeader),
                                                        platform::TableViewStyle::Plain);
    countyTable->setBackgroundColor(style.globalBgColor);
    auto self = std::static_pointer_cast<QV_CountryCodeViewController>(shared_from_this());
    countyTable->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    countyTable->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    countyTable->setTableFooterView(std::make_shared<platform::View>());
    // The factory uses the same identifier that cellForRow dequeues with; the two must stay in
    // step.
    countyTable->registerCellClass(kCellIdentifier, [] {
        return QV_ZPTelArea_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
    view()->addSubview(countyTable);
}

void QV_CountryCodeViewController::loadSearchView() {
    const UIFactory& style = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    const double inset = style.globelEdgeInset;

    // The extra point holds the separator line under the 44-point bar, so the whole header is 45
    // high.
    auto header = std::make_shared<platform::View>(Rect(0, 0, width, kSearchBarHeight + 1));
    auto bar = std::make_shared<platform::View>(Rect(0, 0, width, kSearchBarHeight));
    bar->setBackgroundColor(platform::Color::whiteColor());
    header->addSubview(bar);
    auto line = std::make_shared<platform::View>(Rect(0, kSearchBarHeight, width, 1));
    line->setBackgroundColor(style.globalBgColor);
    header->addSubview(line);

    // A field 30 high placed at 7 leaves 7 below it in the 44-point bar, and the corner radius of
    // 15, half its height, gives it round ends.
    seekTextField = std::make_shared<platform::TextField>(Rect(inset, 7, width - 2 * inset, 30));
    seekTextField->setPlaceholder(localized(kSearchPlaceholderKey));
    seekTextField->setFont(platform::Font::named("PingFangSC-Regular", 13));
    seekTextField->setBorderColor(kCountryCodeSearchBorderColor);
    seekTextField->setBorderWidth(1);
    seekTextField->setBackgroundColor(kCountryCodeSearchBackground);
    seekTextField->setCornerRadius(15);
    seekTextField->setClipsToBounds(true);
    seekTextField->setContentVerticalAlignment(platform::ControlContentVerticalAlignment::Center);
    seekTextField->setReturnKeyType(platform::ReturnKeyType::Google);
    auto icon = std::make_shared<platform::Button>(Rect(0, 0, 40, kSearchBarHeight));
    icon->setImage(QV_SkinManage::imageNamed(kSearchIconImage));
    seekTextField->setLeftView(icon);
    seekTextField->setLeftViewMode(platform::TextFieldViewMode::Always);
    // The picker owns the field and the field keeps this handler, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    seekTextField->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control& control) {
        auto screen = weak.lock();
        auto* field = dynamic_cast<platform::TextField*>(&control);
        if (screen && field) static_cast<QV_CountryCodeViewController&>(*screen).textFieldDidChange(*field);
    });
    bar->addSubview(seekTextField);
    countyTable->setTableHeaderView(header);
}

// Only a weak reference goes with the job, so the picker can close while it runs and the result is
// then dropped. If a search is active when the result arrives, the groups are stored but the table
// keeps showing the search until the field is emptied.
void QV_CountryCodeViewController::startGrouping() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The worker reads its own copy of the rows, so searches typed meanwhile
    // change nothing it enumerates.
    platform::WorkerPool::shared().submit<Grouping>(
        [rows = allRows_, lang = language] { return handleDataSource(rows, lang, savedAreaCode()); },
        [weak](Grouping grouping) {
            auto screen = std::static_pointer_cast<QV_CountryCodeViewController>(weak.lock());
            if (!screen) return;
            screen->allCountiesDic = std::move(grouping.sections);
            screen->indexArray = std::move(grouping.keys);
            screen->grouped_ = true;
            // The bar gets the same keys in the same order as the table's sections, which is why
            // LetterIndexNavigationView can treat the bar's index as a section number.
            screen->letterIndexView()->setKeys(screen->indexArray);
            if (screen->countyTable) screen->countyTable->reloadData();
        });
}

// Each edit discards the previous result and queries again. Emptying the field needs no query: the
// groups in allCountiesDic were never touched, so clearing startSearch brings them back.
void QV_CountryCodeViewController::textFieldDidChange(platform::TextField& field) {
    telAreaArray = nlohmann::json::array();
    const std::string& text = field.text();
    if (!text.empty()) {
        // The text goes to the database as a bound value, taken literally.
        telAreaArray = QV_ZPConstant::sharedConstant().getSearchTelAreaWithName(text);
        // The table methods take size() and index into this value directly, so anything but an
        // array is replaced by an empty one.
        if (!telAreaArray.is_array()) telAreaArray = nlohmann::json::array();
        startSearch = true;
    } else {
        startSearch = false;
    }
    if (countyTable) countyTable->reloadData();
}

// ---- the list -----------------------------------------------------------------------------

const nlohmann::json* QV_CountryCodeViewController::rowAt(const platform::IndexPath& indexPath) const {
    if (indexPath.row < 0) return nullptr;
    const auto at = static_cast<size_t>(indexPath.row);
    if (startSearch) return at < telAreaArray.size() ? &telAreaArray[at] : nullptr;
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= indexArray.size()) return nullptr;
    auto found = allCountiesDic.find(indexArray[static_cast<size_t>(indexPath.section)]);
    if (found == allCountiesDic.end() || !found->second.is_array() || at >= found->second.size()) return nullptr;
    return &found->second[at];
}

int QV_CountryCodeViewController::numberOfSections(platform::TableView&) {
    // Before the grouping delivers, indexArray is empty and the table has no sections.
    return startSearch ? 1 : static_cast<int>(indexArray.size());
}

int QV_CountryCodeViewController::numberOfRows(platform::TableView&, int section) {
    if (startSearch) return static_cast<int>(telAreaArray.size());
    if (section < 0 || static_cast<size_t>(section) >= indexArray.size()) return 0;
    auto found = allCountiesDic.find(indexArray[static_cast<size_t>(section)]);
    // A key without a section counts as zero rows, which happens to "默认" when no country has the
    // saved code.
    return found == allCountiesDic.end() ? 0 : static_cast<int>(found->second.size());
}

std::shared_ptr<platform::TableViewCell> QV_CountryCodeViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPTelArea_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) cell = QV_ZPTelArea_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::Gray);
    cell->setSeparatorInset(platform::EdgeInsets{});
    // When there is no row for the path, the cell is returned with whatever text it already had.
    if (const auto* row = rowAt(indexPath)) cell->doRefreshWith(*row, language);
    return cell;
}

double QV_CountryCodeViewController::heightForHeader(platform::TableView&, int) {
    // Zero height hides the header of the single search section.
    return startSearch ? 0 : kSectionHeaderHeight;
}

std::shared_ptr<platform::View> QV_CountryCodeViewController::viewForHeader(platform::TableView& table,
                                                                           int section) {
    const UIFactory& style = UIFactory::sharedUIFactory();
    const double height = heightForHeader(table, section);
    const double width = table.bounds().width();
    auto header = std::make_shared<platform::View>(Rect(0, 0, width, height));
    header->setBackgroundColor(style.globalBgColor);
    auto label = std::make_shared<platform::Label>(
        Rect(style.globelEdgeInset, 5, std::max(0.0, width - 10), std::max(0.0, height - 10)));
    label->setFont(platform::Font::named("PingFangSC-Medium", 16));
    label->setTextColor(kCountryCodeSectionTitleColor);
    label->setTag(kSectionTitleTag);
    if (!startSearch && section >= 0 && static_cast<size_t>(section) < indexArray.size()) {
        // The saved area code's section is keyed "默认"; its header reads in
        // the interface's language.
        const std::string& key = indexArray[static_cast<size_t>(section)];
        label->setText(key == kDefaultSectionKey ? localized(kDefaultSectionTitleKey) : key);
    }
    header->addSubview(label);
    return header;
}

// The code is looked up and queued before actionQuit, while the rows and the selector still exist.
// The picker closes in every case, even when no receiver answers or no row is found.
void QV_CountryCodeViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    auto receiver = qv_telAreaDelegate.lock();
    if (qv_didSelect.isAnsweredBy(receiver)) {
        if (const auto* row = rowAt(indexPath))
            qv_didSelect.performOnMainThread(receiver, ZPTextOrEmpty(ZPEntry(*row, "prefix")));
    }
    actionQuit();
}

// ---- the letter bar -----------------------------------------------------------------------

void QV_CountryCodeViewController::LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) {
    if (!countyTable) return;
    // Index 0 is handled before the row checks, so it works even if the default section is empty.
    // Scrolling to the top corner also brings back the search field, which lies above the first
    // section as the table's header.
    if (index == 0) {
        countyTable->scrollRectToVisible(Rect(0, 0, 1, 1), false);
        return;
    }
    // The range is tested on the 64-bit value, so the cast to int below cannot lose anything.
    // While a search shows one section, indexes from 1 up stop here.
    if (index < 0 || index >= countyTable->numberOfSections()) return;
    const int section = static_cast<int>(index);
    // An empty section has no row 0 to scroll to.
    if (countyTable->numberOfRows(section) == 0) return;
    countyTable->scrollToRow(platform::IndexPath(section, 0), platform::TableViewScrollPosition::Top, false);
}
