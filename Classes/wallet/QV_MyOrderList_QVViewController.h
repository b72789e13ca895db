#pragma once

#include "QV_OrderListModel.h"
#include "QV_ZPTableViewController.h"
#include "ZPWalletStyle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QV_MyOrderTop_NavigationVew;

// The user's coin orders ("portal/index/GetOrderList"), a tab per order
// state under the header: all, awaiting payment, awaiting release, done,
// cancelled. Page 1 of the selected tab when the screen opens, on every
// tab tap (the selected tab too) and on a pull-down, the next page on a
// pull-up; page 1 replaces the rows, a later page appends its orders (only
// they are measured). A page is asked at once, also while another is out:
// the older reply is then dropped. A failed page keeps the rows and is
// asked again by the next pull-up. A tap on a card opens its detail, which
// reloads page 1 here after it cancels the order.
//
// Create with std::make_shared, push. Main thread only.
class QV_MyOrderList_QVViewController : public QV_ZPTableViewController {
public:
    static constexpr double kTabBarHeight = 44.5;
    static constexpr platform::Color kBackgroundColor = ZPWalletStyle::kWalletPaleBackground;
    // The "types" sent per tab; another index sends the first.
    static constexpr std::array<const char*, 5> kTabTypes{"0", "5", "1", "2", "3"};

    QV_MyOrderList_QVViewController();
    ~QV_MyOrderList_QVViewController() override;

    // The selected tab, 0 to 4.
    int typeIndex = 0;
    // The rows shown.
    std::vector<std::shared_ptr<QV_OrderListModel>> items;
    std::shared_ptr<QV_MyOrderTop_NavigationVew> topNavView;

    // The "types" of a tab index.
    static std::string typesOf(int index);
    // The page asked last, from 1.
    int32_t pageNumber() const { return _page + 1; }

    void viewDidLoad() override;
    // Page 1 (firstPage) or the next page of the selected tab.
    void myOrderListReq(bool firstPage);
    // Asks for page _page + 1.
    void QV_getServerData() override;
    // Page 1 at once, also while a load is under way.
    void QV_scrollToPageUp() override;
    // The detail of a listed order.
    void openDetail(const std::shared_ptr<QV_OrderListModel>& order);
    // Takes in the reply's orders for page `page`: page 1 replaces the rows,
    // a later page appends its orders (none: nothing changes).
    void takePage(int32_t page, const nlohmann::json& orders);

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void pageFailed(uint64_t asked, int32_t page);

    uint64_t asked_ = 0;
};
