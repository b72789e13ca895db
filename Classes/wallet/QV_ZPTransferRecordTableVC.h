#pragma once

#include "QV_ZPRecordModel.h"
#include "QV_ZPTableViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The money records between the user and one friend, as the server lists
// them ("friend/consumeRecordList"), kPageSize a page: page 0 when the list
// opens and on every pull-down, the next page on a pull-up. The reply to
// page 0 replaces the list, a later page is appended (an empty one changes
// nothing). Only the reply to the request asked last is taken: a pull-down
// asks for page 0 at once, even while a page is on its way, whose reply is
// then dropped. A refused or failed page leaves the list as it was and is
// the page the next pull-up asks for again; the API client shows its
// message. The records are not stored.
//
// Create with std::make_shared, set qv_userId, push; the first page is
// asked for when the view loads. Main thread only.
class QV_ZPTransferRecordTableVC : public QV_ZPTableViewController {
public:
    static constexpr int kPageSize = 20;

    QV_ZPTransferRecordTableVC();
    ~QV_ZPTransferRecordTableVC() override;

    // The friend's user id.
    std::string qv_userId;
    // The records shown, in the server's order, pages in the order loaded.
    std::vector<QV_ZPRecordModel> array;

    void viewDidLoad() override;
    // Asks for page _page.
    void QV_getServerData() override;
    // Page 0 at once, also while a load is under way.
    void QV_scrollToPageUp() override;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    // Opens nothing.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    // The reply to page `page` of request number `asked`.
    void takePage(uint64_t asked, int32_t page, const nlohmann::json& dict);
    // Request number `asked` for page `page` failed.
    void pageFailed(uint64_t asked, int32_t page);
    bool isLatest(uint64_t asked) const { return asked == asked_; }

    // The number of the request asked last.
    uint64_t asked_ = 0;
};
