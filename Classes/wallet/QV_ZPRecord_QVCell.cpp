/*
 * Shows one friend transfer record in a row of fixed places. The constructor builds the labels and
 * the bottom line once, setData() only swaps the texts, and layoutSubviews() only needs the row's
 * width, so neither depends on the other having run.
 */
#include "QV_ZPRecord_QVCell.h"

#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRecordModel.h"
#include "TimeUtil.h"
#include "View.h"

namespace {

constexpr double kRecordCellSide = 10;
constexpr double kRecordCellAmountWidth = 100;

std::shared_ptr<platform::Label> recordCellLabel(platform::View& parent, double size, platform::Color color) {
    auto label = std::make_shared<platform::Label>();
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(color);
    label->setUserInteractionEnabled(false);
    parent.addSubview(label);
    return label;
}

} // namespace

QV_ZPRecord_QVCell::QV_ZPRecord_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    setShowsSeparator(false);
    auto& content = *contentView();
    desc = recordCellLabel(content, 15, platform::Color::blackColor());
    time = recordCellLabel(content, 14, platform::Color::grayColor());
    money = recordCellLabel(content, 15, platform::Color::blackColor());
    money->setTextAlignment(platform::TextAlignment::Right);
    status = recordCellLabel(content, 14, platform::Color::grayColor());
    status->setTextAlignment(platform::TextAlignment::Right);
    line = std::make_shared<platform::View>();
    line->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.1));
    line->setUserInteractionEnabled(false);
    content.addSubview(line);
}

QV_ZPRecord_QVCell::~QV_ZPRecord_QVCell() = default;

void QV_ZPRecord_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const double width = bounds().width();
    desc->setFrame(platform::Rect(kRecordCellSide, 10, 200, 18));
    time->setFrame(platform::Rect(kRecordCellSide, 33, 100, 15));
    // The right column hangs on the right edge: at width 375 it starts at 375 - 10 - 100 = 265.
    // The description always ends at 210, so the columns touch at width 320 and overlap below it.
    const double right = width - kRecordCellSide - kRecordCellAmountWidth;
    money->setFrame(platform::Rect(right, 10, kRecordCellAmountWidth, 18));
    status->setFrame(platform::Rect(right, 33, kRecordCellAmountWidth, 15));
    // Placed from kRowHeight and not from the real height, so the line sits at the bottom only in
    // rows of that height.
    line->setFrame(platform::Rect(0, kRowHeight - 0.5, width, 0.5));
}

// A model left at its default status of 0 gets the text for kStatusCreated.
std::string QV_ZPRecord_QVCell::getPayType(int32_t state) {
    switch (state) {
    case QV_ZPRecordModel::kStatusCreated: return localized("ZP_Create");
    case QV_ZPRecordModel::kStatusPaid: return localized("ZP_PayToComplete");
    case QV_ZPRecordModel::kStatusCompleted: return localized("ZP_CompleteTheTransaction");
    case QV_ZPRecordModel::kStatusClosed: return localized("ZP_TradingClosed");
    default: return {};
    }
}

// Writes all four labels, so nothing stays from the row's previous record. No new layout is asked
// for, as no frame depends on a text.
void QV_ZPRecord_QVCell::setData(const QV_ZPRecordModel& model) {
    desc->setText(model.desc);
    money->setText(model.money.twoDecimals());
    time->setText(TimeUtil::formatDate(static_cast<double>(model.time), kDateFormat));
    status->setText(getPayType(model.status));
}
