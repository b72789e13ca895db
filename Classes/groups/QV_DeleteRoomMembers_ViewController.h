#pragma once

#include "QCheckBox.h"
#include "QV_AddressbookSuper_QVController.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "ZPHouseStyle.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QV_DeleteRoomMembers_ViewController;
class QV_RoomData;
class QV_ZPRoomObject;
class memberData;

// Told which members a removal took out of the room (their ids as text).
class DeleteRoomMembersDelegate {
public:
    virtual ~DeleteRoomMembersDelegate() = default;
    virtual void deleteRoomMembers(QV_DeleteRoomMembers_ViewController& screen,
                                   const std::vector<std::string>& members) = 0;
};

// The owner or an administrator ticks members and removes them in one
// request. The members are listed as the member list lists them (managers
// first, the rest by initial, search); the owner may tick anyone but
// himself, an administrator only ordinary members. The user's role is read
// from the room's member table when the screen opens. After the server's
// answer the members it removed ("delSucceedUserId"; all ticked when the
// answer names none) leave the live room, the room record and the table;
// the others stay, unticked.
//
// The opener (the group information page) joins the room through the pool
// and sets room, chatRoom and delegate, then init(), then pushes it. Main
// thread only.
class QV_DeleteRoomMembers_ViewController : public QV_AddressbookSuper_QVController, public QCheckBoxDelegate {
public:
    static constexpr double kSearchBarHeight = 44;
    static constexpr double kBoxSide = 20;
    static constexpr double kBoxInset = 30;
    static constexpr double kBoxTop = 20;
    static constexpr int kTagRows = 1000;
    static platform::Color confirmColor() { return ZPHouseStyle::kHouseRed; } // 239, 60, 52

    QV_DeleteRoomMembers_ViewController();
    ~QV_DeleteRoomMembers_ViewController() override;
    void init();

    std::shared_ptr<QV_RoomData> room;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    std::weak_ptr<DeleteRoomMembersDelegate> delegate;

    std::shared_ptr<QV_ZPUserObject> user;
    std::vector<std::shared_ptr<memberData>> array;
    std::vector<std::shared_ptr<memberData>> managerMemberDataArr;
    std::vector<std::string> indexArray;
    std::vector<std::vector<std::shared_ptr<memberData>>> letterResultArr;
    // The members that match the search (the base's searchArray holds
    // contact rows and stays empty here).
    std::vector<std::shared_ptr<memberData>> memberSearchArray;
    // The ticked members' ids, in ticking order.
    std::vector<std::string> userIds;
    std::vector<std::shared_ptr<QCheckBox>> checkBoxArr;
    // 1 owner, 2 administrator, 0 neither.
    int roleMark = 0;
    std::shared_ptr<platform::Button> confirmButton;
    int64_t groupingsStarted() const { return groupingGeneration_; }
    int64_t groupingsShown() const { return shownGeneration_; }

    void requestData();
    void refresh();
    void QV_scrollToPageUp() override;
    void textFieldDidChange(platform::TextField& field) override;
    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;
    void confirmMethod();
    // Applies the answer of "room/members/delete".
    void membersRemoved(const nlohmann::json& dict);
    // Whether the row of that member gets a box.
    bool mayTick(const memberData& member) const;
    std::shared_ptr<memberData> memberAt(const platform::IndexPath& indexPath) const;
    zproommembers::Table table() const {
        return {isSearching(), indexArray, letterResultArr, memberSearchArray, !managerMemberDataArr.empty()};
    }

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    void customView();

    int64_t groupingGeneration_ = 0;
    int64_t shownGeneration_ = 0;
    bool initialised_ = false;
};
