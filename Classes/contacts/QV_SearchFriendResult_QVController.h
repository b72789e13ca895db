#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class ImageView;
class View;
} // namespace platform
class QV_SearchData;

// How a person of the search results was found, as the profile page tells
// "friends/attention/add": 5 when the result's nickname holds the keyword
// (case-sensitive; an empty keyword never counts), else 4.
int QV_fromAddTypeForResult(const nlohmann::json& result, const std::string& keyword);
// One reply page into a result list: page 0 replaces the list, a later page
// adds its rows when it has any. Rows that are no dictionaries are dropped
// with a log line.
void QV_mergeSearchResults(nlohmann::json& array, const nlohmann::json& reply, long page);

// The people the add-friend page's search row found: one "nearby/user"
// request for the keyword when the view loads, the rows (avatar and
// nickname) or the empty picture, and a tap opens the person's profile,
// which adds them with the right fromAddType. Set `search`, init(), push.
// Main thread only.
class QV_SearchFriendResult_QVController : public TGBaseViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "QV_ZP_QVCell";
    static constexpr const char* kTitleKey = "Quvo_ZPNear_QuvoVC_AddFriends";
    static constexpr const char* kEmptyImage = "QV_Empty";
    static constexpr double kRowHeight = 60;

    QV_SearchFriendResult_QVController();
    ~QV_SearchFriendResult_QVController() override;

    std::shared_ptr<QV_SearchData> search;
    // The results, each a dictionary of the reply as it came.
    nlohmann::json array = nlohmann::json::array();
    std::shared_ptr<platform::TableView> tableView;
    // Shown while nothing was found.
    std::shared_ptr<platform::View> emptyView;
    // Only the first page is asked for.
    long page = 0;

    void init();
    void searchReq();
    // The keyword of the fromAddType rule.
    std::string keyword() const;

    // ---- table
    int numberOfRows(platform::TableView&, int) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void resultsCame(const nlohmann::json& reply);
    void showEmptyView();
};
