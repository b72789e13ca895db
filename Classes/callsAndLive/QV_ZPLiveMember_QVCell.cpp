/*
 * Fills one avatar cell: the constructor builds the picture view once, and each
 * setLiveMemberCelldata call puts the placeholder back before asking for the member's thumbnail.
 */
#include "QV_ZPLiveMember_QVCell.h"

#include "ImageView.h"
#include "QV_SkinManage.h"
#include "QV_ZPLiveMem_QVObject.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPServer+Avatar.h"

QV_ZPLiveMember_QVCell::QV_ZPLiveMember_QVCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {
    headImg = std::make_shared<platform::ImageView>(platform::Rect(0, 0, kAvatarSide, kAvatarSide));
    headImg->setUserInteractionEnabled(false);
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImg, 0);
    headImg->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    contentView()->addSubview(headImg);
}

void QV_ZPLiveMember_QVCell::setLiveMemberCelldata(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member) {
    // Put back before the null check, so a reused cell given no member does not keep the face of
    // the one before.
    headImg->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    if (!member) return;
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(member->userId, member->nickName, headImg);
}
