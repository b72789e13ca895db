/*
 * Lays out and paints one table row from state that its setters record. A setter stores its value
 * and requests layout, redraw or both; layoutSubviews() then derives the frames from that state,
 * and draw() paints the highlight, the built-in accessory and the separator. Labels, the image
 * view and the delete control are made on demand, so layout and highlighting test those pointers
 * for null. Editing and swiping feed the same horizontal arithmetic: editing indents the content
 * and drops the accessory, while a swipe offset moves content, accessory and action buttons left
 * together.
 */
#include "TableViewCell.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kMargin = 15;
constexpr double kDeleteControlSize = 22;
constexpr double kMinimumActionWidth = 74;

Color tableCellTintColor() { return Color::rgba(0, 122.0 / 255, 1); }

} // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::whiteColor());
    // Made here although it cannot be attached yet, so that the label and image getters have a
    // parent to add to before the cell itself is owned.
    contentView_ = std::make_shared<View>(bounds());
}

void TableViewCell::attachContentView() {
    // An expired weak_from_this() means no shared_ptr owns the cell yet, as during construction;
    // the call then does nothing and a later one attaches the view. Once attached, further calls
    // return at once, so callers need not check.
    if (contentView_->superview().get() == this || weak_from_this().expired()) return;
    insertSubview(contentView_, 0);
}

const std::shared_ptr<View>& TableViewCell::contentView() {
    attachContentView();
    return contentView_;
}

// Being placed in a parent is another chance to attach, for a cell whose contentView() was not
// called since it became owned.
void TableViewCell::didMoveToSuperview() { attachContentView(); }

TableViewCell::~TableViewCell() = default;

std::shared_ptr<Label> TableViewCell::textLabel() {
    // Created once and then kept, so fonts or colours a caller sets afterwards survive later
    // calls. The layout request is needed because the new label has no frame until
    // layoutSubviews() gives it one.
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setFont(Font::mediumSystemFont(12));
            textLabel_->setTextColor(tableCellTintColor());
            textLabel_->setTextAlignment(TextAlignment::Right);
        } else {
            textLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 16 : 17));
        }
        textLabel_->setHighlightedTextColor(Color::blackColor());
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        switch (style_) {
        case TableViewCellStyle::Value1:
            detailTextLabel_->setFont(Font::systemFont(17));
            detailTextLabel_->setTextColor(Color::white(0.56));
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            break;
        case TableViewCellStyle::Value2: detailTextLabel_->setFont(Font::systemFont(15)); break;
        // Only Subtitle reaches this branch, since Default returned above.
        default:
            detailTextLabel_->setFont(Font::systemFont(12));
            detailTextLabel_->setTextColor(Color::white(0.45));
            break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setContentMode(ImageContentMode::AspectFit);
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    // The type changes both the width left for the content and what draw() paints, hence a layout
    // and a redraw.
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // The old view leaves the cell before its pointer is overwritten. Passing null removes it and
    // lets the accessory type take effect again.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

// The animation flag is ignored: the new state applies at once. The early return spares a redraw
// when the table repeats a state.
void TableViewCell::setSelected(bool selected, bool) {
    if (selected == selected_) return;
    selected_ = selected;
    updateLabelHighlight();
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateLabelHighlight();
    setNeedsDisplay();
}

void TableViewCell::updateLabelHighlight() {
    // Selection and highlight are combined, so clearing one while the other is still set leaves
    // the labels highlighted. Selection style None keeps them plain in both states.
    const bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (textLabel_) textLabel_->setHighlighted(on);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(on);
    if (imageView_) imageView_->setHighlighted(on);
}

void TableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    // Built the first time the cell enters editing and kept afterwards; leaving editing only
    // detaches it, so the same button returns next time.
    if (editing_ && !deleteControl_) {
        deleteControl_ = std::make_shared<Button>(Rect(0, 0, kDeleteControlSize, kDeleteControlSize));
        deleteControl_->setBackgroundColor(Color::rgba(1, 0.23, 0.19));
        deleteControl_->setCornerRadius(kDeleteControlSize / 2);
        deleteControl_->setTitle("\u2212");
        deleteControl_->setTitleColor(Color::whiteColor());
        deleteControl_->setAccessibilityLabel("Delete");
    }
    if (deleteControl_) {
        if (editing_) addSubview(deleteControl_);
        else deleteControl_->removeFromSuperview();
    }
    setNeedsLayout();
}

