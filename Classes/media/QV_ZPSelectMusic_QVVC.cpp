/*
 * Shows the server's tracks for choosing, either in letter groups or as the flat results of a
 * keyword, with a preview player in each row. The text of the search field decides which list the
 * table callbacks read. Replies pass through didReceive into array or searchArray; the full list
 * is then grouped, mostly in a callback, and reaches the table through showGroups, with generation
 * numbers sorting out late results. Cells are kept per track in cells_, because each carries its
 * own player, and are dropped when a reply leaves their track in neither list.
 */
#include "QV_ZPSelectMusic_QVVC.h"

#include "Application.h"
#include "BMChineseSort.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectMusicModel.h"
#include "Screen.h"
#include "TextField.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPServer+User.h"
#include "ZPSelectMusicGroups.h"
#include "ZPTableView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>

QV_ZPSelectMusic_QVVC::QV_ZPSelectMusic_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

// Covers a screen that goes away without actionQuit while a preview is still playing.
QV_ZPSelectMusic_QVVC::~QV_ZPSelectMusic_QVVC() {
    for (auto& [key, cell] : cells_)
        if (cell && cell->qv_audioPlayer) cell->qv_audioPlayer->qv_stop();
}

void QV_ZPSelectMusic_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = 0; // both pull controls
    // Has to be set before view() is called at the end: viewDidLoad works out the top of the index
    // bar from it.
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized("ZP_ChooseMusic"));
    (void)view();
}

void QV_ZPSelectMusic_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    _page = 0;
    array.clear();
    searchArray.clear();
    tableView->setBackgroundColor(platform::Color::whiteColor());
    customSearchTextField();
    const double top = qv_heightHeader + kSearchHeaderHeight;
    // The bar hangs on the right edge below the header and the search field and takes the height
    // that is left; max() keeps that from going negative in a very low view.
    letterIndexView = ::LetterIndexNavigationView::initWithFrame(platform::Rect(
        view()->bounds().width() - kIndexBarWidth, top, kIndexBarWidth, std::max(0.0, view()->bounds().height() - top)));
    letterIndexView->setAutoresizingMask(platform::kFlexibleLeftMargin | platform::kFlexibleHeight);
    letterIndexView->setIsNeedSearchIcon(false);
    letterIndexView->delegate = std::static_pointer_cast<QV_ZPSelectMusic_QVVC>(shared_from_this());
    view()->addSubview(letterIndexView);
    QV_getServerData();
}

void QV_ZPSelectMusic_QVVC::customSearchTextField() {
    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kSearchHeaderHeight));
    header->setBackgroundColor(platform::Color::whiteColor());
    seekTextField = std::make_shared<platform::TextField>(platform::Rect(15, 10, width - 30, 30));
    seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
    seekTextField->setTextColor(platform::Color::blackColor());
    seekTextField->setFont(platform::Font::systemFont(14));
    seekTextField->setBackgroundColor(ZPHouseStyle::kCardLine);
    seekTextField->setBorderStyle(platform::TextBorderStyle::None);
    auto left = std::make_shared<platform::View>(platform::Rect(0, 0, 30, 30));
    auto glass = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kSearchIcon));
    // Without an image the icon's frame is taken as 14 by 14, which puts it (30 - 14) / 2 = 8 from
    // the left and the top of its 30 by 30 holder.
    const platform::Size g = glass->image() ? glass->image()->size() : platform::Size(14, 14);
    glass->setFrame(platform::Rect((30 - g.width) / 2, (30 - g.height) / 2, g.width, g.height));
    left->addSubview(glass);
    seekTextField->setLeftView(left);
    seekTextField->setLeftViewMode(platform::TextFieldViewMode::Always);
    // The field belongs to this screen and stores the handler, so a strong pointer here would keep
    // the screen alive for good.
    std::weak_ptr<QV_ZPSelectMusic_QVVC> weak = std::static_pointer_cast<QV_ZPSelectMusic_QVVC>(shared_from_this());
    seekTextField->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control& control) {
        if (auto self = weak.lock()) self->textFieldDidChange(static_cast<platform::TextField&>(control));
    });
    header->addSubview(seekTextField);
    // The field ends at 10 + 30 = 40; this hairline runs from 49.5 to 50.
    auto line = std::make_shared<platform::View>(platform::Rect(0, 49.5, width, 0.5));
    line->setBackgroundColor(platform::Color::fromRgb(0xDCDCDC));
    header->addSubview(line);
    tableView->setTableHeaderView(header);
}

