#pragma once

#include "ZPPickerScreen.h"

#include <memory>
#include <vector>

class QV_ZPLabelObject;
class QV_ZPSelectLabels_QVVC;

// Told the labels the user chose (possibly none: every label unticked).
class QV_ZPSelectLabels_QVVCDelegate {
public:
    virtual ~QV_ZPSelectLabels_QVVCDelegate() = default;
    virtual void selectLabelsVC(QV_ZPSelectLabels_QVVC& picker,
                                const std::vector<std::shared_ptr<QV_ZPLabelObject>>& labels) = 0;
};

// The user's stored contact labels to choose several from, one row each
// ("name (members)"), the preselected ones marked. Confirm tells the
// delegate the marked labels, in the order of the rows, and closes the
// picker. Create, set delegate and selLabels, init(), push. Main thread
// only.
class QV_ZPSelectLabels_QVVC : public ZPPickerScreen {
public:
    void init();

    std::weak_ptr<QV_ZPSelectLabels_QVVCDelegate> delegate;
    // The labels marked when the picker opens, matched by groupId.
    std::vector<std::shared_ptr<QV_ZPLabelObject>> selLabels;
    // The stored labels as read by init(), one per row.
    std::vector<std::shared_ptr<QV_ZPLabelObject>> labels;

    // The marked labels in row order.
    std::vector<std::shared_ptr<QV_ZPLabelObject>> markedLabels() const;
    void doneAction();

protected:
    void didConfirm() override { doneAction(); }
};