void TableViewCell::setActionButtons(std::vector<std::shared_ptr<Button>> buttons) {
    for (auto& b : actionButtons_) b->removeFromSuperview();
    actionButtons_ = std::move(buttons);
    // Index 0 puts the buttons before the content view in the subview order, so the content covers
    // them until it slides aside.
    for (auto& b : actionButtons_) insertSubview(b, 0);
    setNeedsLayout();
}

double TableViewCell::actionButtonsWidth() const {
    double w = 0;
    for (auto& b : actionButtons_) w += b->bounds().width();
    return w;
}

void TableViewCell::setSwipeOffset(double offset) {
    // Only leftward swipes exist here: an offset of -10 becomes 0, which is the closed position.
    offset = std::max(0.0, offset);
    if (offset == swipeOffset_) return;
    swipeOffset_ = offset;
    setNeedsLayout();
}

// Goes through the virtual setters, so a subclass's overrides run too. Text, images and the
// accessory stay as they were, and whoever fills the cell again must set or clear them.
void TableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
    setEditing(false);
    setSwipeOffset(0);
    setActionButtons({});
}

void TableViewCell::layoutSubviews() {
    attachContentView();
    const Rect b = bounds();
    const double indent = editing_ ? kEditingIndent : 0;
    double accessoryWidth = 0;
    if (accessoryView_) accessoryWidth = accessoryView_->bounds().width() + kMargin;
    else if (accessoryType_ != TableViewCellAccessoryType::None) accessoryWidth = kAccessoryWidth;
    // The accessory is not shown while editing, so its space goes back to the content.
    if (editing_) accessoryWidth = 0;

    const double shift = -swipeOffset_;
    // The swipe moves the origin but not the width, so text does not reflow during a drag. In a
    // 320 wide cell with a built-in accessory the content is 282 wide at x 0; while editing it is
    // again 282 wide, but at x 38.
    const Rect content(indent + shift, 0, std::max(0.0, b.width() - indent - accessoryWidth), b.height());
    contentView_->setFrame(content);
    if (deleteControl_ && editing_)
        deleteControl_->setFrame(Rect(8 + shift, (b.height() - kDeleteControlSize) / 2, kDeleteControlSize,
                                      kDeleteControlSize));
    if (accessoryView_) {
        Size s = accessoryView_->bounds().size;
        accessoryView_->setHidden(editing_);
        accessoryView_->setFrame(Rect(b.width() - kMargin - s.width + shift, (b.height() - s.height) / 2, s.width,
                                      s.height));
    }
    // Actions come in from the right edge as the content moves left; the
    // first one ends up at the edge.
    double x = b.width() + shift;
    // Walks the buttons backwards from the content's moving edge. With a width of 320, two 80 wide
    // buttons and an offset of 160, the last button lands at 160 and the first at 240, ending at
    // the right edge.
    for (auto it = actionButtons_.rbegin(); it != actionButtons_.rend(); ++it) {
        auto& button = *it;
        // The button's own width is read back on the next pass; taking a maximum keeps repeated
        // layouts from changing it.
        double w = std::max(kMinimumActionWidth, button->bounds().width());
        button->setFrame(Rect(x, 0, w, b.height()));
        button->setHidden(swipeOffset_ <= 0);
        x += w;
    }

    // The style's own subviews, in content view coordinates.
    const double w = content.width(), h = b.height();
    double left = kMargin;
    // An image view without an image takes no room. With one, a 44 high row gives a side of 32,
    // and the text starts at 15 + 32 + 15 = 62 instead of 15.
    if (imageView_ && imageView_->image()) {
        double side = std::max(0.0, h - 12);
        imageView_->setFrame(Rect(kMargin, (h - side) / 2, side, side));
        left += side + kMargin;
    } else if (imageView_) {
        imageView_->setFrame(Rect());
    }
    const double right = w - kMargin;
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_) textLabel_->setFrame(Rect(left, 0, std::max(0.0, right - left), h));
        break;
    case TableViewCellStyle::Value1: {
        double detailWidth = 0;
        // The detail gets its fitted width, but at most half the space. With content 320 wide and
        // no image, left is 15 and right 305, so the cap is 145; a detail of 60 sits at 245 and
        // leaves the text 305 - 60 - 8 - 15 = 222.
        if (detailTextLabel_ && !detailTextLabel_->text().empty())
            detailWidth = std::min(detailTextLabel_->sizeThatFits({0, h}).width, (right - left) / 2);
        if (detailTextLabel_) detailTextLabel_->setFrame(Rect(right - detailWidth, 0, detailWidth, h));
        if (textLabel_) textLabel_->setFrame(Rect(left, 0, std::max(0.0, right - detailWidth - 8 - left), h));
        break;
    }
    case TableViewCellStyle::Value2: {
        // The text column is a fixed 91 wide, so details line up across rows that have the same
        // left edge. Without an image the split is at 106 and the detail starts at 112.
        const double split = left + 91;
        if (textLabel_) textLabel_->setFrame(Rect(left, 0, 91, h));
        if (detailTextLabel_) detailTextLabel_->setFrame(Rect(split + 6, 0, std::max(0.0, right - split - 6), h));
        break;
    }
    case TableViewCellStyle::Subtitle: {
        // Centres the two lines as one block. In a 44 high row with line heights of 20 and 15, top
        // is 4.5 rounded to 5 and the detail starts at 25. An empty detail counts as 0, which
        // centres the text alone.
        const double textHeight = textLabel_ ? std::ceil(textLabel_->font().lineHeight()) : 0;
        const double detailHeight =
            detailTextLabel_ && !detailTextLabel_->text().empty() ? std::ceil(detailTextLabel_->font().lineHeight())
                                                                  : 0;
        const double top = std::round((h - textHeight - detailHeight) / 2);
        if (textLabel_) textLabel_->setFrame(Rect(left, top, std::max(0.0, right - left), textHeight));
        if (detailTextLabel_)
            detailTextLabel_->setFrame(Rect(left, top + textHeight, std::max(0.0, right - left), detailHeight));
        break;
    }
    }
}

