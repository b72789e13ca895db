#pragma once

#include "Color.h"
#include "TableViewCell.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class DateFormatter;
class ImageView;
class Label;
} // namespace platform

// One card of the wallet bill: the record's description (with the outcome
// of a vendor-app top-up) over its date on the left, the amount as the
// server sent it with the currency unit on the right, an empty refund line
// under it. Two layouts: with the review stamp (withdrawals the operator
// reviews) the stamp sits at the right edge and the amount moves left of
// it; without, the amount is at the right edge. Colours by the record's
// status and type (titleColorOf, amountColorOf). Main thread only.
class QV_ZPRecordTB_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPRecordTB_QVCell";
    static constexpr const char* kReviewReuseIdentifier = "QV_ZPRecordTB_QVCell_review";
    static constexpr double kRowHeight = 75;
    static constexpr double kStampSide = 50;
    static constexpr double kSide = 15;
    static constexpr double kAmountWidth = 120;
    // The record type of a withdrawal the operator reviews, and its stamps
    // by review status (1 approved, 2 pending, 3 refused).
    static constexpr int64_t kTypeReviewedWithdrawal = 15;
    static constexpr const char* kApprovedImage = "auditState_tongguo";
    static constexpr const char* kPendingImage = "auditState_daishenhe";
    static constexpr const char* kRefusedImage = "auditState_jujue";

    // `reviewLayout`: the layout with the review stamp.
    explicit QV_ZPRecordTB_QVCell(bool reviewLayout = false);
    ~QV_ZPRecordTB_QVCell() override;
    std::string className() const override { return "QV_ZPRecordTB_QVCell"; }

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Label> refundLabel;
    // Held by the content view.
    std::weak_ptr<platform::ImageView> statusImgView;

    bool isReviewLayout() const { return reviewLayout_; }

    // Fills the card from one record of the bill ("desc", "time", "money",
    // "type", "payType", "status"); `reviewImages`: stamps are shown for
    // reviewed withdrawals. `formatter` writes the date.
    void setRecord(const nlohmann::json& record, bool reviewImages, const platform::DateFormatter& formatter);

    // The description's colour by status.
    static platform::Color titleColorOf(int64_t status);
    // The amount's colour by status and type; nullopt: the card's default.
    static std::optional<platform::Color> amountColorOf(int64_t status, int64_t type);
    // The amount as the server sent it, then the unit ("12.5 yuan").
    static std::string moneyText(const nlohmann::json& money);
    // The review stamp's picture name of a status; empty for none.
    static std::string stampImageOf(int64_t status);
    // The description with the outcome of a vendor-app top-up (type 1, pay
    // type 6): status 1 success, 6 failure.
    static std::string titleOf(const nlohmann::json& record);

    // The plain description colour and the card's default amount colour.
    static const platform::Color kTitleColor;
    static const platform::Color kDefaultAmountColor;

    void layoutSubviews() override;

private:
    bool reviewLayout_ = false;
};
