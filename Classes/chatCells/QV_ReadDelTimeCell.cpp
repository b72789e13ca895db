/*
 * Draws the notice row that tells how long read messages last, with a button to change it.
 * initWithStyle builds the views through creatUI and bottomView, and layoutSubviews places them.
 * setMsg then turns a record into text by way of lineFor, lineForIndex and durationLabel, where an
 * unknown duration becomes an empty line. Taps go out through the clickSettingBtnClick callback.
 */
#include "QV_ReadDelTimeCell.h"

#include "Font.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "ZPHouseStyle.h"

#include <algorithm>
#include <array>

using platform::Color;
using platform::Rect;

namespace {

// The texts of the durations, by index 1 to 11.
constexpr std::array<const char*, 11> kReadDelTimeCellDurationKeys = {
    "ZPChatNotice_FiveSeconds",  "ZPChatNotice_TenSeconds",    "ZPChatNotice_ThirtySeconds",
    "ZPChatNotice_OneMinute",    "ZPChatNotice_FiveMinutes",   "ZPChatNotice_ThirtyMinutes",
    "ZPChatNotice_OneHour",      "ZPChatNotice_SixHours",      "ZPChatNotice_TwelveHours",
    "ZPChatNotice_OneDay",       "ZPChatNotice_OneWeek",
};

// The pattern with its "%@" replaced by the value.
std::string readDelTimeCellFill(std::string pattern, const std::string& value) {
    // Just the first "%@" is replaced, 2 being its length. A pattern without one comes back
    // unchanged, so the duration is then missing from the line.
    const size_t at = pattern.find("%@");
    if (at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

} // namespace

platform::Color QV_ReadDelTimeCell::textColor() { return ZPHouseStyle::kCaptionGrey; }
// The channels run from 0 to 1, so green is about 0.576. The decimal point in 255.0 matters: 147 /
// 255 in integers would give 0.
platform::Color QV_ReadDelTimeCell::buttonColor() { return Color::rgba(0, 147 / 255.0, 1); }

std::shared_ptr<QV_ReadDelTimeCell> QV_ReadDelTimeCell::initWithStyle(platform::TableViewCellStyle style,
                                                                      std::string reuseIdentifier) {
    auto cell = std::make_shared<QV_ReadDelTimeCell>(style, std::move(reuseIdentifier));
    cell->setBackgroundColor(Color::clearColor());
    cell->contentView()->setBackgroundColor(Color::clearColor());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // The views are made here and not in the constructor, because bottomView calls
    // shared_from_this, which throws until a shared_ptr owns the cell.
    cell->creatUI();
    return cell;
}

QV_ReadDelTimeCell::QV_ReadDelTimeCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setShowsSeparator(false);
}

QV_ReadDelTimeCell::~QV_ReadDelTimeCell() = default;

const std::shared_ptr<platform::View>& QV_ReadDelTimeCell::bottomView() {
    if (!bottomView_) {
        bottomView_ = std::make_shared<platform::View>(Rect(0, 5, platform::Screen::width(), kRowHeight));
        bottomView_->setBackgroundColor(Color::clearColor());

        clockImageV = std::make_shared<platform::ImageView>();
        clockImageV->setImage(QV_SkinManage::imageNamed(kClockImage));
        bottomView_->addSubview(clockImageV);

        bottomTitleLb = std::make_shared<platform::Label>();
        bottomTitleLb->setFont(platform::Font::systemFont(kTitleFontSize));
        bottomTitleLb->setTextColor(textColor());
        bottomTitleLb->setTextAlignment(platform::TextAlignment::Center);
        // A starting text, index 1 in my own wording, that stands until setMsg writes the record's
        // line.
        bottomTitleLb->setText(lineForIndex(true, 1));
        bottomView_->addSubview(bottomTitleLb);

        settingBtn = std::make_shared<platform::Button>();
        settingBtn->setTitle(localized("ZPChatNotice_TapToChange"));
        settingBtn->titleLabel()->setFont(platform::Font::systemFont(kButtonFontSize));
        settingBtn->setTitleColor(buttonColor());
        // The cell owns the button and the button owns this handler, so a strong reference here
        // would form a cycle and the cell would not be freed.
        std::weak_ptr<QV_ReadDelTimeCell> weak = std::static_pointer_cast<QV_ReadDelTimeCell>(shared_from_this());
        settingBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto cell = weak.lock()) cell->clickSettingBtn();
        });
        bottomView_->addSubview(settingBtn);
    }
    return bottomView_;
}

void QV_ReadDelTimeCell::creatUI() {
    contentView()->addSubview(bottomView());
    layoutSubviews();
}

void QV_ReadDelTimeCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // A layout pass can come before the views exist. The clock, line and button are made together
    // with bottomView_, so this one check covers them too.
    if (!bottomView_) return;
    // The clock centred at the top; the line under it, centred on it; the
    // button from the line down to the bottom, centred on the line.
    const double W = platform::Screen::width();
    bottomView_->setFrame(Rect(0, 5, W, kRowHeight));
    clockImageV->setFrame(Rect((W - kClockSide) / 2, 0, kClockSide, kClockSide));
    const double titleTop = kClockSide + kClockToTitle;
    bottomTitleLb->setFrame(Rect(0, titleTop, W, kTitleHeight));
    const double buttonTop = titleTop + kTitleHeight;
    const double titleWidth =
        platform::TextLayout::measure(localized("ZPChatNotice_TapToChange"), platform::Font::systemFont(kButtonFontSize), 0)
            .width;
    // The title gets 10 points of room on either side. The cap at the screen width keeps the
    // button's x from going negative when a translation is long.
    const double buttonWidth = std::min(W, titleWidth + 20);
    settingBtn->setFrame(Rect((W - buttonWidth) / 2, buttonTop, buttonWidth, kRowHeight - buttonTop));
}

std::optional<std::string> QV_ReadDelTimeCell::durationLabel(std::optional<int> isReadDel) {
    // The indexes count from 1 and the array from 0: index 1 reads slot 0, five seconds, and index
    // 11 reads slot 10, one week. A missing value, 0 or 12 gives nullopt before the array is
    // touched.
    if (!isReadDel || *isReadDel < 1 || *isReadDel > static_cast<int>(kReadDelTimeCellDurationKeys.size()))
        return std::nullopt;
    return localized(kReadDelTimeCellDurationKeys[static_cast<size_t>(*isReadDel - 1)]);
}

std::string QV_ReadDelTimeCell::lineForIndex(bool mine, int isReadDel) {
    const auto label = durationLabel(isReadDel);
    if (!label) return {};
    return readDelTimeCellFill(localized(mine ? "ZPChatNotice_YouSetReadDel" : "ZPChatNotice_PeerSetReadDel"), *label);
}

std::string QV_ReadDelTimeCell::lineFor(const QV_ZPMessageObject& record) {
    // A record without a setting counts as index 0, which has no duration, so its line is empty.
    return lineForIndex(record.getIsMySend(), record.isReadDel.value_or(0));
}

void QV_ReadDelTimeCell::setMsg(std::shared_ptr<QV_ZPMessageObject> record) {
    msg = std::move(record);
    // Called for its side effect: it makes the label if this cell has no views yet, since the next
    // step writes to it.
    bottomView();
    // A peer's index without a duration shows nothing rather than the
    // line of the record shown before.
    bottomTitleLb->setText(msg ? lineFor(*msg) : std::string());
}

void QV_ReadDelTimeCell::clickSettingBtn() {
    if (clickSettingBtnClick) clickSettingBtnClick();
}
