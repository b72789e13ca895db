#pragma once

#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
class View;
} // namespace platform
class QV_RoomData;
class QV_ZPImageView;
class QV_ZPMessageObject;
class QV_ZPUserObject;

// One reader of the group read list: the avatar, the name, the user id and
// the reading time. Set `room` before setData().
class QV_ZPReadList_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "readListCell";

    explicit QV_ZPReadList_QVCell(std::string reuseIdentifier);
    ~QV_ZPReadList_QVCell() override;

    std::shared_ptr<QV_RoomData> room;
    std::shared_ptr<QV_ZPImageView> headImageView;
    std::shared_ptr<platform::Label> nameLable;
    std::shared_ptr<platform::Label> subLabel;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::View> separator;

    // Fills the cell from one reader record (userId, userNickname, timeSend).
    void setData(const QV_ZPUserObject& reader);
};

// Who has read a group message, with the time of each reading: one row per
// read receipt stored in the conversation's table (the message's
// fetchReadList()), in the order they were stored. Nothing is asked of the
// server, and receipts arriving while the list is open are not added.
//
// Create it with std::make_shared, set `msg` and `room`, call init(), then
// push it. Main thread only.
class QV_ZPReadList_QVVC : public QV_ZPTableViewController {
public:
    static constexpr double kRowHeight = 60;

    QV_ZPReadList_QVVC();
    ~QV_ZPReadList_QVVC() override;

    std::shared_ptr<QV_ZPMessageObject> msg;
    // The room, for the names of readers whose receipt carries none.
    std::shared_ptr<QV_RoomData> room;

    void init();
    void viewDidLoad() override;
    // Reads the readers from the store and reloads the table.
    void getLocData();

    // A reader's shown name: the receipt's sender name, else the member's
    // remark from the owner, else the member's nickname, else "".
    static std::string readerName(const QV_ZPUserObject& reader, const QV_RoomData* room);
    // "<ZP_ReadingTime>：MM-dd HH:mm".
    static std::string readingTimeText(double seconds);

    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override {}

    std::vector<std::shared_ptr<QV_ZPUserObject>> array;
};
