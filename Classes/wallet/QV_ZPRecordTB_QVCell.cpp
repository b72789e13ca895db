/*
 * Shows one bill record as a card. The constructor builds the labels, and the stamp view when
 * asked for; setRecord() then works out texts, colours and stamp from the JSON through the static
 * helpers and asks for a new layout. layoutSubviews() reads the results back from the views: the
 * stamp's image and the width of the amount text decide how much room the description gets. A cell
 * can be filled again and again, because setRecord() writes each label and the stamp anew.
 */
#include "QV_ZPRecordTB_QVCell.h"

#include "DateFormatter.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const platform::Color kRecordTBRed = ZPWalletStyle::kWalletPacketRed;
const platform::Color kRecordTBGreen = platform::Color::fromRgb(0x23B525);
const platform::Color kRecordTBGold = platform::Color::fromRgb(0xEEB026);
const platform::Color kRecordTBTimeGrey = ZPWalletStyle::kWalletHintText;

// A vendor-app top-up: its description tells the outcome.
constexpr int64_t kRecordTBTypeTopUp = 1;
constexpr int64_t kRecordTBPayTypeVendorApp = 6;
// The first line runs from 14 to 36 and the second from 43 to 61, which leaves 14 free at the
// bottom of a 75 high row, the same as at the top.
constexpr double kRecordTBTitleTop = 14;
constexpr double kRecordTBLineHeight = 22;
constexpr double kRecordTBSecondTop = 43;
constexpr double kRecordTBSecondHeight = 18;
constexpr double kRecordTBGap = 8;

bool recordTBIn(int64_t value, std::initializer_list<int64_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::shared_ptr<platform::Label> recordTBLabel(platform::View& parent, const char* font, double size,
                                               platform::Color color, platform::TextAlignment alignment) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(platform::Font::named(font, size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setUserInteractionEnabled(false);
    parent.addSubview(label);
    return label;
}

} // namespace

const platform::Color QV_ZPRecordTB_QVCell::kTitleColor = ZPHouseStyle::kBodyText;
const platform::Color QV_ZPRecordTB_QVCell::kDefaultAmountColor = ZPWalletStyle::kWalletDarkText;

// The layout is fixed for the cell's life, and each layout has its own reuse identifier, so a
// table that reuses cells by identifier keeps those with a stamp view apart from those without.
QV_ZPRecordTB_QVCell::QV_ZPRecordTB_QVCell(bool reviewLayout)
    : platform::TableViewCell(platform::TableViewCellStyle::Default,
                              reviewLayout ? kReviewReuseIdentifier : kReuseIdentifier),
      reviewLayout_(reviewLayout) {
    setShowsSeparator(false);
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    UIFactory::sharedUIFactory().setViewCardStyle(*this);
    auto& content = *contentView();
    using platform::TextAlignment;
    titleLabel = recordTBLabel(content, "PingFangSC-Regular", 16, kTitleColor, TextAlignment::Left);
    timeLabel = recordTBLabel(content, "PingFangSC-Regular", 13, kRecordTBTimeGrey, TextAlignment::Left);
    moneyLabel = recordTBLabel(content, "PingFangSC-Medium", 16, kDefaultAmountColor, TextAlignment::Right);
    refundLabel = recordTBLabel(content, "PingFangSC-Regular", 13, kRecordTBTimeGrey, TextAlignment::Right);
    // The content view owns the stamp and the member only watches it. In the plain layout the
    // pointer stays empty, so other code must lock and test it before use.
    if (reviewLayout_) {
        auto stamp = std::make_shared<platform::ImageView>();
        stamp->setUserInteractionEnabled(false);
        content.addSubview(stamp);
        statusImgView = stamp;
    }
}

QV_ZPRecordTB_QVCell::~QV_ZPRecordTB_QVCell() = default;

void QV_ZPRecordTB_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    double right = width - kSide;
    // A stamp takes its room only when it shows one.
    if (auto stamp = statusImgView.lock(); stamp && stamp->image()) {
        stamp->setFrame(platform::Rect(right - kStampSide, (height - kStampSide) / 2, kStampSide, kStampSide));
        right -= kStampSide + kRecordTBGap;
    }
    // The amount takes what its text needs (at most kAmountWidth) and the
    // description the rest, so a long description is cut only when it must be.
    const double amountWidth =
        std::min(kAmountWidth, std::ceil(moneyLabel->sizeThatFits({kAmountWidth, kRecordTBLineHeight}).width));
    // With a width of 375, no stamp and an amount needing 80.3, the amount is 81 wide and starts
    // at 360 - 81 = 279, leaving 279 - 8 - 15 = 256 for the description. A visible stamp takes 58
    // from that, so the amount starts at 221 and the description gets 198.
    const double amountLeft = right - amountWidth;
    // The clamp keeps a very narrow cell from giving the labels a negative width.
    const double textWidth = std::max(0.0, amountLeft - kRecordTBGap - kSide);
    titleLabel->setFrame(platform::Rect(kSide, kRecordTBTitleTop, textWidth, kRecordTBLineHeight));
    timeLabel->setFrame(platform::Rect(kSide, kRecordTBSecondTop, textWidth, kRecordTBSecondHeight));
    moneyLabel->setFrame(platform::Rect(amountLeft, kRecordTBTitleTop, amountWidth, kRecordTBLineHeight));
    refundLabel->setFrame(platform::Rect(amountLeft, kRecordTBSecondTop, amountWidth, kRecordTBSecondHeight));
}

