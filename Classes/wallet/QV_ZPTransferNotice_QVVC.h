#pragma once

#include "QV_ZPMessageObject.h"
#include "QV_ZPTableViewController.h"
#include "QV_ZPTransferNotice_QVCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The payment notices: the messages the payment account "1100" sent, read
// from the local store and drawn as cards, oldest at the top, the newest
// selected and in view when the list opens. It sends no request and writes
// nothing back; notices that arrive while it is open show the next time.
//
// The store is read a page at a time by key (fetchMessagePageWithUser, the
// chat's paging), newest first: the first page when the list opens, the page
// before the oldest read when row 0 is about to show, with the list kept
// where it was. Each notice's content is read and its card measured once,
// when its page comes in. A notice whose content is no JSON object is left
// out (logged).
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_ZPTransferNotice_QVVC : public QV_ZPTableViewController {
public:
    static constexpr const char* kPaymentUserId = "1100";
    static constexpr int64_t kPageSize = 20;

    QV_ZPTransferNotice_QVVC();
    ~QV_ZPTransferNotice_QVVC() override;

    // The notices shown, oldest first.
    std::vector<std::shared_ptr<QV_ZPMessageObject>> array;

    // The header, the table and the first page; once.
    void init();
    // The newest page: the list read again, the newest notice selected and
    // scrolled to the middle.
    void getData();
    // The page before the oldest notice read, put above the rows shown;
    // false when the store has none.
    bool loadOlderNotices();
    // Whether the store may hold notices older than those read.
    bool mayHaveOlderNotices() const { return olderKey_.has_value(); }

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    // Opens nothing.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    // A notice's record and row height, read when its page came in; one for
    // each entry of `array`.
    struct Card {
        QV_ZPTransferNotice_QVCell::Record record;
        double height = 0;
    };
    // The page older than `after` (the newest without), oldest first, the
    // notices that are no JSON object left out (a page of nothing else
    // reads the one before it); moves olderKey_ on.
    std::vector<std::pair<std::shared_ptr<QV_ZPMessageObject>, Card>> readPage(
        const std::optional<QV_ZPMessageObject::PageKey>& after);

    std::vector<Card> cards_;
    // Where the next older page starts; none once the store ran dry.
    std::optional<QV_ZPMessageObject::PageKey> olderKey_;
    bool olderQueued_ = false;
    bool initialised_ = false;
};
