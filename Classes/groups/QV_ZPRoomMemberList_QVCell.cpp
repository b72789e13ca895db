/*
 * Builds, places and fills one member row. The constructor creates the subviews once, setData()
 * then draws a member into them, and layoutSubviews() positions them, run again after each
 * setData() because the role label's width depends on its text. setData() reads curManager, room
 * and role, so these must be set before it is called. State, mute time and grade come from the
 * member's entry in the room, the name from the record passed in. The static helpers for elapsed
 * time and display names need no row; the member screen uses the latter for its search and its
 * rename editor.
 */
#include "QV_ZPRoomMemberList_QVCell.h"

#include "Clock.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPMemberRole.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Rect;

namespace {

constexpr const char* kMemberCellFont = "PingFangSC-Regular";
constexpr double kMemberCellNameSize = 16;
constexpr double kMemberCellStateSize = 12;
constexpr double kMemberCellGap = 10;      // avatar to separator
constexpr double kMemberCellTextGap = 20;  // avatar to texts
constexpr double kMemberCellTextEnd = 70;  // texts end before the right edge
constexpr double kMemberCellRoleWidth = 50;
constexpr double kMemberCellRoleInset = 60;
constexpr double kMemberCellMarkInset = 30;
constexpr double kMemberCellMarkY = 20;
constexpr int64_t kMemberCellMaxGrade = 10;
// A time written with more digits than this is in milliseconds.
constexpr size_t kMemberCellSecondDigits = 10;

// The badge's picture of a grade level 1 to 10: "grade_01" ... "grade_10".
std::string memberCellGradeImage(int64_t level) {
    // Sixteen bytes hold "grade_" and the two digits of levels 1 to 10 with room to spare; level 7
    // gives "grade_07".
    char name[16];
    std::snprintf(name, sizeof name, "grade_%02lld", static_cast<long long>(level));
    return name;
}

// The count goes straight in front of the localized text, so any space between them must be part
// of that text.
std::string memberCellAgo(int64_t count, const char* key) { return std::to_string(count) + localized(key); }

} // namespace

std::shared_ptr<QV_ZPRoomMemberList_QVCell> QV_ZPRoomMemberList_QVCell::initWithStyle(
    platform::TableViewCellStyle style, const std::string& reuseIdentifier) {
    return std::make_shared<QV_ZPRoomMemberList_QVCell>(style, reuseIdentifier);
}

QV_ZPRoomMemberList_QVCell::QV_ZPRoomMemberList_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    customView();
}

// Runs once from the constructor; the other methods use these subviews without a null check. The
// order of addSubview() is the stacking order, which puts the grade badge over the corner of the
// avatar.
void QV_ZPRoomMemberList_QVCell::customView() {
    const auto& content = contentView();
    const auto& factory = UIFactory::sharedUIFactory();
    headImageView = std::make_shared<QV_ZPImageView>();
    headImageView->setUserInteractionEnabled(false);
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, 0);
    headImageView->setBorderColor(platform::Color::darkGrayColor());
    content->addSubview(headImageView);

    gradeImageView = std::make_shared<QV_ZPImageView>();
    gradeImageView->setUserInteractionEnabled(false);
    gradeImageView->setImage(QV_SkinManage::imageNamed(memberCellGradeImage(1)));
    content->addSubview(gradeImageView);

    separator_ = std::make_shared<platform::View>();
    separator_->setBackgroundColor(factory.globalBgColor);
    content->addSubview(separator_);

    nameLabel = std::make_shared<platform::Label>();
    nameLabel->setFont(platform::Font::named(kMemberCellFont, kMemberCellNameSize));
    nameLabel->setTextColor(nameColor());
    content->addSubview(nameLabel);

    stateLabe = std::make_shared<platform::Label>();
    stateLabe->setFont(platform::Font::systemFont(kMemberCellStateSize));
    stateLabe->setBackgroundColor(platform::Color::whiteColor());
    stateLabe->setTextColor(lastOnlineColor());
    content->addSubview(stateLabe);

    roleLabel = std::make_shared<platform::Label>();
    roleLabel->setFont(platform::Font::named(kMemberCellFont, kMemberCellNameSize));
    roleLabel->setTextColor(roleColor());
    roleLabel->setTextAlignment(platform::TextAlignment::Right);
    roleLabel->setText(localized("ZPGroup_Owner"));
    roleLabel->setHidden(true);
    content->addSubview(roleLabel);

    jinyanyinshenImageV = std::make_shared<platform::ImageView>();
    jinyanyinshenImageV->setHidden(true);
    content->addSubview(jinyanyinshenImageV);

    bottomLine_ = std::make_shared<platform::View>();
    bottomLine_->setBackgroundColor(factory.globalBgColor);
    content->addSubview(bottomLine_);
}

