/*
 * Draws one employee's row with avatar, nickname and position badge. The constructor creates the
 * three subviews once; setupWithData then fills them for an employee and a tree level, and asks
 * for a new layout. layoutSubviews computes the frames from left to right, each starting from the
 * one before, out of level_ and the measured texts.
 */
#include "QV_Employee_QVTableViewCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

#include <algorithm>

QV_Employee_QVTableViewCell::QV_Employee_QVTableViewCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setBackgroundColor(platform::Color::whiteColor());
    setSelectedBackgroundColor(platform::Color::clearColor());
    // The x of 0 is provisional: layoutSubviews moves the avatar once the level is known.
    qv_headImageView = std::make_shared<platform::ImageView>(platform::Rect(0, kAvatarTop, kAvatarSide, kAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*qv_headImageView, 0);
    contentView()->addSubview(qv_headImageView);
    qv_customTitleLabel = std::make_shared<platform::Label>();
    qv_customTitleLabel->setFont(platform::Font::named("PingFangSC-Regular", kNameFontSize));
    qv_customTitleLabel->setTextColor(platform::Color::blackColor());
    contentView()->addSubview(qv_customTitleLabel);
    qv_positionLabel = std::make_shared<platform::Label>();
    qv_positionLabel->setFont(platform::Font::systemFont(kBadgeFontSize));
    qv_positionLabel->setTextColor(platform::Color::whiteColor());
    qv_positionLabel->setBackgroundColor(badgeColor());
    qv_positionLabel->setTextAlignment(platform::TextAlignment::Center);
    qv_positionLabel->setCornerRadius(kBadgeRadius);
    qv_positionLabel->setClipsToBounds(true);
    contentView()->addSubview(qv_positionLabel);
}

QV_Employee_QVTableViewCell::~QV_Employee_QVTableViewCell() = default;

void QV_Employee_QVTableViewCell::setupWithData(const QV_EmployeRef& employee, std::int64_t level) {
    qv_employObject = employee;
    level_ = level;
    // A null employee or an unset field becomes empty text, so a cell that is used again does not
    // keep the previous person's name or position.
    const std::string name = employee && employee->nickName ? *employee->nickName : std::string();
    const std::string position = employee && employee->position ? *employee->position : std::string();
    qv_customTitleLabel->setText(name);
    qv_positionLabel->setText(position);
    // Hidden when empty, because the padding alone would still leave a badge 4 points wide.
    qv_positionLabel->setHidden(position.empty());
    if (employee && employee->userId)
        ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(*employee->userId, name, qv_headImageView);
    // Both the indentation and the text widths may have changed, and the frames depend on them.
    setNeedsLayout();
}

void QV_Employee_QVTableViewCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    // At level 2 the avatar starts at 2 * 20 + 11 = 51, and the name below at 51 + 30 + 4 = 85.
    const double avatarX = static_cast<double>(level_) * kIndent + kAvatarInset;
    qv_headImageView->setFrame({avatarX, kAvatarTop, kAvatarSide, kAvatarSide});
    const platform::Size name = qv_customTitleLabel->intrinsicContentSize();
    const double nameX = avatarX + kAvatarSide + kNameGap;
    // Centres the name on the avatar: a text 20 high gets y = 8 + (30 - 20) / 2 = 13.
    const double nameY = kAvatarTop + (kAvatarSide - name.height) / 2;
    qv_customTitleLabel->setFrame({nameX, nameY, name.width, name.height});
    const platform::Size badge = qv_positionLabel->intrinsicContentSize();
    // The badge shares the name's top edge. A position text 200 wide is cut to 150 and gets a
    // frame of 154; one 40 wide gets 44.
    qv_positionLabel->setFrame({nameX + name.width + kBadgeGap, nameY,
                                std::min(badge.width, kBadgeMaxTextWidth) + kBadgePadding, badge.height});
}
