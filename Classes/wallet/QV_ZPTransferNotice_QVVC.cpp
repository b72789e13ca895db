/*
 * Turns stored messages into a list of cards held in two parallel vectors, array for the messages
 * and cards_ for what is drawn and how tall it is. readPage reads, parses and measures; getData
 * replaces both vectors with its result, and loadOlderNotices puts it in front of them. olderKey_
 * links these calls: a read leaves in it the place where the next older one starts, or leaves it
 * empty when there is nothing more to ask for. Drawing row 0 posts the older read to the main run
 * loop. init() has to run first, as it sets up the table that the rest fills.
 */
#include "QV_ZPTransferNotice_QVVC.h"

#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "UIFactory.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace {

platform::Color transferNoticeListBackground() { return ZPWalletStyle::kWalletListBackground; }

} // namespace

QV_ZPTransferNotice_QVVC::QV_ZPTransferNotice_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPTransferNotice_QVVC::~QV_ZPTransferNotice_QVVC() = default;

void QV_ZPTransferNotice_QVVC::init() {
    // A second run would end in getData() again, which drops the older pages already read and
    // moves the selection back to the newest notice.
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    setTitle(localized("ZP_PaymentNo."));
    setEmptyText("ZPEmpty_PaymentNotices");
    (void)view();
    // The table is used without a null check from the next line on, so it must exist by the time
    // this returns.
    QV_createHeadAndFoot();
    tableView->setBackgroundColor(transferNoticeListBackground());
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->registerCellClass(QV_ZPTransferNotice_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_ZPTransferNotice_QVCell>(); });
    // Comes after the cell class is registered, so the rows loaded here can be dequeued by their
    // identifier.
    getData();
}

// Each turn of the loop reads one store page and moves `from` to that page's oldest row, until a
// turn yields a card or no older key is left. For example, 20 rows that are all left out give an
// empty `read` but a set olderKey_, so the loop goes round; 7 such rows leave olderKey_ empty and
// the result is empty.
std::vector<std::pair<std::shared_ptr<QV_ZPMessageObject>, QV_ZPTransferNotice_QVVC::Card>>
QV_ZPTransferNotice_QVVC::readPage(const std::optional<QV_ZPMessageObject::PageKey>& after) {
    auto& store = *QV_ZPMessageObject::sharedInstance();
    std::vector<std::pair<std::shared_ptr<QV_ZPMessageObject>, Card>> out;
    std::optional<QV_ZPMessageObject::PageKey> from = after;
    // A page whose notices were all left out reads the one before it.
    do {
        const auto page = store.fetchMessagePageWithUser(kPaymentUserId, from, kPageSize, 0);
        // Cleared first and set again below only by a full page: 20 rows may have more behind
        // them, 7 cannot. When the store returns no page it stays empty too, so row 0 queues no
        // further read until getData() starts over.
        olderKey_.reset();
        if (!page) break;
        // The oldest row read, shown or not, is where the next page starts.
        if (static_cast<int64_t>(page->size()) == kPageSize && page->front())
            olderKey_ = QV_ZPMessageObject::PageKey::of(*page->front());
        std::vector<std::pair<std::shared_ptr<QV_ZPMessageObject>, Card>> read;
        for (const auto& msg : *page) {
            if (!msg) continue;
            // Text notices are recognised first and need no JSON; any other message must hold an
            // object to get a card.
            if (auto text = QV_ZPTransferNotice_QVCell::noticeText(*msg)) {
                // Measured before the text is moved into the record, since afterwards *text is in
                // a moved-from state.
                const double height = QV_ZPTransferNotice_QVCell::heightForText(*text);
                read.emplace_back(msg, Card{QV_ZPTransferNotice_QVCell::TextNotice{std::move(*text)}, height});
                continue;
            }
            const auto object = QV_ZPTransferNotice_QVCell::noticeObject(*msg);
            if (!object) {
                ZPLOG_WARN("payment notices: notice {} of type {} holds no JSON object, left out",
                           msg->messageId.value_or("?"), msg->typeValue());
                continue;
            }
            const int64_t type = msg->typeValue();
            read.emplace_back(msg, Card{QV_ZPTransferNotice_QVCell::recordFor(type, *object),
                                        QV_ZPTransferNotice_QVCell::heightFor(type, *object)});
        }
        // Nothing is lost by this assignment: the loop goes round only while `out` is empty.
        out = std::move(read);
        from = olderKey_;
    } while (out.empty() && olderKey_);
    return out;
}

