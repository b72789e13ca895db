#pragma once

#include "View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// What a tag view tells its delegate about a tapped tag. Both callbacks are
// optional: the defaults do nothing.
class TagViewDelegate {
public:
    virtual ~TagViewDelegate();
    // The tapped tag's text.
    virtual void handleSelectTag(const std::string& tag);
    // The tapped tag's text and its button.
    virtual void handleSelectTagBtn(const std::string& tag, platform::Button& button);
};

// A wrapping row of tag buttons that reports the tapped tag to its
// delegate (held weakly). Main thread only.
class TagView : public platform::View {
public:
    // The space around and between the buttons.
    static constexpr double kInsetX = 10;
    static constexpr double kInsetY = 12;
    // A button is its text's width plus this.
    static constexpr double kTextPadding = 24;
    static constexpr double kFontSize = 15;

    explicit TagView(platform::Rect frame = {});
    ~TagView() override;
    std::string className() const override { return "TagView"; }

    std::shared_ptr<TagViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TagViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Adds one button per tag, in order, laid out in lines from (10, 12):
    // each as wide as its text in the system font of 15 points plus 24, 10
    // points right of the previous one, or at the start of a new line 12
    // points below the previous one when it would come closer than 10
    // points to the right edge. Titles in `color`, background `border`,
    // corners rounded by `corner`. Afterwards the view is as high as the
    // last button's bottom plus 12 (12 without tags).
    void loadBtns(const std::vector<std::string>& tags, double height, double corner, platform::Color color,
                  platform::Color border);
    // A tap on a tag: handleSelectTag with the button's title.
    void clickTo(platform::Button& button);
    // handleSelectTagBtn with the button's title and the button.
    void clickTag(platform::Button& button);
    // Rounds the layer's corners (clipping), with a border of that colour
    // and width.
    void makeCornerRadius(double radius, platform::Color borderColor, platform::View& layer, double borderWidth);
    // The width of the text in the system font of that size, with the
    // view's width as the line width limit.
    double calculateString(const std::string& text, double fontSize) const;

private:
    std::weak_ptr<TagViewDelegate> delegate_;
};
