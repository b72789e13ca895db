#pragma once

#include "TableViewCell.h"
#include "ZPHouseStyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform
class QV_RoomData;
class QV_ZPImageView;
class memberData;

// One 60-point row of a group's member list and of the removal screen: the
// avatar with its grade badge, the member's name as the signed-in user sees
// it, when the member was last online, a role label for the owner and the
// administrators and a mark for a muted or an invisible member. It only
// draws; the screens handle the taps.
//
// The screens set curManager, room and role, then setData(), which draws
// the whole row from the member's entry in room->members (state, mute time,
// grade) and from the stored record (name). A member without an entry, or
// an entry without a last-online time, shows no state; a last-online time
// in the future reads as just now. Main thread only.
class QV_ZPRoomMemberList_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPRoomMemberList_QVCell";
    static constexpr double kRowHeight = 60;
    static platform::Rect avatarFrame() { return {14, 9, 42, 42}; }
    static constexpr double kGradeSide = 16;
    static constexpr double kMarkSide = 20;
    static constexpr const char* kMuteMark = "icon_jinyanbiaozhi";
    static constexpr const char* kInvisibleMark = "icon_yinshenbiaozhi";
    static platform::Color onlineColor() { return platform::Color::fromRgb(0x1194F5); }    // 17, 148, 245
    static platform::Color lastOnlineColor() { return platform::Color::fromRgb(0x999999); } // 153, 153, 153
    static platform::Color nameColor() { return ZPHouseStyle::kBodyText; }       // 58, 64, 76
    static platform::Color roleColor() { return platform::Color::fromRgb(0x8F9CBB); }       // 143, 156, 187

    static std::shared_ptr<QV_ZPRoomMemberList_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                                     const std::string& reuseIdentifier);
    QV_ZPRoomMemberList_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "QV_ZPRoomMemberList_QVCell"; }

    // The room owner's user id as text.
    std::string curManager;
    std::shared_ptr<QV_RoomData> room;
    // The member's role by its room entry; 0 without one.
    int32_t role = 0;
    const std::shared_ptr<memberData>& data() const { return data_; }
    void setData(const std::shared_ptr<memberData>& member);

    // How long ago a moment was (seconds since 1970, or milliseconds when
    // written with more than ten digits), as "59 seconds ago", "1 minute
    // ago" ... "2 years ago" (months of 30 days, years of 360); a moment
    // in the future is just now.
    static std::string dateTimeDifferenceWithStartTime(int64_t time);
    // The name the signed-in user sees for a member of a room owned by
    // `ownerId`: for the owner his own remark for the member, then his
    // friend remark, then the nickname; for anyone else the friend remark,
    // then the nickname.
    static std::string displayName(const memberData& member, int64_t ownerId);
    // The same with the friend remarks already read (for many members at
    // once: QV_ZPUserObject::remarkNamesOf).
    static std::string displayName(const memberData& member, int64_t ownerId,
                                   const std::unordered_map<int64_t, std::string>& remarks);

    std::shared_ptr<QV_ZPImageView> headImageView;
    std::shared_ptr<QV_ZPImageView> gradeImageView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> stateLabe;
    std::shared_ptr<platform::Label> roleLabel;
    std::shared_ptr<platform::ImageView> jinyanyinshenImageV;

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void customView();
    void drawState(const memberData* entry);

    std::shared_ptr<memberData> data_;
    std::shared_ptr<platform::View> separator_;
    std::shared_ptr<platform::View> bottomLine_;
};
