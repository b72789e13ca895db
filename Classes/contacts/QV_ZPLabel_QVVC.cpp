/*
 * Shows the stored friend labels as table rows and keeps that store in line with the server. Rows
 * are filled from the store, at opening and after a merge; a server reply is first written to the
 * store and then read back, so the table does not show reply data directly. A deletion goes to the
 * server first, and the stored label and its row go when the success reply arrives. Buttons, the
 * notification and the swipe hold the screen weakly, while request callbacks use a plain pointer
 * and depend on labelReply's builder being tied to the screen. init() calls shared_from_this(), so
 * a shared_ptr must already own the screen.
 */
#include "QV_ZPLabel_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPNewLabel_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "Screen.h"
#include "UIButton+QV_Button.h"
#include "UIFactory.h"
#include "ZPContactsNotifications.h"
#include "ZPLabelMembers.h"
#include "ZPNavigation.h"
#include "ZPServer+Friend.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <utility>

using platform::Color;
using platform::Rect;

namespace {

const Color kLabelButtonTitleColor = Color::fromRgb(0x8F9CBB); // 143, 156, 187

// A label row: the name and count above the members' names, both 20
// points in from the card's sides.
class LabelListCell : public QV_AddFriend_QVCell {
public:
    using QV_AddFriend_QVCell::QV_AddFriend_QVCell;
    // The base layout runs first, so the card's width is current when it is read and these two
    // frames are the ones that stay. A card 355 wide gives labels 315 wide; one narrower than 40
    // gives 0 instead of a negative width. The lines take 8 to 28 and 29 to 47 of the 56-point
    // row.
    void layoutSubviews() override {
        QV_AddFriend_QVCell::layoutSubviews();
        const double width = std::max(0.0, bgView->bounds().width() - 40);
        titleLabel->setFrame(Rect(20, 8, width, 20));
        contentLabel->setFrame(Rect(20, 29, width, 18));
    }
};

} // namespace

QV_ZPLabel_QVVC::QV_ZPLabel_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}
QV_ZPLabel_QVVC::~QV_ZPLabel_QVVC() = default;

ZPReplyBuilder QV_ZPLabel_QVVC::labelReply(TGBaseViewController& screen, LabelOk ok) {
    // The reply runs these only while the screen lives.
    TGBaseViewController* s = &screen;
    // Shared by failure and error. The wait may not have been set yet, hence the null check.
    auto hide = [s] {
        if (s->wait) s->wait->hide();
        return 1;
    };
    return screen.reply()
        .onStart([s] { s->startWaiting(); })
        .onOk([s, ok = std::move(ok)](const nlohmann::json& dict, const nlohmann::json& array) {
            // Stopped before ok runs, so a wait that ok starts for a follow-up request is not
            // ended here.
            s->stopWaiting();
            ok(dict, array);
        })
        .onFail(hide)
        .onError(hide);
}

// The key is looked up with localized(), so callers pass a string key and not the finished title.
std::shared_ptr<platform::Button> QV_ZPLabel_QVVC::makeCardButton(const Rect& frame, const std::string& key) {
    auto& factory = UIFactory::sharedUIFactory();
    auto button = std::make_shared<platform::Button>(frame);
    button->setBackgroundColor(Color::whiteColor());
    button->setCornerRadius(factory.cardCornerRadius);
    button->setBorderColor(factory.cardBorderColor);
    button->setBorderWidth(factory.cardBorderWithd);
    button->setTitle(localized(key));
    button->setTitleColor(kLabelButtonTitleColor);
    button->titleLabel()->setFont(platform::Font::systemFont(15));
    button->setImage(QV_SkinManage::imageNamed("QV_label_add"));
    // Called last, once the title, font and picture it arranges are in place.
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*button, UIButton_QV_Button::kImageLeftTitleRight, 12);
    return button;
}

// No request is made at opening: the rows come from the store until a pull-down or the refresh
// notification.
void QV_ZPLabel_QVVC::init() {
    isFrom = 2;
    setTitle(localized("ZP_Label"));
    QV_createHeadAndFoot();
    setQv_isShowFooterPull(false);
    setQv_isShowHeaderPull(true);
    auto& factory = UIFactory::sharedUIFactory();
    tableView->setBackgroundColor(factory.globalBgColor);
    // Must come before makeEmptyView below, whose argument is whether array is empty.
    loadStored();

    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(Rect(0, 0, width, kHeaderHeight));
    // With the header 79 tall, the button leaves 12 points above and 12 below: 12 + 55 + 12.
    newLabelButton = makeCardButton(Rect(10, 12, width - 20, 55), "ZP_NewLabel");
    // The screen owns the button and the button owns its handler, so a strong pointer in the
    // handler would keep the screen alive for good.
    std::weak_ptr<QV_ZPLabel_QVVC> weak = std::static_pointer_cast<QV_ZPLabel_QVVC>(shared_from_this());
    newLabelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto list = weak.lock()) list->openForm(nullptr);
    });
    header->addSubview(newLabelButton);
    tableView->setTableHeaderView(header);
    makeEmptyView(array.empty());
    tableView->reloadData();
    qv_addObserver(zpcontacts::kLabelVCRefreshNotification, [weak](const platform::Notification&) {
        if (auto list = weak.lock()) list->refreshNotif();
    });
}

