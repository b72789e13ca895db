#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Label.h"
#include "View.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class GestureRecognizer;
} // namespace platform

class QV_KKTextTool;

// A label that draws its text inside its bounds less its text insets, and
// measures it at that width too.
class QV_KKTextLable : public platform::Label {
public:
    explicit QV_KKTextLable(platform::Rect frame = {}) : Label(frame) {}
    std::string className() const override { return "QV_KKTextLable"; }

    // The height the text needs when the label is `width` wide, wrapped as
    // it is drawn (at width less the left and right insets).
    double heightForWidth(double width) const;
};

// One text label placed by the text tool: the label with a delete button on
// its top-left corner while active. The first tap activates it, a tap on
// the active one asks the tool to edit its text
// (zpmedia::kTextViewActiveViewDidTap on the next turn); it is dragged
// by its label. At most one label of the process is active.
class QV_KKTextView : public platform::View {
public:
    static constexpr double kFontSize = 30;
    static constexpr double kDeleteSide = 32;
    static constexpr const char* kDeleteLabel = "textView.delete";

    static std::shared_ptr<QV_KKTextView> initWithTool(const std::shared_ptr<QV_KKTextTool>& tool,
                                                       platform::Color textColor);
    QV_KKTextView();
    ~QV_KKTextView() override;
    std::string className() const override { return "QV_KKTextView"; }

    // Sizes the view round its centre to the text (nearly the image's
    // width); an empty text removes the view from its parent.
    void setLableText(const std::string& text);
    std::string getLableText() const;
    void setAvtive(bool active);
    bool isActive() const;

    // The one active label (none: null); the new one comes to the front.
    static void setActiveTextView(const std::shared_ptr<QV_KKTextView>& view);
    static std::shared_ptr<QV_KKTextView> activeTextView();

    std::shared_ptr<platform::Button> deleteButton;
    platform::Point initialPoint;
    std::shared_ptr<QV_KKTextLable> label;
    std::weak_ptr<QV_KKTextTool> tool;
    platform::Color textColor;

private:
    void build();
    void viewDidTap();
    void viewDidPan(platform::GestureRecognizer& gesture);
    void pushedDeleteBtn();
};