// The mode is derived from the text and stored nowhere, so it changes with the keystroke, before
// the reply is in. False as long as the field has not been built.
bool QV_ZPSelectMusic_QVVC::isSearching() const { return seekTextField && !seekTextField->text().empty(); }

// ---- requests and replies -----------------------------------------------------------------------

void QV_ZPSelectMusic_QVVC::textFieldDidChange(platform::TextField& field) {
    // The old results go at once, because the reload at the end already shows the new mode and
    // would otherwise list hits of the previous keyword. When the field has been emptied, the
    // groups still held in letterResultArr are shown until page 0 of the full list arrives.
    searchArray.clear();
    const std::string text = field.text();
    if (!text.empty()) {
        searchPage = 0;
        requestPage(0, text);
    } else {
        _page = 0;
        requestPage(0, std::nullopt);
    }
    // The letters address sections of the grouped list, which a search does not show, so the bar
    // is emptied meanwhile.
    if (letterIndexView) letterIndexView->setKeys(text.empty() ? indexArray : std::vector<std::string>{});
    if (tableView) tableView->reloadData();
}

void QV_ZPSelectMusic_QVVC::QV_getServerData() {
    if (isSearching())
        requestPage(searchPage, seekTextField->text());
    else
        requestPage(_page, std::nullopt);
}

void QV_ZPSelectMusic_QVVC::QV_scrollToPageUp() {
    // A keyword has its own page counter. Back at 0, the next QV_getServerData asks for the first
    // page and didReceive replaces the results; during a load the counter is left alone.
    if (isSearching() && !QV_isLoading()) searchPage = 0;
    QV_ZPTableViewController::QV_scrollToPageUp();
}

void QV_ZPSelectMusic_QVVC::QV_scrollToPageDown() {
    if (!isSearching()) {
        QV_ZPTableViewController::QV_scrollToPageDown();
        return;
    }
    // The keyword's next page, appended to its results.
    if (QV_isLoading()) return;
    // Counted after the loading check, since a second pull during a load would skip a page. With
    // page 0 on screen this asks for page 1, which didReceive appends.
    ++searchPage;
    QV_getServerData();
}

void QV_ZPSelectMusic_QVVC::requestPage(int32_t page, const std::optional<std::string>& keyword) {
    _isLoading = true;
    // A failure must end the loading state just as a reply does, because QV_scrollToPageDown
    // ignores a keyword's pulls while it lasts.
    const auto stopped = [this]() {
        stopWaiting();
        QV_stopLoading();
        return 1;
    };
    // Page and keyword travel with the request, so that didReceive files the reply by what was
    // asked and not by what the field says by then.
    auto answer = reply()
                      .onOk([this, page, keyword](const nlohmann::json&, const nlohmann::json& tracks) {
                          didReceive(page, keyword, tracks);
                      })
                      .onFail(stopped)
                      .onError(stopped);
    ZPServer::sharedServer().users().QV_musicListPageIndex(page, keyword, answer);
}

