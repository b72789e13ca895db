#pragma once

#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPCourseList_QVVC;

// One course of the course list: its name with the count of its messages,
// when it was recorded, and at the right end the arrow, or in multi-select
// mode a round button showing the row's selection number (the screen's
// selection, by course id). Main thread only.
class QV_ZPCourseList_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kNextImage = "set_list_next";
    static constexpr double kRowHeight = 70;
    static constexpr double kButtonSide = 24;

    QV_ZPCourseList_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_ZPCourseList_QVCell() override;

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::ImageView> nextImage;
    std::shared_ptr<platform::Button> multiselectBtn;
    bool isMultiselect = false;
    int64_t indexNum = 0;
    std::weak_ptr<QV_ZPCourseList_QVVC> vc;

    // Shows the course (a "user/course/list" item).
    void setData(const nlohmann::json& course);
    // The selection button: the row's selection step.
    void btnAction();
    // The number the button shows (0: none).
    int selectionNumber() const;
    void setSelectionNumber(int number);

    void layoutSubviews() override;

private:
    std::shared_ptr<platform::View> line_;
};
