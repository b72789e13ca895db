#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include "AttributedString.h"
#include "QV_ZPMessageObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A local notice (type 10): a centred grey pill holding the notice line,
// with the send time when the row shows its time line. Two kinds of
// notice carry a keyword: a join request waiting for confirmation (the
// keyword in red, remindType kTypeRoomJoinVerify) and a red-packet notice
// (remindType kTypeRedPacketTaken);
// a clear button over the keyword posts kCellRemindNotifaction with the
// message. No avatar, bubble or menu. Main thread only.
class QV_ZPRemind_QVCell : public QV_ZPBaseChat_QVCell {
public:
    // What a tap on the keyword is about (the record's remindType).
    static constexpr int64_t kRemindJoinRequest = QV_ZPMessageObject::kTypeRoomJoinVerify;
    static constexpr int64_t kRemindRedPacket = QV_ZPMessageObject::kTypeRedPacketTaken;
    // Measures of the pill, in points.
    static constexpr double kMeasureFontSize = 13;
    static constexpr double kDrawFontSize = 10;
    static constexpr double kPillPadding = 5;
    static constexpr double kPillTop = 2;
    static constexpr double kRowExtra = 6;
    static constexpr double kButtonWidth = 50;

    static platform::Color textColor();
    static platform::Color pillColor();
    static platform::Color pillBorderColor();
    static platform::Color keywordColor();

    explicit QV_ZPRemind_QVCell(std::string reuseIdentifier);
    ~QV_ZPRemind_QVCell() override;
    std::string className() const override { return "QV_ZPRemind_QVCell"; }

    std::shared_ptr<platform::Label> messageRemind;
    std::shared_ptr<platform::Button> confirmBtn;

    void creatUI() override;
    // Fills the pill for a notice; other types leave the cell as it was.
    void setCellData() override;
    // The row height: the notice line measured, not cached.
    static double getChatCellHeight(Msg& msg);
    void btnAction(platform::Button& button);

    // The line the pill shows: the content, and " (MM-dd HH:mm)" with the
    // time line.
    static std::string noticeText(const Msg& msg);
    // Where the keyword of the line lies (UTF-16 units) and what a tap on
    // it is about; nullopt when the line has none.
    struct Keyword {
        platform::TextRange range;
        int64_t remindType = 0;
        bool red = false;
    };
    static std::optional<Keyword> findKeyword(const std::string& text);

private:
    // The size of a text at the measuring font within the screen's width.
    static platform::Size measuredSize(const std::string& text);
};
