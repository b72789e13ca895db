#pragma once

#include "AttributedString.h"
#include "Control.h"
#include "Image.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class ImageView;
class Label;

// A control showing a title, an image and a background image per state.
// A value set for Normal is used for every state that has none of its own.
// The image sits left of the title, the two centred as a group in the
// content rectangle (the bounds inside contentEdgeInsets) by the content
// alignment; titleEdgeInsets and imageEdgeInsets move each one from there.
// The background image fills the bounds (a stretchable one keeps its
// corners).
class Button : public Control {
public:
    explicit Button(Rect frame = {});
    ~Button() override;
    std::string className() const override { return "Button"; }

    // ---- per-state content
    void setTitle(std::string title, ControlState state = ControlState::Normal);
    // The state's own value, else Normal's.
    std::string title(ControlState state = ControlState::Normal) const;
    void setTitleColor(Color color, ControlState state = ControlState::Normal);
    Color titleColor(ControlState state = ControlState::Normal) const;
    // An attributed title wins over the plain one of its state.
    void setAttributedTitle(std::optional<AttributedString> title, ControlState state = ControlState::Normal);
    std::optional<AttributedString> attributedTitle(ControlState state = ControlState::Normal) const;
    void setImage(ImageRef image, ControlState state = ControlState::Normal);
    ImageRef image(ControlState state = ControlState::Normal) const;
    void setBackgroundImage(ImageRef image, ControlState state = ControlState::Normal);
    ImageRef backgroundImage(ControlState state = ControlState::Normal) const;

    // For the current state.
    std::string currentTitle() const { return title(state()); }
    Color currentTitleColor() const { return titleColor(state()); }
    std::optional<AttributedString> currentAttributedTitle() const { return attributedTitle(state()); }
    ImageRef currentImage() const { return image(state()); }
    ImageRef currentBackgroundImage() const { return backgroundImage(state()); }

    // The views showing the title and the image (set the title's font on
    // the label). They are subviews once the button is in a view tree.
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();
    bool isTitleLabel(const Label* label) const { return label && label == titleLabel_.get(); }

    // ---- layout
    EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(EdgeInsets insets);

    Rect contentRectForBounds(const Rect& bounds) const;
    Rect titleRectForContentRect(const Rect& contentRect) const;
    Rect imageRectForContentRect(const Rect& contentRect) const;

    // Title and image side by side plus contentEdgeInsets (the title and
    // image insets only move things and are not counted).
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    void draw(Canvas& canvas, const Rect& bounds) override;
    // The current title (the attributed one's text when set).
    std::string visibleText() const override;

protected:
    void stateDidChange() override;

private:
    template <class T>
    static const T* lookup(const std::map<unsigned, T>& values, ControlState state);
    void attachContentViews();
    void updateContent();
    Size imageSizeIn(const Rect& contentRect) const;
    Size titleSizeIn(const Rect& contentRect, double imageWidth) const;
    double groupOriginX(const Rect& region, double groupWidth) const;
    double originY(const Rect& region, double height) const;

    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, ImageRef> images_;
    std::map<unsigned, ImageRef> backgroundImages_;
    EdgeInsets contentEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

using ButtonRef = std::shared_ptr<Button>;

} // namespace platform
