#pragma once

#include "CollectionViewCell.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform
class QV_ZPImageView;

// One person of a grid of people (the nearby screen, the public-account
// search): the avatar filling the top square, under it the nickname, a
// small avatar, the distance line and the sign-up time. For the special
// account also the phone number, when the user last dialled it, the last
// login time and a red "authenticated" mark over the avatar. The views are
// made on the first layout, for the cell's width. Main thread only.
class QV_ZPNear_QVCell : public platform::CollectionViewCell {
public:
    // Item height = item width + this.
    static constexpr double kTextHeight = 65;
    static constexpr const char* kLoadingImage = "loading";
    static constexpr const char* kSmallAvatarImage = "11111";

    explicit QV_ZPNear_QVCell(std::string reuseIdentifier = "QV_ZPNear_QVCell");
    ~QV_ZPNear_QVCell() override;
    std::string className() const override { return "QV_ZPNear_QVCell"; }

    // Fills the cell from a person record ("userId", "nickname", "loc",
    // "createTime", "loginLog"/"loginTime", "telephone", "isAuth", "dip",
    // "salary"); a null record leaves it unchanged.
    void doRefreshNearExpert(const nlohmann::json& dict);

    // The distance line of a record: "<km with two decimals>km " from my
    // position, then " | " and the education and pay-range names the
    // constants know. No distance while either position is unknown (a
    // missing or exactly 0, 0 "loc", or mine); a record without a position
    // reads "not enabled" instead, except for the special account.
    static std::string getDistance(const nlohmann::json& dict);
    // Whether the logged-in user is the special account (whose cards have
    // the extra lines).
    static bool isSpecialAccount();

    std::shared_ptr<platform::ImageView> imgview;
    std::shared_ptr<platform::Label> skillName;
    std::shared_ptr<platform::Label> salary;
    std::shared_ptr<platform::Label> loginTime;
    std::shared_ptr<QV_ZPImageView> headImg;
    std::shared_ptr<platform::Label> expertName;
    std::shared_ptr<platform::ImageView> sexImgview;
    // The special account's lines (null for everyone else).
    std::shared_ptr<platform::Label> phoneNum;
    std::shared_ptr<platform::Label> callTime;
    std::shared_ptr<platform::Label> authLabel;
    int32_t fnId = 0;

    void layoutSubviews() override;

private:
    // Makes the views once, with or without the special account's lines.
    void customViewWithFrame();
    // Places the views for width `w`.
    void placeViews(double w);
};
