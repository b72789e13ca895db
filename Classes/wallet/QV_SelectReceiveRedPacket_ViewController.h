#pragma once

#include "QCheckBox.h"
#include "QV_AddressbookSuper_QVController.h"
#include "QV_ZP_QVCell.h"
#include "ZPHouseStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class TextField;
} // namespace platform
class QV_RoomData;
class QV_ZPUserObject;

// One member of the receiver picker: the contact row in its small form
// with a check box near the right edge. A member with a remark name shows
// the nickname on the upper line and the remark under it; otherwise the
// nickname is centred as usual.
class QV_SelectReceiveRedPacket_QVCell : public QV_ZP_QVCell {
public:
    static constexpr double kBoxSide = 20;
    // The box's left edge stands this far from the row's right edge.
    static constexpr double kBoxInset = 30;
    static constexpr double kBoxTop = 20;

    static std::shared_ptr<QV_SelectReceiveRedPacket_QVCell> initWithReuseIdentifier(const std::string& identifier);
    QV_SelectReceiveRedPacket_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "QV_SelectReceiveRedPacket_QVCell"; }

    std::shared_ptr<QCheckBox> checkBox;
    // The second line's text; empty: one line.
    void setRemarkLine(const std::string& text);
    void layoutSubviews() override;

private:
    bool twoLines_ = false;
};

// The receivers of a group red packet: the room's stored members (the
// sender too, under the own nickname and remark name), in pinyin sections
// under their initials with a section index, a search by nickname or remark
// name, a check box per row and a confirm button that hands the chosen ids
// and nicknames, in the order they were chosen, to selectcClaimBlock and
// leaves. The choice outlives searches and rebuilds; nothing is fetched
// from the server and nothing is stored.
//
// The opener sets roomId, roomData and selectcClaimBlock, then init(), then
// pushes it. Main thread only.
class QV_SelectReceiveRedPacket_ViewController : public QV_AddressbookSuper_QVController, public QCheckBoxDelegate {
public:
    using ClaimBlock = std::function<void(std::vector<std::string> ids, std::vector<std::string> names)>;

    static constexpr double kSearchBarHeight = 44;
    static constexpr double kConfirmWidth = 60;
    static constexpr double kConfirmHeight = 24;
    static constexpr double kConfirmRightInset = 10;
    // A box's tag: section * kTagRows + row (a label only: a tapped member
    // is found by the row's index path).
    static constexpr int kTagRows = 1000;
    static constexpr const char* kCellIdentifier = "QV_SelectReceiveRedPacketRow";
    static constexpr const char* kTitleKey = "ZPRed_AppointReceivers";
    static constexpr const char* kNobodyChosenKey = "ZPRed_PickReceiversFirst";
    static constexpr const char* kRemarkLineKey = "ZPRed_RemarkLine";
    static platform::Color confirmColor() { return ZPHouseStyle::kHouseRed; } // 239, 60, 52

    QV_SelectReceiveRedPacket_ViewController();
    ~QV_SelectReceiveRedPacket_ViewController() override;
    void init();

    std::string roomId;
    std::shared_ptr<QV_RoomData> roomData;
    ClaimBlock selectcClaimBlock;

    // One record per member: its id, nickname and, for the user, the remark
    // name.
    std::vector<UserRef> array;
    std::vector<std::string> indexArray;
    Sections letterResultArr;
    // The chosen members' ids and nicknames, in the order chosen.
    std::vector<std::string> userIds;
    std::vector<std::string> userNames;
    // The boxes made for the rows.
    std::vector<std::shared_ptr<QCheckBox>> checkBoxArr;
    std::shared_ptr<platform::Button> confirmButton;
    // The last grouping shown (groupingsStarted() counts those started).
    int64_t groupingsShown() const { return shownGeneration_; }

    // Reads the members from the store and starts their grouping; the
    // table shows the new sections when it is done (a failed grouping keeps
    // what was shown).
    void rebuildMemberList();
    // The member shown at the row: of searchArray while searching, else of
    // its section; null outside them.
    UserRef memberAt(const platform::IndexPath& indexPath) const;
    bool isChosen(const std::string& userId) const;

    // ---- actions
    void confirmMethod();
    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;
    void textFieldDidChange(platform::TextField& field) override;
    void QV_cancelBtnAction();

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int) override { return kSectionHeaderHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    void buildConfirmButton();
    std::vector<UserRef> readMembers() const;

    int64_t shownGeneration_ = 0;
    bool initialised_ = false;
};
