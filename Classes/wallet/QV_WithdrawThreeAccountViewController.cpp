/*
 * Turns keyDetails into a form with one card row per entry and sends the typed texts as one
 * record. viewDidLoad derives the title and placeholder vectors, whose length is the row count;
 * cellForRow makes each row's field and files it in qv_textFieldArray under the row number;
 * bindWithdrawalAccountAction reads the fields back by that number. keyDetails has to be set
 * before the view loads and stay as it is, because the rows are derived from it once while the
 * required check reads it again on sending.
 */
#include "QV_WithdrawThreeAccountViewController.h"

#include "AppDelegateHooks.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "ZPJsonRead.h"
#include "ZPWithdrawAccountForm.h"

#include <algorithm>

namespace {

// One field's row: its title and text field in a card.
class QV_WithdrawThreeAccountFieldCell : public zpwithdrawform::Cell {
public:
    using zpwithdrawform::Cell::Cell;
    zpwithdrawform::Field field;
    void layoutSubviews() override {
        zpwithdrawform::Cell::layoutSubviews();
        if (field.title) zpwithdrawform::layoutField(field, 0, contentView()->bounds().width());
    }
};

} // namespace

QV_WithdrawThreeAccountViewController::QV_WithdrawThreeAccountViewController() = default;

QV_WithdrawThreeAccountViewController::~QV_WithdrawThreeAccountViewController() = default;

// The null is static so that the returned reference outlives the call. A reference to a real entry
// lasts only while keyDetails is left unchanged.
const nlohmann::json& QV_WithdrawThreeAccountViewController::detailAt(size_t i) const {
    static const nlohmann::json none;
    if (!keyDetails.is_array() || i >= keyDetails.size() || !keyDetails[i].is_object()) return none;
    return keyDetails[i];
}

void QV_WithdrawThreeAccountViewController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(zpwithdrawform::filled(localized("ZPWithdrawAcc_AddWayAccount"), withdrawName));
    QV_createHeadAndFoot();
    qv_titleArray.clear();
    qv_placeholderArray.clear();
    // Seven entries give five rows; a keyDetails that is no array gives none.
    const size_t count = keyDetails.is_array() ? std::min(keyDetails.size(), kMaxFields) : 0;
    for (size_t i = 0; i < count; ++i) {
        const auto& detail = detailAt(i);
        const std::string name = ZPTextOrEmpty(ZPEntry(detail, "withdrawName"));
        const bool required = ZPInteger(ZPValueIn(detail, "withdrawStatus")) == 1;
        qv_titleArray.push_back(required ? "*" + name : name);
        // The placeholder keeps the bare name without the star, as the toast for an empty required
        // field reuses it.
        qv_placeholderArray.push_back(name);
    }
    createContentView();
}

void QV_WithdrawThreeAccountViewController::createContentView() {
    styleFormTable();
    tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> QV_WithdrawThreeAccountViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    // The row is part of the identifier, so a reused cell already holds this row's own field and
    // needs no refilling.
    const std::string identifier = "cell_" + std::to_string(indexPath.row);
    if (auto cell = table.dequeueReusableCell(identifier)) return cell;
    auto cell = std::make_shared<QV_WithdrawThreeAccountFieldCell>(identifier);
    const auto row = static_cast<size_t>(std::max(0, indexPath.row));
    if (row >= fieldCount()) return cell;
    cell->field = zpwithdrawform::addField(*cell->contentView(), qv_titleArray[row], qv_placeholderArray[row]);
    cell->field.input->setTag(indexPath.row);
    // A row made again keeps the text typed into its field.
    if (row < qv_textFieldArray.size()) {
        if (qv_textFieldArray[row]) cell->field.input->setText(qv_textFieldArray[row]->text());
        qv_textFieldArray[row] = cell->field.input;
    } else {
        // Pads with null pointers so that index and row stay equal: row 2 made first gives {null,
        // null, field}. Readers therefore test each entry for null.
        qv_textFieldArray.resize(row);
        qv_textFieldArray.push_back(cell->field.input);
    }
    return cell;
}

void QV_WithdrawThreeAccountViewController::bindWithdrawalAccountAction() {
    if (qv_textFieldArray.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPWithdrawAcc_FillIn"));
        return;
    }
    nlohmann::json record = {{"type", withdrawSort}};
    // All five keys are sent; with two fields, otherNode3 to otherNode5 stay empty.
    for (size_t i = 1; i <= kMaxFields; ++i) record["otherNode" + std::to_string(i)] = "";
    for (size_t i = 0; i < fieldCount(); ++i) {
        // A row whose cell was not made yet counts as empty, so a required one still stops the
        // sending.
        const std::string text = i < qv_textFieldArray.size() && qv_textFieldArray[i] ? qv_textFieldArray[i]->text()
                                                                                      : std::string();
        const auto& detail = detailAt(i);
        if (ZPInteger(ZPValueIn(detail, "withdrawStatus")) == 1 && (text.empty() || zpwithdrawform::isNilText(text))) {
            AppDelegateHooks::shared().showAlert(
                zpwithdrawform::filled(localized("ZPWithdrawAcc_EnterField"), qv_placeholderArray[i]));
            return;
        }
        record["otherNode" + std::to_string(i + 1)] = text;
    }
    // No wait indicator.
    postAccount(record, false);
}
