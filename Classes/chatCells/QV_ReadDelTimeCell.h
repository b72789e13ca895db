#pragma once

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TableViewCell.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QV_ZPMessageObject;

// The row of a read-once setting (type 365): a centred line under a clock
// telling for how long read messages last, set by me or by the partner,
// and a button to change it (the host's clickSettingBtnClick). A plain
// table cell of a fixed 80-point row, not a bubble. Main thread only.
class QV_ReadDelTimeCell : public platform::TableViewCell {
public:
    static constexpr double kRowHeight = 80;
    static constexpr double kClockSide = 14;
    static constexpr double kClockToTitle = 14;
    static constexpr double kTitleHeight = 10;
    static constexpr double kTitleFontSize = 10;
    static constexpr double kButtonFontSize = 14;
    static constexpr const char* kClockImage = "闹钟";

    static platform::Color textColor();
    static platform::Color buttonColor();

    // A new cell: clear backgrounds, no selection style, its views made.
    static std::shared_ptr<QV_ReadDelTimeCell> initWithStyle(platform::TableViewCellStyle style,
                                                             std::string reuseIdentifier);
    QV_ReadDelTimeCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_ReadDelTimeCell() override;
    std::string className() const override { return "QV_ReadDelTimeCell"; }

    std::shared_ptr<QV_ZPMessageObject> msg;
    // Run by the change button; the chat screen opens its settings.
    std::function<void()> clickSettingBtnClick;

    std::shared_ptr<platform::ImageView> clockImageV;
    std::shared_ptr<platform::Label> bottomTitleLb;
    std::shared_ptr<platform::Button> settingBtn;

    void creatUI();
    // The holder of the clock, the line and the button, made on first use.
    const std::shared_ptr<platform::View>& bottomView();
    // Keeps the record and writes its line; an index outside 1 to 11 (a
    // peer's value) leaves the line blank.
    void setMsg(std::shared_ptr<QV_ZPMessageObject> record);
    void clickSettingBtn();

    // The text of a duration index (1 to 11), nullopt for any other.
    static std::optional<std::string> durationLabel(std::optional<int> isReadDel);
    // The line for a record: mine or the partner's wording; empty for an
    // index without a duration.
    static std::string lineFor(const QV_ZPMessageObject& record);
    static std::string lineForIndex(bool mine, int isReadDel);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::View> bottomView_;
};