// Needs view() and qv_heightHeader, since the frame is taken from them once, here. `placed`
// decides whether the view is put on screen at all.
void QV_ZPLabel_QVVC::makeEmptyView(bool placed) {
    const Rect bounds = view()->bounds();
    // Starts below the top bar and is shorter by the same amount, so it ends at the screen's lower
    // edge.
    emptyView = std::make_shared<platform::View>(
        Rect(0, qv_heightHeader, bounds.width(), bounds.height() - qv_heightHeader));
    emptyView->setBackgroundColor(Color::whiteColor());
    const double width = bounds.width();
    auto none = std::make_shared<platform::Label>(Rect(0, 200, width, 20));
    none->setText(localized("ZP_NoLabel"));
    none->setFont(platform::Font::systemFont(17));
    none->setTextColor(Color::grayColor());
    none->setTextAlignment(platform::TextAlignment::Center);
    emptyView->addSubview(none);
    auto find = std::make_shared<platform::Label>(Rect(0, none->frame().maxY() + 10, width, 20));
    find->setText(localized("ZP_LabelFindContacts"));
    find->setFont(platform::Font::systemFont(15));
    find->setTextColor(Color::grayColor());
    find->setTextAlignment(platform::TextAlignment::Center);
    emptyView->addSubview(find);
    // Positions follow from the labels above: the first ends at 220, the second runs from 230 to
    // 250, and the button from 400 to 450, measured inside the empty view.
    emptyViewButton = std::make_shared<platform::Button>(Rect(20, find->frame().maxY() + 150, width - 40, 50));
    emptyViewButton->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    emptyViewButton->setTitle(localized("ZP_NewLabel"));
    emptyViewButton->setTitleColor(Color::whiteColor());
    emptyViewButton->setCornerRadius(3);
    std::weak_ptr<QV_ZPLabel_QVVC> weak = std::static_pointer_cast<QV_ZPLabel_QVVC>(shared_from_this());
    emptyViewButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto list = weak.lock()) list->openForm(nullptr);
    });
    emptyView->addSubview(emptyViewButton);
    if (placed) view()->addSubview(emptyView);
    emptyView->setHidden(!placed);
}

// Replaces array as a whole, so a row index taken before the call may mean another label
// afterwards. Each label is pruned before the table shows it.
void QV_ZPLabel_QVVC::loadStored() {
    array = QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal();
    for (const auto& label : array)
        if (label) ZPLabelMembers::prune(*label);
}

// The form gets the row's own label object, not a copy, so what it changes there is changed for
// this list too. labelObj is set before init(), which can then already tell an existing label from
// a new one.
void QV_ZPLabel_QVVC::openForm(const std::shared_ptr<QV_ZPLabelObject>& label) {
    auto form = std::make_shared<QV_ZPNewLabel_QVVC>();
    form->setTitle(localized(label ? "ZP_SettingLabel" : "ZP_NewLabel"));
    form->labelObj = label;
    form->init();
    ZPNavigation::push(form);
}

void QV_ZPLabel_QVVC::refreshNotif() {
    // The list is the reply's second value, the array; the dictionary is ignored.
    ZPServer::sharedServer().friends().QV_friendGroupListToView(
        labelReply(*this, [this](const nlohmann::json&, const nlohmann::json& list) { mergeServerLabels(list); }));
}

void QV_ZPLabel_QVVC::QV_scrollToPageUp() {
    // Ends the pull-down's own indicator; the request then shows the screen's wait through
    // labelReply.
    QV_stopLoading();
    refreshNotif();
}