// Page 0 replaces its list and a later page is appended. The footer pull stays as long as a page
// brings tracks; an empty page, or a reply that is no array, takes it away.
void QV_ZPSelectMusic_QVVC::didReceive(int32_t page, const std::optional<std::string>& keyword,
                                      const nlohmann::json& tracks) {
    stopWaiting();
    QV_stopLoading();
    std::vector<MusicRef> received;
    if (tracks.is_array())
        for (const auto& entry : tracks)
            if (auto music = QV_ZPSelectMusicModel::setModelWithDict(entry)) received.push_back(std::move(music));
    if (keyword) {
        // The person has typed on since: a newer request answers.
        if (!seekTextField || seekTextField->text() != *keyword) return;
        setQv_isShowFooterPull(!received.empty());
        if (page == 0) searchArray.clear();
        searchArray.insert(searchArray.end(), received.begin(), received.end());
        dropUnlistedCells();
        if (tableView) tableView->reloadData();
        return;
    }
    // A page of the full list that arrives during a search is still stored and grouped, but the
    // footer is left to the search results.
    if (!isSearching()) setQv_isShowFooterPull(!received.empty());
    if (page == 0) array.clear();
    array.insert(array.end(), received.begin(), received.end());
    dropUnlistedCells();
    // A further page joins the kept groups (far cheaper than sorting the
    // whole list again, bench/music_regroup.cpp); the first page, or one
    // that comes while a grouping is still out, groups everything.
    if (page > 0 && groupsKept_ && shownGeneration_ == groupingGeneration_) {
        groups_.merge(received);
        // Both numbers move together, so the next page may merge as well: 3 and 3 become 4 and 4.
        // groupArray raises only groupingGeneration_, which rules out merging until its callback
        // catches up.
        shownGeneration_ = ++groupingGeneration_;
        showGroups(groups_.titles(), groups_.sections());
        return;
    }
    groupArray();
}

// ---- grouping -----------------------------------------------------------------------------------

void QV_ZPSelectMusic_QVVC::groupArray() {
    // The setting is shared by every user of the sorter, so it is set before each run and not
    // relied on.
    BMChineseSortSetting::share().sortMode = 2;
    // From here until the callback, groups_ does not match array; a page arriving in between must
    // regroup everything.
    groupsKept_ = false;
    // A track without a nikeName has no group.
    auto elements = ZPSelectMusicGroups::elementsOf(array);
    // If page 0 takes number 4 and page 1 takes 5 before the first sort is back, the callback
    // holding 4 finds 5 and returns, so the older grouping cannot overwrite the newer one.
    const int64_t generation = ++groupingGeneration_;
    std::weak_ptr<QV_ZPSelectMusic_QVVC> weak = std::static_pointer_cast<QV_ZPSelectMusic_QVVC>(shared_from_this());
    BMChineseSort::sortAndGroup(
        std::move(elements), std::string("nikeName"),
        [weak, generation](bool success, std::optional<BMChineseSort::Elements> all,
                           std::optional<std::vector<std::string>> titles,
                           std::optional<std::vector<BMChineseSort::Elements>> sections) {
            auto self = weak.lock();
            if (!self || generation != self->groupingGeneration_) return;
            self->shownGeneration_ = generation;
            std::vector<std::vector<MusicRef>> groups;
            if (success && all && titles && sections) {
                // Keeps the sorted elements as the base into which didReceive merges further
                // pages.
                self->groups_.reset(*all);
                self->groupsKept_ = true;
                for (const auto& section : *sections) {
                    auto& group = groups.emplace_back();
                    for (const auto& element : section)
                        if (auto music = ZPSelectMusicGroups::trackOf(element)) group.push_back(std::move(music));
                }
            } else {
                // groupsKept_ stays false, so the next page groups the whole list again.
                ZPLOG_WARN("music chooser: the tracks could not be grouped");
            }
            self->showGroups(success && titles ? std::move(*titles) : std::vector<std::string>{}, std::move(groups));
        });
}

void QV_ZPSelectMusic_QVVC::showGroups(std::vector<std::string> titles, std::vector<std::vector<MusicRef>> sections) {
    indexArray = std::move(titles);
    letterResultArr = std::move(sections);
    // numberOfSections counts indexArray while the rows come from letterResultArr, and the index
    // bar's handler checks its index against the first before it reads the second. Equal lengths
    // keep that access in range; a title without a group gets an empty one.
    letterResultArr.resize(indexArray.size());
    if (letterIndexView) letterIndexView->setKeys(isSearching() ? std::vector<std::string>{} : indexArray);
    if (tableView) tableView->reloadData();
}

// ---- cells and previews -------------------------------------------------------------------------

