#pragma once

#include "DateFormatter.h"
#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class View;
}

// The wallet bill: the user's records as the server books them
// ("user/consumeRecord/list", the server's page size), one card per
// record in a section of its own, 12 points between the cards. Page 0 when
// the screen opens and on every pull-down (asked at once, also while a
// page is out: the older request's reply is then dropped), the next page on
// a pull-up. Which page a reply is decides its echoed "pageIndex": 0
// replaces the records, a later one is appended while the echoed
// "pageCount" is at least it, else nothing is added. A reply without a
// data dictionary keeps the records (logged); no records at all shows the
// empty picture ("QV_Empty") below the header. Refusals and transport
// errors show nothing and keep the list. With the configuration's
// "isWithdrawToAdmin" at 1 the cards carry the review stamp of reviewed
// withdrawals. Dates in the device's zone, by one formatter
// per screen.
//
// Create with std::make_shared, push; the first page is asked for when the
// view loads. Main thread only.
class QV_ZPRecordCode_QVVC : public QV_ZPTableViewController {
public:
    static constexpr double kSectionGap = 12;
    static constexpr const char* kEmptyImage = "QV_Empty";
    // The key of the date pattern (the Chinese one writes year, month and
    // day with their characters).
    static constexpr const char* kTimeFormatKey = "ZPBill_TimeFormat";

    QV_ZPRecordCode_QVVC();
    ~QV_ZPRecordCode_QVVC() override;

    // The records as the server sent them, pages in the order loaded.
    std::vector<nlohmann::json> qv_dataArr;
    // The empty-state view while one is shown.
    std::shared_ptr<platform::View> qv_eView;

    void viewDidLoad() override;
    void customView();
    // Asks for page _page.
    void QV_getServerData() override;
    // Page 0 at once, also while a load is under way.
    void QV_scrollToPageUp() override;
    // A new empty view over the screen below the header (the old one goes).
    void createEmptyView();
    // Reloads the table.
    void QV_getDataObjFromArr(const nlohmann::json& unused = nullptr);
    // Takes in the data dictionary of a page reply.
    void takePage(const nlohmann::json& dict);

    // Whether cards show the review stamps (fixed when the view loads).
    bool showsReviewImages() const { return reviewImages_; }
    const platform::DateFormatter& timeFormatter() const { return timeFormatter_; }

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    // Rows cannot be selected.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void showEmpty(bool empty);
    void pageFailed(uint64_t asked, int32_t page);
    bool isLatest(uint64_t asked) const { return asked == asked_; }

    platform::DateFormatter timeFormatter_;
    bool reviewImages_ = false;
    // The number of the request asked last.
    uint64_t asked_ = 0;
};
