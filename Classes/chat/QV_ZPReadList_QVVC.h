#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Label;
}
class QV_RoomData;
class QV_ZPMessageObject;
class QV_ZPUserObject;

// Who has read a group message, so far in its least form: the header bar
// with its title and back button over one row per reader, in the order the
// receipts were stored, each the reader's name and the reading time. The
// readers come from the receipts in the store (the message's
// fetchReadList()); nothing is asked of the server, and receipts arriving
// while the list is open are not added.
//
// Create it with std::make_shared, set `msg` and `room`, call init(), then
// push it. Main thread only.
class QV_ZPReadList_QVVC : public TGBaseViewController {
public:
    static constexpr double kRowHeight = 60;

    QV_ZPReadList_QVVC();
    ~QV_ZPReadList_QVVC() override;

    std::shared_ptr<QV_ZPMessageObject> msg;
    // The room, for the names of readers whose receipt carries none.
    std::shared_ptr<QV_RoomData> room;

    void init();
    // Reads the readers from the store and shows them.
    void getLocData();

    // A reader's shown name: the receipt's sender name, else the member's
    // remark from the owner, else the member's nickname, else "".
    static std::string readerName(const QV_ZPUserObject& reader, const QV_RoomData* room);
    // "<ZP_ReadingTime>：MM-dd HH:mm".
    static std::string readingTimeText(double seconds);

    std::vector<std::shared_ptr<QV_ZPUserObject>> array;
    // Per reader: its name label and its time label.
    std::vector<std::shared_ptr<platform::Label>> nameLabels;
    std::vector<std::shared_ptr<platform::Label>> timeLabels;
};
