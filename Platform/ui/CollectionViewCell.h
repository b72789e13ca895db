#pragma once

#include "View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

// One item of a collection view: a content view for the item's subviews, a
// selected state with an optional selected background colour, and a reuse
// identifier for the collection's pool.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(std::string reuseIdentifier = {});
    ~CollectionViewCell() override;
    std::string className() const override { return "CollectionViewCell"; }

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Spans the cell; made part of the cell once the cell is owned.
    const std::shared_ptr<View>& contentView();

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Fills the cell while selected or highlighted, when set.
    std::optional<Color> selectedBackgroundColor() const { return selectedBackgroundColor_; }
    void setSelectedBackgroundColor(std::optional<Color> c) { selectedBackgroundColor_ = c; }

    // Resets selection and highlight; subclasses reset their content too.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void draw(Canvas& canvas, const Rect& bounds) override;

private:
    void attachContentView();

    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    bool selected_ = false;
    bool highlighted_ = false;
    std::optional<Color> selectedBackgroundColor_;
};

using CollectionViewCellRef = std::shared_ptr<CollectionViewCell>;

} // namespace platform
