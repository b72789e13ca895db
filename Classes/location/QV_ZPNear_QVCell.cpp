/*
 * Draws one person's card from a JSON record: doRefreshNearExpert fills the labels and asks the
 * avatar service for the pictures, and layoutSubviews places everything for the current width.
 * Both call customViewWithFrame, which builds the views a single time, so either may come first.
 * The special account's labels exist only if that account was logged in when the views were built,
 * and null pointers tell the other methods to leave them out. The distance line also depends on
 * the shared server's own position and on the name tables of the constants.
 */
#include "QV_ZPNear_QVCell.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPNearSettings.h"
#include "QV_ZPUserObject.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

using platform::Rect;

namespace {

// Borrowed pointer, null while the server holds no user, so callers test it before reading the
// profile.
const QV_ZPUserObject* nearCellMyself() { return ZPServer::sharedServer().myself.get(); }

std::shared_ptr<platform::Label> nearCellLabel(double size, const std::string& text) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(platform::Color::darkGrayColor());
    label->setText(text);
    return label;
}

// The relative time of seconds since 1970; empty for none.
std::string nearCellTime(const nlohmann::json& seconds) {
    const int64_t at = ZPInteger(seconds);
    return at > 0 ? TimeUtil::getTimeStrStyle1(at) : std::string();
}

// A telephone without a leading "86".
std::string nearCellShortPhone(const std::string& phone) {
    // The length test keeps a bare "86" whole, while "8612345" becomes "12345".
    return phone.size() > 2 && phone.rfind("86", 0) == 0 ? phone.substr(2) : phone;
}

} // namespace

bool QV_ZPNear_QVCell::isSpecialAccount() {
    const auto* me = nearCellMyself();
    return me && QV_ZPNearIsSpecialAccount(me->profile().telephone);
}

QV_ZPNear_QVCell::QV_ZPNear_QVCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {}

QV_ZPNear_QVCell::~QV_ZPNear_QVCell() = default;

void QV_ZPNear_QVCell::customViewWithFrame() {
    // imgview marks the views as built, so the repeated calls from refreshes and layouts add no
    // second set.
    if (imgview) return;
    contentView()->setClipsToBounds(true);
    imgview = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kLoadingImage));
    imgview->setContentMode(platform::ImageContentMode::AspectFill);
    imgview->setClipsToBounds(true);
    imgview->setUserInteractionEnabled(true);
    contentView()->addSubview(imgview);
    skillName = nearCellLabel(15, localized("Setting_CodecsViewController_Title"));
    contentView()->addSubview(skillName);
    headImg = std::make_shared<QV_ZPImageView>();
    headImg->setImage(QV_SkinManage::imageNamed(kSmallAvatarImage));
    headImg->setCornerRadius(UIFactory::sharedUIFactory().headViewCornerRadius);
    headImg->setClipsToBounds(true);
    headImg->setUserInteractionEnabled(false);
    contentView()->addSubview(headImg);
    sexImgview = std::make_shared<platform::ImageView>();
    contentView()->addSubview(sexImgview);
    expertName = nearCellLabel(13, localized("UserInfoVC_Fans"));
    contentView()->addSubview(expertName);
    salary = nearCellLabel(12, localized("ZP_ChinaMoney"));
    contentView()->addSubview(salary);
    // Decided once per cell: for other accounts the pointers below stay null, and
    // doRefreshNearExpert and placeViews test them before use.
    if (!isSpecialAccount()) return;
    phoneNum = nearCellLabel(13, "12345678910");
    phoneNum->setTextAlignment(platform::TextAlignment::Right);
    contentView()->addSubview(phoneNum);
    callTime = nearCellLabel(13, "");
    callTime->setTextAlignment(platform::TextAlignment::Right);
    contentView()->addSubview(callTime);
    loginTime = nearCellLabel(13, "1970-1-1");
    contentView()->addSubview(loginTime);
    authLabel = nearCellLabel(15, localized("ZP_TheAuthenticated"));
    authLabel->setTextColor(platform::Color::redColor());
    authLabel->setHidden(true);
    // A subview of the picture, not of the content view, so the mark lies over the avatar.
    imgview->addSubview(authLabel);
}

