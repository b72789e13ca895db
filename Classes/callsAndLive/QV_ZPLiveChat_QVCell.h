#pragma once

// One line of the live room's chat: the sender's name and a colon in a
// purple label exactly as wide as that text, the message in white 5 pt to
// its right, wrapping within the screen's width less the name and a
// margin of 120 pt. Clear backgrounds, no selection highlight; the room
// sizes the rows itself. Main thread only.

#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}
class QV_ZPMessageObject;

class QV_ZPLiveChat_QVCell : public platform::TableViewCell {
public:
    static constexpr double kFontSize = 13;
    static constexpr double kLineHeight = 21;
    static constexpr double kNameX = 5;
    static constexpr double kGap = 5;
    // What the message leaves free right of the name: 10 inside the cell
    // and 110 of the room's own margin.
    static constexpr double kContentRightMargin = 10 + 110;

    explicit QV_ZPLiveChat_QVCell(std::string reuseIdentifier = {});
    std::string className() const override { return "QV_ZPLiveChat_QVCell"; }

    // Shows the record's sender name and text (nothing given: both empty).
    void setLiveChatCellData(const std::shared_ptr<QV_ZPMessageObject>& message);

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> contentLabel;
};