// Status 4 is black here but gold in amountColorOf(), so the two tables cannot be merged.
platform::Color QV_ZPRecordTB_QVCell::titleColorOf(int64_t status) {
    if (recordTBIn(status, {-1, 3, 5})) return kRecordTBRed;
    if (recordTBIn(status, {0, 2})) return kRecordTBGreen;
    if (recordTBIn(status, {1, 4})) return platform::Color::blackColor();
    return kTitleColor;
}

// The status decides first and the type counts only for status 1. Status 1 with type 6 is gold and
// with type 7 black, while type 15 is in neither list and gives nullopt, which setRecord() turns
// into kDefaultAmountColor.
std::optional<platform::Color> QV_ZPRecordTB_QVCell::amountColorOf(int64_t status, int64_t type) {
    if (recordTBIn(status, {-1, 3, 5})) return kRecordTBRed;
    if (recordTBIn(status, {0, 2})) return kRecordTBGreen;
    if (status == 4) return kRecordTBGold;
    if (status != 1) return std::nullopt;
    if (recordTBIn(type, {1, 3, 5, 6, 8, 9, 11, 13, 14})) return kRecordTBGold;
    if (recordTBIn(type, {2, 4, 7, 10, 12, 16})) return platform::Color::blackColor();
    return std::nullopt;
}

// The space and the unit are added whatever the amount text is, so an empty amount still shows the
// unit.
std::string QV_ZPRecordTB_QVCell::moneyText(const nlohmann::json& money) {
    return ZPTextOrEmpty(&money) + " " + localized("ZP_ChinaMoney");
}

std::string QV_ZPRecordTB_QVCell::stampImageOf(int64_t status) {
    switch (status) {
    case 1: return kApprovedImage;
    case 2: return kPendingImage;
    case 3: return kRefusedImage;
    default: return {};
    }
}

std::string QV_ZPRecordTB_QVCell::titleOf(const nlohmann::json& record) {
    std::string title = ZPTextOrEmpty(ZPEntry(record, "desc"));
    // Both the type and the pay type must match; any other record, or a status other than 1 and 6,
    // keeps its plain description. The outcome is joined on without a space.
    if (ZPInteger(ZPValueIn(record, "type")) == kRecordTBTypeTopUp &&
        ZPInteger(ZPValueIn(record, "payType")) == kRecordTBPayTypeVendorApp) {
        const int64_t status = ZPInteger(ZPValueIn(record, "status"));
        if (status == 1) title += localized("ZPBill_Succeeded");
        else if (status == 6) title += localized("ZPBill_Failed");
    }
    return title;
}

void QV_ZPRecordTB_QVCell::setRecord(const nlohmann::json& record, bool reviewImages,
                                     const platform::DateFormatter& formatter) {
    const int64_t status = ZPInteger(ZPValueIn(record, "status"));
    const int64_t type = ZPInteger(ZPValueIn(record, "type"));
    titleLabel->setText(titleOf(record));
    titleLabel->setTextColor(titleColorOf(status));
    timeLabel->setText(formatter.format(ZPReal(ZPEntry(record, "time"))));
    moneyLabel->setText(moneyText(ZPValueIn(record, "money")));
    moneyLabel->setTextColor(amountColorOf(status, type).value_or(kDefaultAmountColor));
    // Emptied on each fill, so a text set on this public label from outside does not stay when the
    // cell shows another record.
    refundLabel->setText({});
    if (auto stamp = statusImgView.lock()) {
        // An empty name clears the image, which removes the stamp a reused cell had from its last
        // record and lets the layout give its room back to the texts.
        const std::string name = reviewImages && type == kTypeReviewedWithdrawal ? stampImageOf(status) : std::string();
        stamp->setImage(name.empty() ? nullptr : QV_SkinManage::imageNamed(name));
    }
    // The amount's width and the stamp's presence may both have changed, and the frames depend on
    // them.
    setNeedsLayout();
}
