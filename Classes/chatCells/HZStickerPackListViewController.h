#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPReply.h"

#include <nlohmann/json.hpp>

#include <memory>

// What the sticker store and my sticker packs share: the frame (the
// standard header with the back button, no footer, the table between in the
// page background colour, both pull controls), paging (a pull-down asks
// for page 0 at once, also while a load is under way; a pull-up asks for the
// next page only once the page before has answered, and one while a page
// is on its way does nothing), the first load of page 0 when the view
// loads, failures (the wait indicator and both pull indicators end and the
// API client shows its message; the list keeps what it showed, and a page
// that failed is the one the next pull-up asks for again), and a row tap opening
// the pack's detail grid. A subclass sends its page request from
// QV_getServerData and fills allDataArr from its reply. Main thread only.
class HZStickerPackListViewController : public QV_ZPTableViewController {
public:
    HZStickerPackListViewController();
    ~HZStickerPackListViewController() override;

    // The pack records shown, one row each.
    nlohmann::json allDataArr = nlohmann::json::array();

    void viewDidLoad() override;

    void QV_scrollToPageUp() override;

    // Opens the detail grid of the pack: its "imEmojiStoreListInfo" (none:
    // an empty grid) under the title "emoPackName".
    static void openDetailOfPack(const nlohmann::json& pack);

    int numberOfRows(platform::TableView&, int section) override;
    // The row is deselected and its pack's detail opens.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    // The title's key, read when the view loads.
    virtual const char* titleKey() const = 0;
    // What the empty list says, and the way to fill it (null: none).
    virtual const char* emptyTextKey() const = 0;
    virtual const char* emptyHintKey() const { return nullptr; }
    // The pull-down refresh starts (a load of page 0); while it is already
    // refreshing, page 0 is asked for again all the same.
    void beginPullDownRefresh();
    // The wait indicator and both pull indicators end.
    void endLoading();
    // A request failed: loading ends, and when it was the page last asked
    // for, the counter steps back so that the next pull-up asks for it again.
    void requestFailed(const std::shared_ptr<QV_ZPConnection>& request);
    // A page reply: the reply to page 0 replaces the list, to later pages
    // appends; the table reloads. The page is the one the request asked
    // for (the counter may have moved on since: a pull-up while page 0
    // was on its way).
    void takePage(const QV_ZPConnection& request, const nlohmann::json& records);
    // A reply for this screen's requests whose refusal or transport error
    // is requestFailed (the API client shows its message).
    ZPReplyBuilder packReply();
    // The record of a row, or null.
    const nlohmann::json* recordAt(const platform::IndexPath& indexPath) const;
};
