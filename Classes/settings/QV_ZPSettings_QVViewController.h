#pragma once

#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

// The privacy settings in their least form: the three rows (message
// encryption, vibration, the black list) under the title bar; a tap on the
// black-list row opens the black list. The two switches come with the
// settings screens. Create, set dataSorce, init(), push. Main thread only.
class QV_ZPSettings_QVViewController : public QV_ZPTableViewController {
public:
    static constexpr int kRowCount = 3;
    static constexpr int kBlackListRow = 2;
    static constexpr double kRowHeight = 56;

    void init();
    // The settings record as the server returned it.
    nlohmann::json dataSorce = nlohmann::json::object();

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    bool initialised_ = false;
};
