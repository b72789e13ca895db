#pragma once

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class TableViewCellStyle {
    Default,  // a text label on the left (and an optional image)
    Value1,   // text on the left, detail right-aligned in grey
    Value2,   // a small blue text on the left, detail after it
    Subtitle, // text on top, a smaller grey detail below
};

enum class TableViewCellAccessoryType { None, DisclosureIndicator, Checkmark, DetailButton };

enum class TableViewCellSelectionStyle { None, Default, Gray };

// One row of a table: a content view holding the labels and image of its
// style, an accessory at the right, a selected background and a separator
// line at the bottom. Tables recycle cells by reuse identifier and call
// prepareForReuse() before handing one out again.
class TableViewCell : public View {
public:
    static constexpr double kAccessoryWidth = 38;
    static constexpr double kEditingIndent = 38;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;
    std::string className() const override { return "TableViewCell"; }

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    // Where subclasses put their own subviews; it moves aside for the
    // accessory, the editing control and a swipe.
    const std::shared_ptr<View>& contentView();
    // Made on first use, inside the content view.
    std::shared_ptr<Label> textLabel();
    // Null for the Default style.
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // Shown instead of the accessory type when set.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    // The colour filling a selected or highlighted cell (by style when unset).
    std::optional<Color> selectedBackgroundColor() const { return selectedBackgroundColor_; }
    void setSelectedBackgroundColor(std::optional<Color> color) { selectedBackgroundColor_ = color; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // The separator along the bottom, inset from the sides.
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(EdgeInsets inset) { separatorInset_ = inset; }
    bool showsSeparator() const { return showsSeparator_; }
    void setShowsSeparator(bool s) { showsSeparator_ = s; }
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(Color c) { separatorColor_ = c; }

    // ---- editing and swiping (driven by the table)
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The round delete control shown on the left while editing.
    const std::shared_ptr<Button>& editingDeleteControl() const { return deleteControl_; }
    // The action buttons revealed by a swipe, right to left in order.
    const std::vector<std::shared_ptr<Button>>& actionButtons() const { return actionButtons_; }
    void setActionButtons(std::vector<std::shared_ptr<Button>> buttons);
    double actionButtonsWidth() const;
    // How far the content is moved left to show the action buttons.
    double swipeOffset() const { return swipeOffset_; }
    void setSwipeOffset(double offset);

    // Resets the state a table sets (selection, highlight, editing, swipe);
    // subclasses reset their own content and call this.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void draw(Canvas& canvas, const Rect& bounds) override;

private:
    void drawAccessory(Canvas& canvas, const Rect& r) const;
    void updateLabelHighlight();
    // The content view joins the cell once the cell is owned (a view cannot
    // take subviews while it is being constructed).
    void attachContentView();

    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    std::optional<Color> selectedBackgroundColor_;
    bool selected_ = false;
    bool highlighted_ = false;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    bool showsSeparator_ = true;
    Color separatorColor_ = Color::white(0.78);
    bool editing_ = false;
    std::shared_ptr<Button> deleteControl_;
    std::vector<std::shared_ptr<Button>> actionButtons_;
    double swipeOffset_ = 0;
};

using TableViewCellRef = std::shared_ptr<TableViewCell>;

} // namespace platform
