#pragma once

#include "QV_DepartObject.h"
#include "TableViewCell.h"

#include <functional>
#include <memory>

namespace platform {
class Button;
class TreeView;
class ImageView;
class Label;
}

// A department's (or a company's) row of the organisation tree: the arrow,
// indented 20 points a level, turned down while the row is expanded, the
// name after it, and the add button at the right, whose tap runs
// additionButtonTapAction. A company (level 0) is grey with black text,
// deeper levels white with grey text.
class QV_Organiz_QVTableViewCell : public platform::TableViewCell {
public:
    static constexpr double kIndent = 20;
    static constexpr double kArrowSide = 20;
    static constexpr double kButtonSide = 22;
    static constexpr double kButtonRightGap = 20;
    static constexpr double kArrowTurnDuration = 0.2;
    static constexpr const char* kArrowImage = "arrow_right";
    static constexpr const char* kAddImage = "org_tree_add";
    static constexpr const char* kReuseIdentifier = "QV_Organiz_QVTableViewCell";

    explicit QV_Organiz_QVTableViewCell(std::string reuseIdentifier = "QV_Organiz_QVTableViewCell");
    ~QV_Organiz_QVTableViewCell() override;

    std::shared_ptr<platform::ImageView> qv_arrowView;
    std::shared_ptr<platform::Label> qv_nameLabel;
    std::shared_ptr<platform::Button> qv_additionButton;
    QV_DepartRef qv_organizObject;
    std::function<void(platform::Button&)> additionButtonTapAction;

    bool qv_arrowExpand() const { return arrowExpand_; }
    // Always animated.
    void setQv_arrowExpand(bool expand) { setArrowExpand(expand, true); }
    // Turns the arrow a quarter turn clockwise (expanding) or back from
    // where it stands.
    void setArrowExpand(bool expand, bool animated);
    void setupWithData(const QV_DepartRef& depart, std::int64_t level, bool expand);
    void QV_additionButtonTapped(platform::Button& button);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    bool arrowExpand_ = false;
    double arrowTurn_ = 0; // in quarter turns
    std::int64_t level_ = 0;
};

// The organisation trees' view (the tree screen's and the chooser's):
// filling `frame` and resizing with its superview, single-line
// separators, an empty footer, white at 0.97, every row `rowHeight` high,
// and the department row registered under its class name.
std::shared_ptr<platform::TreeView> QV_makeOrganizTreeView(platform::Rect frame, double rowHeight);
