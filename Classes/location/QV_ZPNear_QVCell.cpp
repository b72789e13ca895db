#include "QV_ZPNear_QVCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "TimeUtil.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::Rect;

QV_ZPNear_QVCell::QV_ZPNear_QVCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {}

QV_ZPNear_QVCell::~QV_ZPNear_QVCell() = default;

void QV_ZPNear_QVCell::buildViews() {
    if (headImageView) return;
    headImageView = std::make_shared<platform::ImageView>();
    headImageView->setContentMode(platform::ImageContentMode::AspectFill);
    headImageView->setClipsToBounds(true);
    contentView()->addSubview(headImageView);
    nameLabel = std::make_shared<platform::Label>();
    nameLabel->setFont(platform::Font::systemFont(15));
    nameLabel->setTextColor(platform::Color::fromRgb(0x3A404C));
    contentView()->addSubview(nameLabel);
    authLabel = std::make_shared<platform::Label>();
    authLabel->setFont(platform::Font::systemFont(11));
    authLabel->setTextColor(platform::Color::fromRgb(0xEF3C34));
    authLabel->setText(localized("ZPUserSearch_Authenticated"));
    contentView()->addSubview(authLabel);
    detailLabel = std::make_shared<platform::Label>();
    detailLabel->setFont(platform::Font::systemFont(12));
    detailLabel->setTextColor(platform::Color::fromRgb(0x969696));
    contentView()->addSubview(detailLabel);
}

void QV_ZPNear_QVCell::doRefreshNearExpert(const nlohmann::json& dict) {
    buildViews();
    const nlohmann::json& userId = ZPValueIn(dict, "userId");
    const std::string nickname = ZPStringOrEmpty(ZPValueIn(dict, "nickname"));
    nameLabel->setText(nickname);
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(userId, nickname, headImageView);
    authLabel->setHidden(ZPInteger(ZPValueIn(dict, "isAuth")) != 1);

    int64_t seen = ZPInteger(ZPValueIn(ZPValueIn(dict, "loginLog"), "loginTime"));
    if (seen <= 0) seen = ZPInteger(ZPValueIn(dict, "loginTime"));
    if (seen <= 0) seen = ZPInteger(ZPValueIn(dict, "createTime"));
    std::string detail = seen > 0 ? TimeUtil::getTimeStrStyle1(seen) : std::string();
    std::string phone = ZPStringOrEmpty(ZPValueIn(dict, "telephone"));
    if (phone.rfind("86", 0) == 0) phone = phone.substr(2);
    if (!phone.empty()) detail += (detail.empty() ? "" : "  ") + phone;
    detailLabel->setText(detail);
    setNeedsLayout();
}

void QV_ZPNear_QVCell::prepareForReuse() {
    platform::CollectionViewCell::prepareForReuse();
    if (!headImageView) return;
    headImageView->setImage(nullptr);
    nameLabel->setText("");
    detailLabel->setText("");
}

void QV_ZPNear_QVCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    buildViews();
    const Rect b = contentView()->bounds();
    const double side = std::max(0.0, std::min(b.width(), b.height() - kTextHeight));
    headImageView->setFrame(Rect(0, 0, b.width(), side));
    const double authWidth = authLabel->isHidden() ? 0 : authLabel->sizeThatFits(platform::Size(b.width(), 20)).width;
    nameLabel->setFrame(Rect(8, side + 10, std::max(0.0, b.width() - 16 - authWidth - 4), 22));
    authLabel->setFrame(Rect(b.width() - 8 - authWidth, side + 12, authWidth, 18));
    detailLabel->setFrame(Rect(8, side + 36, std::max(0.0, b.width() - 16), 18));
}