// Stores the reply's labels, deletes the stored ones it lacks, then reloads. With 1 and 2 stored
// and a reply of 2 and 3, labels 2 and 3 are inserted, 1 is deleted, and the rows show what the
// store then holds.
void QV_ZPLabel_QVVC::mergeServerLabels(const nlohmann::json& labels) {
    // Returning here matters: with no ids collected, the deletion below would empty the store. An
    // empty array, by contrast, is a real answer and does delete every stored label.
    if (!labels.is_array()) {
        // No list: nothing to bring the store in line with.
        ZPLOG_WARN("label list: the server's reply holds no list; the stored labels are kept");
        return;
    }
    std::set<std::string> listed;
    for (const auto& entry : labels) {
        auto label = QV_ZPLabelObject::labelFromServerDictionary(entry);
        if (!label) continue;
        listed.insert(label->groupId);
        label->insert();
    }
    // Runs after the inserts, over a freshly fetched list, so labels just added are seen too and
    // kept because their ids are in `listed`.
    for (const auto& stored : QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal())
        if (stored && !listed.count(stored->groupId)) stored->delete_();
    // array must be refilled before the empty view and the table are updated, as both depend on
    // its size.
    loadStored();
    if (emptyView) emptyView->setHidden(!array.empty());
    if (tableView) tableView->reloadData();
}

// The label is remembered by group id and not by row, because a merge or another deletion can move
// the rows before the answer comes. A row outside the list sends nothing.
void QV_ZPLabel_QVVC::deleteLabelAt(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= array.size()) return;
    currentLabelObj = array[static_cast<std::size_t>(row)];
    const std::string groupId = currentLabelObj->groupId;
    ZPServer::sharedServer().friends().QV_friendGroupDeleteWithGroupId(
        groupId, labelReply(*this, [this, groupId](const nlohmann::json&, const nlohmann::json&) {
            labelDeleted(groupId);
        }));
}

// Looks the label up again by id. If a merge has removed it in the meantime, nothing is left to
// do.
void QV_ZPLabel_QVVC::labelDeleted(const std::string& groupId) {
    auto gone = std::find_if(array.begin(), array.end(), [&](const auto& l) { return l && l->groupId == groupId; });
    if (gone == array.end()) return;
    (*gone)->delete_();
    // The stored label is deleted first, since erasing the entry makes the iterator to it invalid.
    array.erase(gone);
    // A second deletion may have been started since. If A and then B were swiped, the answer for A
    // leaves B as the current label.
    if (currentLabelObj && currentLabelObj->groupId == groupId) currentLabelObj.reset();
    if (tableView) tableView->reloadData();
}

// ---- the table ------------------------------------------------------------------------------------

int QV_ZPLabel_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPLabel_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

std::shared_ptr<platform::TableViewCell> QV_ZPLabel_QVVC::cellForRow(platform::TableView& table,
                                                                     const platform::IndexPath& indexPath) {
    static constexpr const char* kReuse = "QV_AddFriend_QVCell";
    // A cell of another class casts to null and is replaced by a new one below.
    auto cell = std::dynamic_pointer_cast<QV_AddFriend_QVCell>(table.dequeueReusableCell(kReuse));
    if (!cell) cell = std::make_shared<LabelListCell>(platform::TableViewCellStyle::Default, kReuse);
    cell->setType(QV_AddFriend_QVCell::kTitleAndDetail);
    // The card's corners depend on the row's place among all rows, so they are set again on every
    // use of a recycled cell.
    cell->setBgRoundType(QV_CardStyle_QVCell::bgRoundTypeForRow(indexPath.row, static_cast<int64_t>(array.size())));
    // A row past the end still gets a cell, because the table needs one, but without texts.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= array.size()) return cell;
    const auto& label = array[static_cast<std::size_t>(indexPath.row)];
    cell->titleLabel->setText(ZPLabelMembers::rowTitle(*label));
    cell->contentLabel->setText(ZPLabelMembers::memberNames(*label));
    cell->contentLabel->setTextAlignment(platform::TextAlignment::Left);
    return cell;
}

void QV_ZPLabel_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= array.size()) return;
    openForm(array[static_cast<std::size_t>(indexPath.row)]);
}

bool QV_ZPLabel_QVVC::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    return indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < array.size();
}

// The handler receives the path when the action is tapped, and deleteLabelAt checks the range
// again, so a list that shrank in between does no harm.
std::vector<platform::TableViewRowAction> QV_ZPLabel_QVVC::editActionsForRow(platform::TableView& table,
                                                                             const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("ZP_Delete");
    std::weak_ptr<QV_ZPLabel_QVVC> weak = std::static_pointer_cast<QV_ZPLabel_QVVC>(shared_from_this());
    action.handler = [weak](const platform::IndexPath& path) {
        if (auto list = weak.lock()) list->deleteLabelAt(path.row);
    };
    return {action};
}