void QV_ZPRoomMemberList_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    // A row that has no size yet is laid out at the screen's width, so the texts don't collapse to
    // nothing.
    const double width = bounds().width() > 0 ? bounds().width() : platform::Screen::width();
    const Rect avatar = avatarFrame();
    headImageView->setFrame(avatar);
    // The badge shares the avatar's bottom right corner: the avatar ends at (56, 51), so the
    // 16-point badge starts at (40, 35).
    gradeImageView->setFrame(
        Rect(avatar.maxX() - kGradeSide, avatar.maxY() - kGradeSide, kGradeSide, kGradeSide));
    separator_->setFrame(Rect(avatar.maxX() + kMemberCellGap, 0, 1, kRowHeight));
    const double textX = avatar.maxX() + kMemberCellTextGap;
    // With a width of 375 the texts start at 76 and get 375 - 70 - 76 = 229 points; a very narrow
    // row gets 0, not a negative width.
    const double textWidth = std::max(0.0, width - kMemberCellTextEnd - textX);
    nameLabel->setFrame(Rect(textX, 8, textWidth, 25));
    stateLabe->setFrame(Rect(textX, 33, textWidth, 20));
    // 50 wide from 60 before the right edge; a longer role text grows to
    // the left so that it shows whole.
    const double roleRight = width - kMemberCellRoleInset + kMemberCellRoleWidth;
    // std::clamp needs its lower bound not to exceed the upper one, which holds for rows at least
    // 100 wide. At 375 the right end is 365, so a text 80 wide starts at 285.
    const double roleWidth =
        std::clamp(roleLabel->sizeThatFits(platform::Size(width, 20)).width, kMemberCellRoleWidth, width / 2);
    roleLabel->setFrame(Rect(roleRight - roleWidth, avatar.midY() - 10, roleWidth, 20));
    // The mark ends 10 points before the right edge, just as the role label does, so the two would
    // overlap. setData() therefore hides the mark when it shows the label.
    jinyanyinshenImageV->setFrame(Rect(width - kMemberCellMarkInset, kMemberCellMarkY, kMarkSide, kMarkSide));
    bottomLine_->setFrame(Rect(0, kRowHeight - 1, width, 1));
}

void QV_ZPRoomMemberList_QVCell::prepareForReuse() {
    platform::TableViewCell::prepareForReuse();
    // A reused row keeps nothing of the member it showed.
    stateLabe->setText("");
    gradeImageView->setHidden(true);
    // setData() leaves the picture alone for a grade above 10, so without this reset such a row
    // would show the badge of the member drawn before.
    gradeImageView->setImage(QV_SkinManage::imageNamed(memberCellGradeImage(1)));
    jinyanyinshenImageV->setHidden(true);
    roleLabel->setHidden(true);
}

std::string QV_ZPRoomMemberList_QVCell::dateTimeDifferenceWithStartTime(int64_t time) {
    // The sign is dropped before the digits are counted, so a minus doesn't count as one.
    // 1700000000000 has 13 digits and becomes 1700000000.
    if (std::to_string(time < 0 ? -time : time).size() > kMemberCellSecondDigits) time /= 1000;
    const int64_t d = static_cast<int64_t>(std::floor(platform::wallNow())) - time;
    if (d < 0) return localized("TimeUtil_Utill");
    // The divisions round down: 90 seconds give 1 minute and 7199 seconds give 1 hour. The limits
    // must stay in ascending order, as the first one that fits decides the unit.
    if (d < 60) return memberCellAgo(d, "SECONDS_AGO");
    if (d < 3600) return memberCellAgo(d / 60, "MINUTES_AGO");
    if (d < 86400) return memberCellAgo(d / 3600, "ZP_HoursAgo");
    if (d < 2592000) return memberCellAgo(d / 86400, "ZP_DaysAgo");
    if (d < 31104000) return memberCellAgo(d / 2592000, "ZP_MonthAgo");
    return memberCellAgo(d / 31104000, "ZP_YearsAgo");
}

std::string QV_ZPRoomMemberList_QVCell::displayName(const memberData& member, int64_t ownerId) {
    return displayName(member, ownerId, QV_ZPUserObject::remarkNamesOf({member.userId}));
}

