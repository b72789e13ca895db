#pragma once

#include "IndexPath.h"
#include "QV_ZPRowCell.h"

#include <memory>
#include <string>

// The flat list row for a person or a group (contacts, search results,
// pickers of people, member lists): the avatar with the unread badge on
// its top-right corner, a thin vertical line after it, the name centred
// vertically, one line of preview under it, the time, the mute icon and the
// quick-reply button at the right, and a role text at the right end. The
// separator runs along the bottom edge, a top line along the top edge of a
// section's first row (setLineDisplayOrHidden). Geometry in points, W the
// screen width.
//
// Besides the draft and mention marks the preview colours the first
// occurrence of searchContent red. The badge keeps its colours when muted;
// there is no pin marker and no highlight colour: a selected row shows the
// selected background. The rest is QV_ZPRowCell's. Main thread only.
class QV_ZP_QVCell : public QV_ZPRowCell {
public:
    static platform::Rect avatarFrame() { return {16, 12, 48, 48}; }
    static platform::Rect smallAvatarFrame() { return {13, 13, 35, 35}; }
    // The badge is kBadgeSide square, centred on the avatar's corner.
    static constexpr double kBadgeSide = 20;
    // The vertical line stands this far right of the avatar, the name as
    // far right of the line.
    static constexpr double kVerticalLineGap = 10;
    static constexpr double kLineWidth = 0.5;

    static platform::Color titleColor() { return platform::Color::rgba(44 / 255.0, 47 / 255.0, 54 / 255.0); }
    static platform::Color roleColor() { return platform::Color::rgba(143 / 255.0, 156 / 255.0, 187 / 255.0); }
    static platform::Color detailColor() { return platform::Color::rgba(150 / 255.0, 155 / 255.0, 165 / 255.0); }

    static std::shared_ptr<QV_ZP_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                       const std::string& reuseIdentifier);
    // Use initWithStyle(): the views are built once the cell is owned.
    QV_ZP_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_ZP_QVCell() override;
    std::string className() const override { return "QV_ZP_QVCell"; }

    // Along the top edge; shown on the first row of a section only.
    std::shared_ptr<platform::View> topLine;
    // Between the avatar and the name, top to bottom.
    std::shared_ptr<platform::View> verticalLine;
    // The text marked red in the preview; empty marks nothing.
    std::string searchContent;
    void setSearchContent(const std::string& text) { searchContent = text; }

    // The role text at the right end: shown for a text that is neither
    // empty nor the ordinary member's ("ZPGroup_RoleNormal"), hidden for
    // those.
    void setPositionTitle(const std::string& text) override;
    // Avatar, name and separator of the compact layout (on) or the normal
    // one (off); at the next layout the name and the lines follow the
    // avatar again.
    void setIsSmall(bool on) override;
    // The top line on row 0 of a section only.
    void setLineDisplayOrHidden(const platform::IndexPath& indexPath);

    void layoutSubviews() override;

protected:
    void buildViews() override;
    void placeBadge() override;
    std::vector<std::string> previewMarks() const override;
};
