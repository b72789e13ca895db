#pragma once

#include "TableView.h"
#include "View.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

// The XMPP node list over the app's window: a dimmed backdrop with a card
// listing the nodes the server configuration announces, one row per node.
// Tapping a row closes the overlay and hands the node entry ({"nodeIp",
// "nodePort", "nodeName"}) to qv_SelectNodeBlock; there is no other way to
// close it.
class QV_SelectNode_QVView : public platform::View,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    static constexpr double kRowHeight = 45;

    // The overlay for `frame` (the screen's bounds) with its table sized for
    // the configuration's current node list.
    static std::shared_ptr<QV_SelectNode_QVView> initWithFrame(const platform::Rect& frame);

    explicit QV_SelectNode_QVView(const platform::Rect& frame);
    ~QV_SelectNode_QVView() override;
    std::string className() const override { return "QV_SelectNode_QVView"; }

    std::shared_ptr<platform::TableView> qv_listTable;
    std::function<void(const nlohmann::json& node)> qv_SelectNodeBlock;

    void setQv_SelectNodeBlock(std::function<void(const nlohmann::json& node)> block);
    // Removes the overlay from its parent.
    void hide();

    // ---- the table's data source and delegate
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

private:
    // The configuration's node list as it is now (an empty array when it
    // has none).
    static nlohmann::json currentNodes();
};
