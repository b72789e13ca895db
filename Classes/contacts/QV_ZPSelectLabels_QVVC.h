#pragma once

#include "QCheckBox.h"
#include "QV_ZPTableViewController.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
}
class QV_ZPLabelObject;
class QV_ZPSelectLabels_QVVC;

// Told the labels the user picked (possibly none).
class QV_ZPSelectLabels_QVVCDelegate {
public:
    virtual ~QV_ZPSelectLabels_QVVCDelegate() = default;
    virtual void selectLabelsVC(QV_ZPSelectLabels_QVVC& picker,
                                const std::vector<std::shared_ptr<QV_ZPLabelObject>>& labels) = 0;
};

// The label picker: the user's stored labels, one row each ("name
// (members)" over the members' names) with a check box, ticked while
// selLabels holds a label of the row's id. Ticking appends the row's label
// to selLabels, unticking removes the entry of that id; Confirm hands
// selLabels to the delegate (the labels picked before, also those no
// longer stored, then the new ones in ticking order) and closes. Back hands
// nothing back. It sends nothing to the server.
//
// Create, set delegate and selLabels (a copy of the opener's), init(),
// push. Main thread only.
class QV_ZPSelectLabels_QVVC : public QV_ZPTableViewController, public QCheckBoxDelegate {
public:
    using LabelRef = std::shared_ptr<QV_ZPLabelObject>;
    static constexpr double kRowHeight = 60;

    QV_ZPSelectLabels_QVVC();
    ~QV_ZPSelectLabels_QVVC() override;

    void init();

    std::weak_ptr<QV_ZPSelectLabels_QVVCDelegate> delegate;
    std::vector<LabelRef> selLabels;
    // The stored labels, one row each.
    std::vector<LabelRef> array;
    // The rows' boxes, each tagged with its row.
    std::vector<std::shared_ptr<QCheckBox>> checkBoxArr;
    std::shared_ptr<platform::Button> confirmButton;

    // The box showing `row` now, or null.
    std::shared_ptr<QCheckBox> boxOfRow(int row) const;
    bool isPicked(const QV_ZPLabelObject& label) const;
    void QV_confirmBtnAction();

    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void tick(int row, bool checked);
};