std::string QV_ZPNear_QVCell::getDistance(const nlohmann::json& dict) {
    const nlohmann::json& loc = ZPValueIn(dict, "loc");
    const double lat = ZPReal(ZPEntry(loc, "lat"));
    const double lng = ZPReal(ZPEntry(loc, "lng"));
    // Only a pair of exact zeros counts as no position; a single zero, such as a latitude on the
    // equator, is still valid.
    const bool theirs = loc.is_object() && !(lat == 0 && lng == 0);
    const auto& server = ZPServer::sharedServer();
    const bool mine = !(server.latitude == 0 && server.longitude == 0);
    if (!theirs && !isSpecialAccount()) return localized("ZP_FriendLocationNotEnabled");
    std::string line;
    if (theirs && mine) {
        char text[64];
        // The division turns metres into kilometres: 1234 becomes "1.23km ".
        std::snprintf(text, sizeof text, "%.2lfkm ", server.QV_getLocationWithLatitude(lat, lng) / 1000);
        line = text;
    }
    auto& constants = QV_ZPConstant::sharedConstant();
    // Appends a name only when the record has the id and the table knows a non-empty name for it.
    // When no distance was written, the line therefore starts with " | ".
    const auto add = [&](const QV_ZPConstant::IdNameMap& names, const char* key) {
        const nlohmann::json& id = ZPValueIn(dict, key);
        if (id.is_null()) return;
        const auto found = names.find(ZPInteger(id));
        if (found != names.end() && !found->second.empty()) line += " | " + found->second;
    };
    add(constants.diploma(), "dip");
    add(constants.salary(), "salary");
    return line;
}

void QV_ZPNear_QVCell::doRefreshNearExpert(const nlohmann::json& dict) {
    if (dict.is_null()) return;
    customViewWithFrame();
    const nlohmann::json& userId = ZPValueIn(dict, "userId");
    const std::string nickname = ZPStringOrEmpty(ZPValueIn(dict, "nickname"));
    skillName->setText(nickname);
    expertName->setText(getDistance(dict));
    salary->setText(nearCellTime(ZPValueIn(dict, "createTime")));
    if (loginTime) loginTime->setText(nearCellTime(ZPValueIn(ZPValueIn(dict, "loginLog"), "loginTime")));

    if (phoneNum) {
        const nlohmann::json& telephone = ZPValueIn(dict, "telephone");
        const std::string phone = ZPTextOrJson(telephone);
        if (telephone.is_null())
            phoneNum->setText("");
        else if (phone.size() > 2)
            phoneNum->setText(nearCellShortPhone(phone));
        const auto* me = nearCellMyself();
        // Both branches yield a temporary map, which the reference keeps alive to the end of the
        // block, so the iterator found below stays valid.
        const auto& dialled = me ? me->profile().phoneDic : std::map<std::string, double>{};
        // The lookup uses the label's text, so the keys must be numbers in the shortened form,
        // without a leading 86.
        const auto at = dialled.find(phoneNum->text());
        const bool found = !phoneNum->text().empty() && at != dialled.end();
        callTime->setHidden(!found);
        if (found)
            callTime->setText(localized("ZP_HaveToDial") + ":" + TimeUtil::getTimeStrStyle1(static_cast<int64_t>(at->second)));
    }
    if (authLabel) authLabel->setHidden(ZPInteger(ZPValueIn(dict, "isAuth")) != 1);

    // A reused cell still holds the previous person's pictures; clearing them first keeps that
    // face from showing under the new name while the avatars load.
    imgview->setImage(nullptr);
    headImg->setImage(nullptr);
    auto avatars = ZPServer::sharedServer().avatars();
    avatars.QV_getHeadImageLargeWithUserId(userId, nickname, imgview);
    avatars.QV_getHeadImageLargeWithUserId(userId, nickname, headImg);
    // The distance line's width follows its text, so new text needs the frames worked out again.
    setNeedsLayout();
}

// The lowest view, the small avatar, ends at w + 60, within the w + 65 that kTextHeight allows:
// 240 of 245 for a width of 180. Moving a line further down means raising that constant too.
void QV_ZPNear_QVCell::placeViews(double w) {
    imgview->setFrame(Rect(0, 0, w, w));
    skillName->setFrame(Rect(5, w + 5, std::max(0.0, w - 10), 15));
    headImg->setFrame(Rect(5, w + 27, 33, 33));
    // Overlaps the upper right corner of the small avatar and stays visible because it was added
    // after it.
    sexImgview->setFrame(Rect(30, w + 25, 10, 10));
    // Measured rather than fixed, because loginTime starts where this line ends; expertName must
    // therefore get its frame before loginTime does.
    const double lineWidth = expertName->sizeThatFits(platform::Size(0, 15)).width + 2;
    expertName->setFrame(Rect(43, w + 27, lineWidth, 15));
    // The sign-up line runs to the card's edge, so "In the last 29 min" shows whole.
    salary->setFrame(Rect(43, w + 45, std::max(80.0, w - 48), 12));
    if (phoneNum) phoneNum->setFrame(Rect(w - 140, w + 5, 140, 12));
    if (callTime) callTime->setFrame(Rect(w - 140, w + 17, 140, 12));
    if (loginTime) loginTime->setFrame(Rect(expertName->frame().maxX(), w + 27, 75, 15));
    if (authLabel) authLabel->setFrame(Rect(0, 0, 100, 20));
}

void QV_ZPNear_QVCell::layoutSubviews() {
    platform::CollectionViewCell::layoutSubviews();
    // A layout can come before the first record, and placeViews uses the views without testing the
    // basic ones for null.
    customViewWithFrame();
    placeViews(contentView()->bounds().width());
}