std::string QV_ZPSelectMusic_QVVC::cellKey(const MusicRef& music) const {
    // The id survives a reload, so track 7 finds its cell again under "id:7" even when the model
    // object is new. A track without an id is known by its object's address, and the prefixes keep
    // the two kinds of key apart.
    if (!music->musicId.empty()) return "id:" + music->musicId;
    return "at:" + std::to_string(reinterpret_cast<uintptr_t>(music.get()));
}

std::shared_ptr<ZPSelectMusicCell> QV_ZPSelectMusic_QVVC::cellForTrack(const MusicRef& music) {
    if (!music) return nullptr;
    // For a new key this inserts an empty entry, and the reference lets the block below fill it in
    // place.
    auto& cell = cells_[cellKey(music)];
    if (!cell) {
        cell = ZPSelectMusicCell::initWithStyle(platform::TableViewCellStyle::Default, ZPSelectMusicCell::kReuseIdentifier);
        cell->delegate = std::static_pointer_cast<QV_ZPSelectMusic_QVVC>(shared_from_this());
        std::weak_ptr<QV_ZPSelectMusic_QVVC> weak =
            std::static_pointer_cast<QV_ZPSelectMusic_QVVC>(shared_from_this());
        // The handler is stored in the cell's own button, so a strong pointer to the cell would be
        // a cycle.
        std::weak_ptr<ZPSelectMusicCell> weakCell = cell;
        cell->qv_playBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak, weakCell](platform::Control&) {
            auto self = weak.lock();
            auto target = weakCell.lock();
            if (self && target) self->playBtnAction(*target);
        });
    }
    // A reloaded page can bring a new object for the same id; the cell then takes the new one
    // over.
    if (cell->qv_model() != music) cell->setQv_model(music);
    return cell;
}

// Both lists count, so a cell of the grouped list outlives a search that does not show it, along
// with its player.
void QV_ZPSelectMusic_QVVC::dropUnlistedCells() {
    std::set<std::string> listed;
    for (const auto* list : {&array, &searchArray})
        for (const auto& music : *list) listed.insert(cellKey(music));
    std::erase_if(cells_, [&](const auto& entry) { return !listed.contains(entry.first); });
}

void QV_ZPSelectMusic_QVVC::playBtnAction(ZPSelectMusicCell& cell) {
    // Flipped first; the search for the previous preview below leaves this cell out by comparing
    // pointers.
    cell.qv_playBtn->setSelected(!cell.qv_playBtn->isSelected());
    // The preview toggled before, when it is another row's and still on.
    if (selectIndexPath && tableView) {
        auto before = std::dynamic_pointer_cast<ZPSelectMusicCell>(tableView->cellForRowAtIndexPath(*selectIndexPath));
        if (!before) {
            // The table may have no cell for a row that is off screen, yet its preview can still
            // be playing. The kept cells are then searched by the path they were last shown at.
            for (auto& [key, kept] : cells_)
                if (kept->qv_indexPath == *selectIndexPath) before = kept;
        }
        if (before && before.get() != &cell && before->qv_playBtn->isSelected()) {
            before->qv_playBtn->setSelected(false);
            before->qv_selectBtn->setHidden(true);
            before->qv_audioPlayer->qv_stop();
        }
    }
    // Replaced after the block above has used the old path to find the previous row.
    selectIndexPath = cell.qv_indexPath;
    cell.qv_audioPlayer->qv_switch();
}

// The preview falls silent before the listener hears of the choice, and the screen closes last. It
// closes even when the listener is gone.
void QV_ZPSelectMusic_QVVC::selectMusicCell(ZPSelectMusicCell& cell, const MusicRef& music) {
    cell.qv_audioPlayer->qv_stop();
    if (auto listener = delegate.lock()) listener->selectMusicVC(*this, music);
    actionQuit();
}

void QV_ZPSelectMusic_QVVC::actionQuit() {
    QV_ZPTableViewController::actionQuit();
    // Whatever row's preview was started, not only the tapped row's.
    for (auto& [key, cell] : cells_)
        if (cell->qv_audioPlayer) cell->qv_audioPlayer->qv_stop();
    // The row tapped last may have left cells_ through dropUnlistedCells, in which case the loop
    // above misses it.
    if (auto cell = selectCell.lock()) cell->qv_audioPlayer->qv_stop();
}

