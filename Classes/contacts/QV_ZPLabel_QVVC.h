#pragma once

#include "QV_ZPTableViewController.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform
class QV_ZPLabelObject;

// The user's friend labels, one card row each ("name (members)" over the
// members' names), opened from the friend list's labels row. It shows the
// store; a pull-down or a saved label (zpcontacts::kLabelVCRefreshNotification) fetches the
// server's list ("friendGroup/list") and brings the store in line with it:
// every label of the reply stored, every stored label missing from it
// deleted. A swipe deletes a label on the server and, once accepted, here.
// A row opens the label form on its label; the header button (and, with no
// labels at opening, the empty view's button) opens it for a new one.
//
// Create, init(), push. Main thread only.
class QV_ZPLabel_QVVC : public QV_ZPTableViewController {
public:
    static constexpr double kRowHeight = 56;
    static constexpr double kHeaderHeight = 79;

    QV_ZPLabel_QVVC();
    ~QV_ZPLabel_QVVC() override;

    void init();

    // The rows, in store order.
    std::vector<std::shared_ptr<QV_ZPLabelObject>> array;
    std::shared_ptr<platform::View> emptyView;
    std::shared_ptr<platform::Button> newLabelButton;
    std::shared_ptr<platform::Button> emptyViewButton;
    // The label whose deletion is on its way.
    std::shared_ptr<QV_ZPLabelObject> currentLabelObj;

    // Opens the label form: for `label`, or for a new label when null.
    void openForm(const std::shared_ptr<QV_ZPLabelObject>& label);
    void refreshNotif();
    // Merges the server's label list into the store and shows it.
    void mergeServerLabels(const nlohmann::json& labels);
    void deleteLabelAt(int row);

    void QV_scrollToPageUp() override;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&,
                                                                const platform::IndexPath&) override;

    // The header's (and the empty view's) add button look: a card with the
    // picture "QV_label_add" before the title.
    static std::shared_ptr<platform::Button> makeCardButton(const platform::Rect& frame, const std::string& key);
    // A reply to a request of a label screen (this list, the label form):
    // the screen's wait starts with the request; a success stops it and
    // runs `ok`; a failure hides it and lets the API client show its
    // message.
    using LabelOk = std::function<void(const nlohmann::json& dict, const nlohmann::json& array)>;
    static ZPReplyBuilder labelReply(TGBaseViewController& screen, LabelOk ok);

private:
    void loadStored();
    void makeEmptyView(bool placed);
    // The server deleted that label.
    void labelDeleted(const std::string& groupId);
};
