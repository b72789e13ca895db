#include "QV_ZPSelectLabels_QVVC.h"

#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"

#include <algorithm>
#include <string>

namespace {

std::size_t selectLabelsMemberCount(const std::string& list) {
    if (list.empty()) return 0;
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1;
}

} // namespace

void QV_ZPSelectLabels_QVVC::init() {
    buildPicker(localized("ZP_SelectTagGroup"), true);
    labels.clear();
    std::vector<std::string> titles;
    for (const auto& label : QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal()) {
        if (!label) continue;
        titles.push_back(label->groupName + " (" + std::to_string(selectLabelsMemberCount(label->userIdList)) + ")");
        labels.push_back(label);
    }
    setRows(titles);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const bool preselected = std::any_of(selLabels.begin(), selLabels.end(), [&](const auto& chosen) {
            return chosen && chosen->groupId == labels[i]->groupId;
        });
        if (preselected) tapRow(i);
    }
}

std::vector<std::shared_ptr<QV_ZPLabelObject>> QV_ZPSelectLabels_QVVC::markedLabels() const {
    std::vector<std::size_t> rowsMarked = chosen;
    std::sort(rowsMarked.begin(), rowsMarked.end());
    std::vector<std::shared_ptr<QV_ZPLabelObject>> picked;
    for (auto index : rowsMarked)
        if (index < labels.size()) picked.push_back(labels[index]);
    return picked;
}

void QV_ZPSelectLabels_QVVC::doneAction() {
    auto keep = shared_from_this();
    if (auto listener = delegate.lock()) listener->selectLabelsVC(*this, markedLabels());
    actionQuit();
}