void QV_ZPTransferNotice_QVVC::getData() {
    // Both vectors are emptied and refilled in step, because row i is read from array[i] and
    // cards_[i]. Reading without a key also sets olderKey_ anew, so paging starts over from the
    // newest page.
    array.clear();
    cards_.clear();
    for (auto& [msg, card] : readPage(std::nullopt)) {
        array.push_back(std::move(msg));
        cards_.push_back(std::move(card));
    }
    if (!tableView) return;
    tableView->reloadData();
    // Without rows the index below would be -1; with 20 notices it is 19, the newest.
    if (array.empty()) return;
    tableView->selectRow(platform::IndexPath(0, static_cast<int>(array.size()) - 1), false,
                         platform::TableViewScrollPosition::Middle);
}

// New rows go in front, so the rows already shown move down by the number of new cards: with 18 of
// them, row 0 becomes row 18. Selection and scroll offset are shifted to match.
bool QV_ZPTransferNotice_QVVC::loadOlderNotices() {
    if (!olderKey_) return false;
    auto page = readPage(olderKey_);
    if (page.empty()) return false;
    std::vector<std::shared_ptr<QV_ZPMessageObject>> notices;
    std::vector<Card> cards;
    // Summed from the same heights that heightForRow returns, so the shift equals the space the
    // new rows take: cards of 100, 80 and 120 move the offset by 300.
    double added = 0;
    for (auto& [msg, card] : page) {
        added += card.height;
        notices.push_back(std::move(msg));
        cards.push_back(std::move(card));
    }
    array.insert(array.begin(), notices.begin(), notices.end());
    cards_.insert(cards_.begin(), cards.begin(), cards.end());
    if (tableView) {
        // The rows in view stay where they were.
        const auto offset = tableView->contentOffset();
        // Taken before the reload, like the offset, because the new values are computed from the
        // old ones.
        const auto selected = tableView->indexPathForSelectedRow();
        tableView->reloadData();
        // page.size() still counts the new rows here, although their messages and cards have been
        // moved out.
        if (selected)
            tableView->selectRow(platform::IndexPath(selected->section, selected->row + static_cast<int>(page.size())));
        tableView->setContentOffset(platform::Point(offset.x, offset.y + added));
    }
    return true;
}

int QV_ZPTransferNotice_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPTransferNotice_QVVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= cards_.size()) return 0;
    return cards_[static_cast<size_t>(indexPath.row)].height;
}

std::shared_ptr<platform::TableViewCell> QV_ZPTransferNotice_QVVC::cellForRow(platform::TableView& table,
                                                                             const platform::IndexPath& indexPath) {
    // An empty queue or a cell of another class gives null, and a new cell is made instead.
    auto cell = std::dynamic_pointer_cast<QV_ZPTransferNotice_QVCell>(
        table.dequeueReusableCell(QV_ZPTransferNotice_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ZPTransferNotice_QVCell>();
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= array.size() || !array[row]) return cell;
    // cards_ has no bounds check of its own and relies on having one entry for each entry of
    // array, so a change to the public array must be matched there.
    cell->setDataWithMsg(*array[row], cards_[row].record);
    // The top row coming into view reads the page before it, once the
    // table has finished this pass.
    if (row == 0 && olderKey_ && !olderQueued_) {
        // Stays set until the posted read runs, so drawing row 0 several times queues one read.
        // Reading right here would change array while the table is still asking for its cells.
        olderQueued_ = true;
        // Held weakly, so a queued read does not keep a closed screen alive.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        platform::RunLoop::main().post([weak] {
            auto self = std::static_pointer_cast<QV_ZPTransferNotice_QVVC>(weak.lock());
            if (!self) return;
            // Cleared before loading, so that if the new row 0 is drawn during the reload it can
            // queue the next older page.
            self->olderQueued_ = false;
            self->loadOlderNotices();
        });
    }
    return cell;
}

void QV_ZPTransferNotice_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
}
