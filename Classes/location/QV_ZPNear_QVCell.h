#pragma once

#include "CollectionViewCell.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// One person of a grid of people, so far in its least form: the avatar
// filling the top square, the nickname under it with an auth mark, and one
// line with the last login (or sign-up) time and the phone number when the
// result gives one (without a leading 86). Main thread only.
class QV_ZPNear_QVCell : public platform::CollectionViewCell {
public:
    static constexpr double kTextHeight = 65;

    explicit QV_ZPNear_QVCell(std::string reuseIdentifier = "QV_ZPNear_QVCell");
    ~QV_ZPNear_QVCell() override;
    std::string className() const override { return "QV_ZPNear_QVCell"; }

    // Fills the cell from a search result: "userId", "nickname",
    // "loginLog"/"loginTime" or "createTime" (seconds), "telephone",
    // "isAuth".
    void doRefreshNearExpert(const nlohmann::json& dict);

    std::shared_ptr<platform::ImageView> headImageView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> detailLabel;
    std::shared_ptr<platform::Label> authLabel;

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    void buildViews();
};