void TableViewCell::draw(Canvas& canvas, const Rect& bounds) {
    // The fill comes first so that the accessory and separator are painted over it.
    if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None) {
        Color c = selectedBackgroundColor_.value_or(selectionStyle_ == TableViewCellSelectionStyle::Gray
                                                        ? Color::white(0.75)
                                                        : Color::white(0.85));
        canvas.fillRect(bounds, c);
    }
    if (!accessoryView_ && !editing_ && accessoryType_ != TableViewCellAccessoryType::None)
        drawAccessory(canvas, Rect(bounds.maxX() - kAccessoryWidth - swipeOffset_, bounds.y(), kAccessoryWidth,
                                   bounds.height()));
    if (showsSeparator_) {
        const double thickness = 0.5;
        const double x0 = bounds.x() + separatorInset_.left, x1 = bounds.maxX() - separatorInset_.right;
        // Insets that meet or cross leave no line to draw.
        if (x1 > x0) canvas.fillRect(Rect(x0, bounds.maxY() - thickness, x1 - x0, thickness), separatorColor_);
    }
    View::draw(canvas, bounds);
}

void TableViewCell::drawAccessory(Canvas& canvas, const Rect& r) const {
    const Point c = r.center();
    // Saving and restoring keeps the stroke colour and line width set here from affecting what
    // draw() paints next.
    canvas.save();
    canvas.setLineWidth(2);
    switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        canvas.setStrokeColor(Color::white(0.78));
        canvas.beginPath();
        canvas.moveTo({c.x - 3, c.y - 7});
        canvas.lineTo({c.x + 4, c.y});
        canvas.lineTo({c.x - 3, c.y + 7});
        canvas.strokePath();
        break;
    case TableViewCellAccessoryType::Checkmark:
        canvas.setStrokeColor(tableCellTintColor());
        canvas.beginPath();
        canvas.moveTo({c.x - 7, c.y});
        canvas.lineTo({c.x - 2, c.y + 5});
        canvas.lineTo({c.x + 7, c.y - 6});
        canvas.strokePath();
        break;
    case TableViewCellAccessoryType::DetailButton:
        canvas.setStrokeColor(tableCellTintColor());
        canvas.setLineWidth(1);
        canvas.beginPath();
        canvas.addEllipse(Rect(c.x - 11, c.y - 11, 22, 22));
        canvas.strokePath();
        // A bar and a dot above it form the "i" inside the circle.
        canvas.fillRect(Rect(c.x - 1, c.y - 2, 2, 8), tableCellTintColor());
        canvas.fillEllipse(Rect(c.x - 1.25, c.y - 6.5, 2.5, 2.5), tableCellTintColor());
        break;
    case TableViewCellAccessoryType::None: break;
    }
    canvas.restore();
}

} // namespace platform
