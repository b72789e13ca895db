/*
 * Shows who has read a group message and when, one table row for each stored receipt. On load the
 * list turns both pull controls off and copies the message's receipts into array, which then
 * answers the table's row count and cell requests. A cell is handed the room before its data,
 * because the name lookup falls back on the room's members. The name and time texts come from
 * static functions that keep no state.
 */
#include "QV_ZPReadList_QVVC.h"

#include "Label.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TableView.h"
#include "TimeUtil.h"
#include "UIView+Frame.h"
#include "UIView+QV_HeaderRadius.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPServer+Avatar.h"
#include "memberData.h"

#include <cstdlib>

// ---- the cell

QV_ZPReadList_QVCell::QV_ZPReadList_QVCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = platform::Screen::width();
    const auto& content = contentView();
    headImageView = std::make_shared<QV_ZPImageView>(platform::Rect(13, 5, 50, 50));
    headImageView->setUserInteractionEnabled(false);
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, 0);
    content->addSubview(headImageView);
    nameLable = UIView_Frame::createLab(platform::Rect(80, 9, width - 140, 20), platform::Font::systemFont(15),
                                       platform::Color::blackColor(), std::string());
    content->addSubview(nameLable);
    subLabel = UIView_Frame::createLab(platform::Rect(80, 23, width - 60, 35), platform::Font::systemFont(12),
                                      platform::Color::lightGrayColor(), std::string());
    content->addSubview(subLabel);
    timeLabel = UIView_Frame::createLab(platform::Rect(width - 220, 9, 200, 20), platform::Font::systemFont(11),
                                       platform::Color::lightGrayColor(), std::string());
    timeLabel->setTextAlignment(platform::TextAlignment::Right);
    content->addSubview(timeLabel);
    // The line ends exactly at the row's lower edge, 59.5 + 0.5 = 60, so a change of kRowHeight
    // has to move it too.
    separator = std::make_shared<platform::View>(platform::Rect(0, 59.5, width, 0.5));
    separator->setBackgroundColor(ZPHouseStyle::kCardLine);
    content->addSubview(separator);
}

QV_ZPReadList_QVCell::~QV_ZPReadList_QVCell() = default;

void QV_ZPReadList_QVCell::setData(const QV_ZPUserObject& reader) {
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(reader.userId, reader.userNickname,
                                                                      headImageView);
    nameLable->setText(QV_ZPReadList_QVVC::readerName(reader, room.get()));
    subLabel->setText(reader.userId);
    // Written even without a time, because a reused cell would otherwise keep the previous
    // reader's text.
    timeLabel->setText(reader.timeSend ? QV_ZPReadList_QVVC::readingTimeText(*reader.timeSend) : std::string());
}

// ---- the list

QV_ZPReadList_QVVC::QV_ZPReadList_QVVC() : QV_ZPTableViewController(kScreenDefaults) {
    isFrom = 3; // no pull controls
}

QV_ZPReadList_QVVC::~QV_ZPReadList_QVVC() = default;

std::string QV_ZPReadList_QVVC::readerName(const QV_ZPUserObject& reader, const QV_RoomData* room) {
    if (!reader.userNickname.empty()) return reader.userNickname;
    if (!room) return {};
    // Member ids are compared as numbers while the receipt holds text, so the id is parsed first.
    char* end = nullptr;
    const long long id = std::strtoll(reader.userId.c_str(), &end, 10);
    // strtoll leaves end at the start when it finds no digits: "abc" gives an empty name here and
    // is not looked up as member 0.
    if (end == reader.userId.c_str()) return {};
    for (const auto& member : room->members) {
        // The first member with the id settles the name, even when both of its names are missing
        // and the result is empty.
        if (!member || member->userId != id) continue;
        if (member->lordRemarkName && !member->lordRemarkName->empty()) return *member->lordRemarkName;
        return member->userNickName.value_or(std::string());
    }
    return {};
}

std::string QV_ZPReadList_QVVC::readingTimeText(double seconds) {
    // The escaped bytes are the UTF-8 form of the full-width colon. The date pattern has no year.
    return localized("ZP_ReadingTime") + "\xEF\xBC\x9A" + TimeUtil::formatDate(seconds, "MM-dd HH:mm");
}

void QV_ZPReadList_QVVC::init() {
    setTitle(localized("ZP_ReadList"));
}

void QV_ZPReadList_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    getLocData();
}

void QV_ZPReadList_QVVC::getLocData() {
    // Cleared first, so a missing message or a fetch without a result ends in an empty list and
    // not in old rows.
    array.clear();
    if (msg)
        if (auto readers = msg->fetchReadList()) array = std::move(*readers);
    if (tableView) tableView->reloadData();
}

int QV_ZPReadList_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

std::shared_ptr<platform::TableViewCell> QV_ZPReadList_QVVC::cellForRow(platform::TableView& table,
                                                                       const platform::IndexPath& indexPath) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // class; a new one is built in either case.
    auto cell = std::dynamic_pointer_cast<QV_ZPReadList_QVCell>(
        table.dequeueReusableCell(QV_ZPReadList_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ZPReadList_QVCell>(QV_ZPReadList_QVCell::kReuseIdentifier);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // Set on each use and before setData(), which passes it to readerName().
    cell->room = room;
    const bool inList = indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < array.size();
    if (inList && array[static_cast<size_t>(indexPath.row)]) cell->setData(*array[static_cast<size_t>(indexPath.row)]);
    return cell;
}