void QV_ZPSelectMusic_QVVC::LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) {
    if (!tableView || isSearching() || index < 0 || static_cast<size_t>(index) >= indexArray.size()) return;
    // An empty section has no row 0 to scroll to.
    if (letterResultArr[static_cast<size_t>(index)].empty()) return;
    tableView->scrollToRow(platform::IndexPath{static_cast<int>(index), 0}, platform::TableViewScrollPosition::Top,
                           false);
}

// ---- the table ----------------------------------------------------------------------------------

QV_ZPSelectMusic_QVVC::MusicRef QV_ZPSelectMusic_QVVC::trackAt(const platform::IndexPath& indexPath) const {
    // Tested before the casts, which would turn -1 into a huge index. A path outside the shown
    // list gives null, and cellForRow answers that with a blank cell.
    if (indexPath.row < 0 || indexPath.section < 0) return nullptr;
    const auto row = static_cast<size_t>(indexPath.row);
    if (isSearching()) return indexPath.section == 0 && row < searchArray.size() ? searchArray[row] : nullptr;
    const auto section = static_cast<size_t>(indexPath.section);
    if (section >= letterResultArr.size() || row >= letterResultArr[section].size()) return nullptr;
    return letterResultArr[section][row];
}

int QV_ZPSelectMusic_QVVC::numberOfSections(platform::TableView&) {
    // A search keeps its one section even without hits, so its header title still has a place.
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_ZPSelectMusic_QVVC::numberOfRows(platform::TableView&, int section) {
    if (isSearching()) return section == 0 ? static_cast<int>(searchArray.size()) : 0;
    if (section < 0 || static_cast<size_t>(section) >= letterResultArr.size()) return 0;
    return static_cast<int>(letterResultArr[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::TableViewCell> QV_ZPSelectMusic_QVVC::cellForRow(platform::TableView&,
                                                                          const platform::IndexPath& indexPath) {
    // No automatic paging: its rule (a section's last row) does not suit
    // a list in sections; the pull-up pages.
    auto cell = cellForTrack(trackAt(indexPath));
    if (!cell) return std::make_shared<platform::TableViewCell>();
    // Renewed at each showing, since a merged page or a search can move a track to another row;
    // playBtnAction finds the previous preview by this path.
    cell->qv_indexPath = indexPath;
    return cell;
}

double QV_ZPSelectMusic_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return ZPSelectMusicCell::kRowHeight;
}

double QV_ZPSelectMusic_QVVC::heightForHeader(platform::TableView&, int) { return -1; }

std::string QV_ZPSelectMusic_QVVC::titleForHeader(platform::TableView&, int section) {
    if (isSearching()) return localized("ZPFriend_searchTitle");
    if (section < 0 || static_cast<size_t>(section) >= indexArray.size()) return {};
    return ::LetterIndexNavigationView::displayText(indexArray[static_cast<size_t>(section)]);
}

std::vector<std::string> QV_ZPSelectMusic_QVVC::sectionIndexTitles(platform::TableView&) {
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

void QV_ZPSelectMusic_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    // Looked up without creating a cell. A path without a track searches for the empty key, which
    // matches nothing because the keys begin with "id:" or "at:".
    auto cell = cells_.find(trackAt(indexPath) ? cellKey(trackAt(indexPath)) : std::string());
    if (cell == cells_.end()) return;
    selectCell = cell->second;
    // A tap on the row does the same as its play button: it toggles the preview and does not
    // choose the track. selectCell is kept for actionQuit.
    playBtnAction(*cell->second);
}

// ---- appearance ---------------------------------------------------------------------------------

void QV_ZPSelectMusic_QVVC::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    // Shown for as long as this screen is up; viewDidDisappear hides it again.
    platform::Application::shared().setStatusBarHidden(false);
}

void QV_ZPSelectMusic_QVVC::viewDidDisappear(bool animated) {
    QV_ZPTableViewController::viewDidDisappear(animated);
    // The recorder below runs without it.
    platform::Application::shared().setStatusBarHidden(true);
}
