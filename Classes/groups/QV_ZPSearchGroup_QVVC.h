#pragma once

#include "QV_ZPTableViewController.h"
#include "RunLoop.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QV_ZPInput_QVVC;
class QV_ZPRoomObject;
class QV_ZPRoomObjectDelegate;

// The public groups whose name matches a text, as "room/list" pages them
// ("roomName"; more than 11 rows in a reply turn the load-more control
// on), and entering one: a stored group the user is in (groupStatus 0)
// opens its chat at once; a room that verifies joins, owned by someone
// else, only sends its owner the join request (type 916, "isInvite" true)
// with a reason and joins nothing; any other room is joined over XMPP, then
// the user registers as a member ("room/member/update") and its chat opens.
// A row shows "name(size people)", the description, the creation time and
// the room's avatar by its JID.
//
// The my-groups list opens it from the group-search input screen. Create it
// with std::make_shared, set `searchName`, init(), push. Main thread only.
class QV_ZPSearchGroup_QVVC : public QV_ZPTableViewController, public ZPSelectorTarget {
public:
    using Entry = nlohmann::json;
    static constexpr size_t kPullUpAbove = 11;
    static constexpr double kRowHeight = 64;
    static constexpr double kJoinWaitSeconds = 30;
    static constexpr const char* kCellIdentifier = "groupQV_ZP_QVCell";
    static constexpr const char* kTimeFormat = "MM-dd HH:mm";

    QV_ZPSearchGroup_QVVC();
    ~QV_ZPSearchGroup_QVVC() override;
    void init();

    std::string searchName;
    // The rows, in the server's order.
    std::vector<Entry> array;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    // The row being entered.
    std::size_t sel = 0;
    // The pending join request's room and owner.
    std::string roomJid;
    std::string roomUserId;
    std::string roomUserName;
    // The reason dialog while it is shown.
    std::weak_ptr<QV_ZPInput_QVVC> reasonInput;

    void QV_getServerData() override;
    // The reply of "room/list".
    void roomListArrived(const nlohmann::json& list);
    void onInputHello(QV_ZPInput_QVVC& input);
    void xmppRoomDidJoin(QV_ZPRoomObject& room);
    void showChatView();
    // The row's title: "name(size people)".
    static std::string rowTitle(const Entry& entry);

    // ---- the table
    int numberOfSections(platform::TableView&) override { return 1; }
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    const Entry* selected() const;

    std::shared_ptr<QV_ZPRoomObjectDelegate> joinDelegate_;
    platform::TimerToken joinTimer_;
    bool initialised_ = false;
};
