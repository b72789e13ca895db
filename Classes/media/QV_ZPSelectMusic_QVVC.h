#pragma once

#include "LetterIndexNavigationView.h"
#include "QV_ZPTableViewController.h"
#include "ZPSelectMusicCell.h"
#include "ZPSelectMusicGroups.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TextField;
class View;
} // namespace platform

class QV_ZPSelectMusicModel;
class QV_ZPSelectMusic_QVVC;

// Told the track the person chose to use; the chooser closes right after.
class ZPSelectMusicVCDelegate {
public:
    virtual ~ZPSelectMusicVCDelegate() = default;
    virtual void selectMusicVC(QV_ZPSelectMusic_QVVC& chooser, const std::shared_ptr<QV_ZPSelectMusicModel>& music) = 0;
};

// The background-music chooser: the server's music list grouped by the
// pinyin initial of each track's nikeName, searched as the person types and
// paged on pull-up; each row previews its track (one at a time) and shows
// its use button once the preview has begun. Create with std::make_shared,
// set delegate, init(), push. Main thread only.
//
// Pages: without a keyword `_page` counts the list's pages and a reply
// fills `array` (page 0 starts it again); with text in the search field the
// keyword's own pages fill `searchArray` (page 0 replaces it, a pull-up
// asks the next page of the same keyword and appends it). A reply for
// another keyword than the field's text (the person typed on) is dropped.
// The first page is grouped through BMChineseSort off the main thread; a
// further page is merged into the kept groups (the same groups, without
// sorting every track again). Each track keeps its row's cell, so its preview goes on across reloads;
// starting a preview stops the one before, and leaving stops them all.
class QV_ZPSelectMusic_QVVC : public QV_ZPTableViewController,
                              public ZPSelectMusicCellDelegate,
                              public LetterIndexNavigationViewDelegate {
public:
    using MusicRef = std::shared_ptr<QV_ZPSelectMusicModel>;
    static constexpr int kPageSize = 20;
    static constexpr double kSearchHeaderHeight = 50;
    static constexpr double kIndexBarWidth = 20;
    static constexpr const char* kSearchIcon = "card_search";

    QV_ZPSelectMusic_QVVC();
    ~QV_ZPSelectMusic_QVVC() override;

    std::weak_ptr<ZPSelectMusicVCDelegate> delegate;

    void init();

    // ---- the lists
    std::vector<MusicRef> array;
    std::vector<MusicRef> searchArray;
    std::vector<std::string> indexArray;
    std::vector<std::vector<MusicRef>> letterResultArr;
    // The keyword's page last asked while searching.
    int32_t searchPage = 0;

    std::shared_ptr<platform::TextField> seekTextField;
    std::shared_ptr<::LetterIndexNavigationView> letterIndexView;
    std::optional<platform::IndexPath> selectIndexPath;
    std::weak_ptr<ZPSelectMusicCell> selectCell;

    // Whether the search field holds text.
    bool isSearching() const;
    // The row's track (nothing past the lists).
    MusicRef trackAt(const platform::IndexPath& indexPath) const;
    // The cell a track's row shows, made on first use.
    std::shared_ptr<ZPSelectMusicCell> cellForTrack(const MusicRef& music);
    // Groupings started and the last one shown.
    int64_t groupingsStarted() const { return groupingGeneration_; }
    int64_t groupingsShown() const { return shownGeneration_; }

    // ---- actions
    void customSearchTextField();
    void textFieldDidChange(platform::TextField& field);
    // The preview of the cell's row starts, pauses or resumes; another
    // row's preview stops.
    void playBtnAction(ZPSelectMusicCell& cell);
    void selectMusicCell(ZPSelectMusicCell& cell, const MusicRef& music) override;
    void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) override;

    // ---- paging
    void QV_getServerData() override;
    void QV_scrollToPageUp() override;
    void QV_scrollToPageDown() override;
    void actionQuit() override;

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::string titleForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    // Asks a page of the list (no keyword) or of a keyword.
    void requestPage(int32_t page, const std::optional<std::string>& keyword);
    void didReceive(int32_t page, const std::optional<std::string>& keyword, const nlohmann::json& tracks);
    // Groups `array` by nikeName, off the main thread; the newest grouping
    // wins and is kept for merging further pages.
    void groupArray();
    void showGroups(std::vector<std::string> titles, std::vector<std::vector<MusicRef>> sections);
    // Cells of tracks no longer in either list go (their previews stop).
    void dropUnlistedCells();
    std::string cellKey(const MusicRef& music) const;

    bool initialised_ = false;
    int64_t groupingGeneration_ = 0;
    int64_t shownGeneration_ = 0;
    std::map<std::string, std::shared_ptr<ZPSelectMusicCell>> cells_;
    // `array`'s tracks in the name sort's order, while groupsKept_.
    ZPSelectMusicGroups groups_;
    bool groupsKept_ = false;
};
