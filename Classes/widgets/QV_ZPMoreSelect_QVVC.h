#pragma once

#include "TableView.h"
#include "ViewController.h"

#include <memory>
#include <string>
#include <vector>

class QV_ZPMoreSelect_QVVC;

// Told when the list's Confirm button is tapped, with the ticked row
// numbers (1-based) joined with ",".
class QV_ZPMoreSelectVCDelegate {
public:
    virtual ~QV_ZPMoreSelectVCDelegate() = default;
    virtual void didSureBtn(QV_ZPMoreSelect_QVVC& list, const std::string& indexStr) = 0;
};

// An overlay list with a title and a Confirm button on a lightly dimmed
// background, where any number of rows can be ticked. The owner makes it
// with the title and the options, sets qv_indexStr and the delegate, and
// adds view() over its own view (it is not pushed); Confirm reports to the
// delegate and takes the list away. Main thread only.
class QV_ZPMoreSelect_QVVC : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kSideInset = 40;
    static constexpr const char* kCellIdentifier = "moreSelectView";
    static constexpr const char* kConfirmKey = "ZP_Confirm";

    QV_ZPMoreSelect_QVVC(std::string title, std::vector<std::string> options);
    ~QV_ZPMoreSelect_QVVC() override;

    std::string titleStr;
    std::vector<std::string> dataArray;
    // The rows ticked at the start, 1-based, joined with ","; a part whose
    // leading integer is 0 or missing is dropped.
    std::string qv_indexStr;
    std::weak_ptr<QV_ZPMoreSelectVCDelegate> delegate;

    // ---- built when the view loads
    // The ticked row numbers: the initial ones in their order, then each
    // new one as it is ticked.
    std::vector<int64_t> indexArr;
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::TableView> tableView;

    // Reports the ticked rows to the delegate and takes the list away;
    // without a delegate nothing happens.
    void clickSureBtn();
    // Takes the list's view away.
    void hideView();

    void viewDidLoad() override;

    // ---- table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    bool isTicked(int row) const;
};
