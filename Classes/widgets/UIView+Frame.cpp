/*
 * Reads and changes single edges, sizes and centre coordinates of a view, and builds ready-styled
 * labels, text fields, buttons and plain or rounded views. The setters funnel through two local
 * templates that read the whole frame or centre, let a lambda alter it and write it back, so no
 * geometry is stored here. The makers return shared ownership to the caller, except the one that
 * adds its view straight to a parent. A last helper checks a form's text fields for an empty one
 * and reports it to the user.
 */
#include "UIView+Frame.h"

#include "Button.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "TextField.h"
#include "View.h"
#include "ZPServer.h"

using platform::Point;
using platform::Rect;
using platform::View;

namespace {

// The view's frame (or centre) with one change applied.
template <class Change>
void changeFrame(View& view, Change change) {
    // The lambda edits a local copy, so the view sees one setFrame with the finished rectangle,
    // and the parts the lambda leaves alone go back as they were read.
    Rect frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

template <class Change>
void changeCenter(View& view, Change change) {
    Point center = view.center();
    change(center);
    view.setCenter(center);
}

} // namespace

double UIView_Frame::x(const View& view) { return view.frame().x(); }
double UIView_Frame::y(const View& view) { return view.frame().y(); }
double UIView_Frame::left(const View& view) { return x(view); }
double UIView_Frame::top(const View& view) { return y(view); }
double UIView_Frame::right(const View& view) { return view.frame().maxX(); }
double UIView_Frame::bottom(const View& view) { return view.frame().maxY(); }
double UIView_Frame::width(const View& view) { return view.frame().width(); }
double UIView_Frame::height(const View& view) { return view.frame().height(); }
double UIView_Frame::centerX(const View& view) { return view.center().x; }
double UIView_Frame::centerY(const View& view) { return view.center().y; }
platform::Size UIView_Frame::size(const View& view) { return view.frame().size; }

void UIView_Frame::setX(View& view, double x) {
    changeFrame(view, [x](Rect& f) { f.origin.x = x; });
}
void UIView_Frame::setY(View& view, double y) {
    changeFrame(view, [y](Rect& f) { f.origin.y = y; });
}
void UIView_Frame::setLeft(View& view, double left) { setX(view, left); }
void UIView_Frame::setTop(View& view, double top) { setY(view, top); }
// Moves the view and keeps its width: with a width of 100, a right edge of 300 gives x = 200. Set
// the width first, because a later setWidth keeps x and so shifts the right edge again.
void UIView_Frame::setRight(View& view, double right) {
    changeFrame(view, [right](Rect& f) { f.origin.x = right - f.width(); });
}
// The vertical counterpart of setRight: a height of 40 and a bottom of 500 give y = 460, so the
// height has to be final before this call.
void UIView_Frame::setBottom(View& view, double bottom) {
    changeFrame(view, [bottom](Rect& f) { f.origin.y = bottom - f.height(); });
}
// The origin stays, so the view grows or shrinks at its right edge.
void UIView_Frame::setWidth(View& view, double width) {
    changeFrame(view, [width](Rect& f) { f.size.width = width; });
}
void UIView_Frame::setHeight(View& view, double height) {
    changeFrame(view, [height](Rect& f) { f.size.height = height; });
}
void UIView_Frame::setSize(View& view, platform::Size size) {
    changeFrame(view, [size](Rect& f) { f.size = size; });
}
void UIView_Frame::setCenterX(View& view, double centerX) {
    changeCenter(view, [centerX](Point& c) { c.x = centerX; });
}
void UIView_Frame::setCenterY(View& view, double centerY) {
    changeCenter(view, [centerY](Point& c) { c.y = centerY; });
}

// ---- makers

void UIView_Frame::setRadiu(View& view, double radius, std::optional<platform::Color> borderColor) {
    view.setCornerRadius(radius);
    // Clipping cuts subviews to the rounded corners too; anything meant to reach outside the
    // bounds is cut off as well.
    view.setClipsToBounds(true);
    // Without a colour, a border the view already has is left as it is, not removed.
    if (!borderColor) return;
    view.setBorderWidth(0.5);
    view.setBorderColor(*borderColor);
}

std::shared_ptr<platform::Label> UIView_Frame::createLab(const Rect& frame, const platform::Font& font,
                                                         platform::Color color, const std::string& text) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setText(text);
    return label;
}

std::shared_ptr<platform::TextField> UIView_Frame::createTF(const Rect& frame, const platform::Font& font,
                                                            platform::Color color, const std::string& text,
                                                            const std::string& placeholder) {
    auto field = std::make_shared<platform::TextField>(frame);
    field->setFont(font);
    field->setTextColor(color);
    field->setText(text);
    field->setPlaceholder(placeholder);
    return field;
}

std::shared_ptr<View> UIView_Frame::createLineColorRadioBorder(const Rect& frame, platform::Color color,
                                                               double radius,
                                                               std::optional<platform::Color> borderColor) {
    auto line = std::make_shared<View>(frame);
    line->setBackgroundColor(color);
    // With a radius of zero or less setRadiu is skipped, so a border colour passed along with it
    // has no effect.
    if (radius > 0) setRadiu(*line, radius, borderColor);
    return line;
}

void UIView_Frame::createLineColorRadioBorderSup(const Rect& frame, platform::Color color, double radius,
                                                 std::optional<platform::Color> borderColor, View& parent) {
    parent.addSubview(createLineColorRadioBorder(frame, color, radius, borderColor));
}

std::shared_ptr<platform::Button> UIView_Frame::createBtn(const Rect& frame, std::optional<platform::Font> font,
                                                          std::optional<platform::Color> color,
                                                          const std::optional<std::string>& text,
                                                          const std::optional<std::string>& imageName,
                                                          platform::Control::Action action) {
    auto button = std::make_shared<platform::Button>(frame);
    // Each absent option skips its setter and leaves the button's own default. A text that is
    // present but empty is still set.
    if (font) button->titleLabel()->setFont(std::move(*font));
    if (text) button->setTitle(*text);
    if (imageName) button->setImage(QV_SkinManage::imageNamed(*imageName));
    if (color) button->setTitleColor(*color);
    if (action) button->addTarget(platform::ControlEvent::TouchUpInside, std::move(action));
    return button;
}

// Stops at the first empty field in list order, so the user gets one message per call. Null
// entries are skipped, and a field holding only spaces counts as filled. Test the result for
// presence, not for its text: an empty field without a placeholder returns a present but empty
// string, while nullopt means no empty field was found.
std::optional<std::string> UIView_Frame::checkTextField(
    const std::vector<std::shared_ptr<platform::TextField>>& textFields) {
    for (const auto& field : textFields) {
        if (!field || !field->text().empty()) continue;
        ZPServer::sharedServer().showMsg(field->placeholder());
        return field->placeholder();
    }
    return std::nullopt;
}