std::string QV_ZPRoomMemberList_QVCell::displayName(const memberData& member, int64_t ownerId,
                                                    const std::unordered_map<int64_t, std::string>& remarks) {
    // Without a signed-in user this is empty, which equals no number written as text, so the
    // owner's remark is skipped.
    const std::string myId = ZPServer::sharedServer().myself ? ZPServer::sharedServer().myself->userId : "";
    if (std::to_string(ownerId) == myId && !member.lordRemarkName.value_or("").empty())
        return *member.lordRemarkName;
    if (const auto remark = remarks.find(member.userId); remark != remarks.end()) return remark->second;
    return member.userNickName.value_or("");
}

// Clears the text first, so a null entry, an unknown state or an offline member without a time
// leaves the label blank.
void QV_ZPRoomMemberList_QVCell::drawState(const memberData* entry) {
    stateLabe->setText("");
    if (!entry) return;
    if (entry->onLineState == 1) {
        stateLabe->setText(localized("ZPMember_Online"));
        stateLabe->setTextColor(onlineColor());
    } else if (entry->onLineState == 0 && entry->offlineTime != 0) {
        std::string text = localized("ZPMember_LastOnline");
        // The elapsed time takes the place of the first "%@"; a localized text without one is
        // shown as it is.
        if (auto at = text.find("%@"); at != std::string::npos)
            text.replace(at, 2, dateTimeDifferenceWithStartTime(entry->offlineTime));
        stateLabe->setText(text);
        stateLabe->setTextColor(lastOnlineColor());
    }
}

// A null member is remembered as the row's data, but nothing is redrawn.
void QV_ZPRoomMemberList_QVCell::setData(const std::shared_ptr<memberData>& member) {
    data_ = member;
    if (!member) return;
    const std::string id = std::to_string(member->userId);
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(nlohmann::json(id),
                                                                      member->userNickName.value_or(""), headImageView);
    const auto entry = room ? room->getMember(id) : nullptr;
    drawState(entry.get());
    // talkTime is the moment the mute ends, in seconds, and that moment still counts as muted. A
    // value of 0 lies in the past and means not muted, as does a missing entry.
    const bool muted = entry && platform::wallNow() <= entry->talkTime;
    // Set on each call, because the row may still hold the invisible mark from an earlier member.
    jinyanyinshenImageV->setImage(QV_SkinManage::imageNamed(kMuteMark));
    jinyanyinshenImageV->setHidden(!muted);
    roleLabel->setHidden(true);
    // The owner and administrators get a visible label and lose the mark. A monitor's mark is
    // hidden and his label text is set but stays hidden. For an invisible member the other mark
    // replaces the mute mark, even if he is muted. Any other role keeps the mute mark as decided
    // above.
    switch (role) {
    case zpmember::kOwner:
        roleLabel->setText(localized("ZPGroup_Owner"));
        roleLabel->setHidden(false);
        jinyanyinshenImageV->setHidden(true);
        break;
    case zpmember::kAdmin:
        roleLabel->setText(localized("ZPGroup_Admin"));
        roleLabel->setHidden(false);
        jinyanyinshenImageV->setHidden(true);
        break;
    case zpmember::kMonitor:
        roleLabel->setText(localized("ZPMonitorPerson"));
        jinyanyinshenImageV->setHidden(true);
        break;
    case zpmember::kInvisible:
        roleLabel->setText(localized("ZPInvisibleMan"));
        jinyanyinshenImageV->setImage(QV_SkinManage::imageNamed(kInvisibleMark));
        jinyanyinshenImageV->setHidden(false);
        break;
    default: roleLabel->setText(localized("ZPGroup_RoleNormal")); break;
    }
    // Text that is no user id counts as owner 0.
    const int64_t owner = memberData::userIdFromText(curManager).value_or(0);
    nameLabel->setText(displayName(*member, owner));
    const int64_t vip = entry ? entry->vip : 0;
    // Grade 0, or no entry, hides the badge. A grade outside 1 to 10 shows it with the picture it
    // already has.
    gradeImageView->setHidden(vip == 0);
    if (vip >= 1 && vip <= kMemberCellMaxGrade)
        gradeImageView->setImage(QV_SkinManage::imageNamed(memberCellGradeImage(vip)));
    // The role text may have changed, and the label's width is measured in layoutSubviews().
    setNeedsLayout();
}
