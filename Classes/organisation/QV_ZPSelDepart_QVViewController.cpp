/*
 * Shows the departments as a tree and hands the tapped one to the delegate. viewDidLoad builds the
 * tree and loads it from qv_dataArray, so the array has to be filled before the view loads. The
 * tree then asks numberOfChildren, child and cellForItem for its rows, and a tap goes through
 * didSelectItem to chooesDepartment, which closes the screen and queues the answer.
 */
#include "QV_ZPSelDepart_QVViewController.h"

#include "Button.h"
#include "QV_Organiz_QVTableViewCell.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"

namespace {

// Gives child an empty list to refer to when an item is not a department; being static, it
// outlives the call.
const std::vector<QV_DepartRef>& selDepartNoDepartments() {
    static const std::vector<QV_DepartRef> none;
    return none;
}

} // namespace

QV_ZPSelDepart_QVViewController::QV_ZPSelDepart_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSelDepart_QVViewController::~QV_ZPSelDepart_QVViewController() = default;

void QV_ZPSelDepart_QVViewController::init() {
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    qv_isFreeOnClose = true;
    setTitle(localized("OrganizVC_Organiz"));
}

void QV_ZPSelDepart_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    if (qv_tableBody) qv_tableBody->setBackgroundColor(platform::Color::fromRgb(0xE0EEEE));
    // The tree is added to view() and not to the body, so it takes the body's frame, or the whole
    // view when there is no body.
    const platform::Rect body = qv_tableBody ? qv_tableBody->frame() : view()->bounds();
    tree_ = QV_makeOrganizTreeView(body, kRowHeight);
    auto self = std::dynamic_pointer_cast<QV_ZPSelDepart_QVViewController>(shared_from_this());
    tree_->setDataSource(std::static_pointer_cast<platform::TreeViewDataSource>(self));
    tree_->setDelegate(std::static_pointer_cast<platform::TreeViewDelegate>(self));
    view()->addSubview(tree_);
    treeView = tree_;
    tree_->tableView()->setEmptyText(localized("ZPEmpty_Departments"));
    // Without departments nothing is loaded or expanded.
    if (qv_dataArray.empty()) return;
    tree_->reloadData();
    for (const auto& top : qv_dataArray) tree_->expandItem(top, true, platform::TreeViewRowAnimation::Right);
}

int QV_ZPSelDepart_QVViewController::numberOfChildren(platform::TreeView&, const platform::TreeViewItemRef& item) {
    // A null item stands for the root, whose children are the entries of qv_dataArray.
    if (!item) return static_cast<int>(qv_dataArray.size());
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(item);
    return depart ? static_cast<int>(depart->departes().size()) : 0;
}

platform::TreeViewItemRef QV_ZPSelDepart_QVViewController::child(platform::TreeView&, int index,
                                                                 const platform::TreeViewItemRef& item) {
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(item);
    // A null item also makes the cast null, so it has to be tested first, or the root would look
    // like an item of another type and have no children.
    const auto& list = !item ? qv_dataArray : depart ? depart->departes() : selDepartNoDepartments();
    // The negative test comes before the cast, which would turn -1 into a huge number. In a list
    // of two, index 2 gives null.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

std::shared_ptr<platform::TableViewCell> QV_ZPSelDepart_QVViewController::cellForItem(
    platform::TreeView& tree, const platform::TreeViewItemRef& item) {
    auto cell = std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree.dequeueReusableCell(kCellIdentifier));
    if (!cell) return nullptr;
    cell->setupWithData(std::dynamic_pointer_cast<QV_DepartObject>(item), tree.levelForItem(item),
                        tree.isItemExpanded(item));
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // The cell class has an add button, but this screen only picks, so it is hidden on each row
    // handed out.
    cell->qv_additionButton->setHidden(true);
    return cell;
}

void QV_ZPSelDepart_QVViewController::didSelectItem(platform::TreeView&, const platform::TreeViewItemRef& item) {
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(item);
    // A row whose parentId tests false cannot be chosen; tapping it leaves the screen open.
    if (depart && depart->parentId) chooesDepartment(depart);
}

void QV_ZPSelDepart_QVViewController::chooesDepartment(const QV_DepartRef& depart) {
    auto target = delegate.lock();
    // Without a delegate the screen stays open too, as this returns before actionQuit.
    if (!target || !depart) return;
    actionQuit();
    // The queued call holds the delegate and the department by shared pointer and uses nothing of
    // this controller, so both last until it runs, even if the screen is gone by then.
    platform::RunLoop::main().post([target, depart] { target->selNewDepartmentWith(depart); });
}
