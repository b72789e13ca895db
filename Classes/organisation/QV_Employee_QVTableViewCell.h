#pragma once

#include "QV_DepartObject.h"
#include "TableViewCell.h"

#include <cstdint>
#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// An employee's row of the organisation tree: the avatar indented 20
// points a level, the nickname beside it and the position as a small
// orange badge after the name. White, no selection colour.
class QV_Employee_QVTableViewCell : public platform::TableViewCell {
public:
    static constexpr double kIndent = 20;
    static constexpr double kAvatarInset = 11;
    static constexpr double kAvatarTop = 8;
    static constexpr double kAvatarSide = 30;
    static constexpr double kNameGap = 4;
    static constexpr double kBadgeGap = 2;
    static constexpr double kBadgeMaxTextWidth = 150;
    static constexpr double kBadgePadding = 4;
    static constexpr double kBadgeRadius = 5;
    static constexpr double kBadgeFontSize = 11;
    static constexpr double kNameFontSize = 15;
    static platform::Color badgeColor() { return platform::Color::rgba(1.0, 0.5, 0.0); }

    explicit QV_Employee_QVTableViewCell(std::string reuseIdentifier = "QV_Employee_QVTableViewCell");
    ~QV_Employee_QVTableViewCell() override;

    std::shared_ptr<platform::ImageView> qv_headImageView;
    std::shared_ptr<platform::Label> qv_customTitleLabel;
    std::shared_ptr<platform::Label> qv_positionLabel;
    QV_EmployeRef qv_employObject;

    void setupWithData(const QV_EmployeRef& employee, std::int64_t level);
    void layoutSubviews() override;

private:
    std::int64_t level_ = 0;
};
