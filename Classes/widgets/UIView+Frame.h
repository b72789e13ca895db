#pragma once

#include "Color.h"
#include "Control.h"
#include "Font.h"
#include "Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform

// A view's frame read and set one value at a time (points, in the
// superview's coordinates), and one-line makers of labels, text fields,
// lines and buttons. Each setter replaces that one value and keeps the rest
// of the frame (or, for the centre, the other coordinate; for right and
// bottom, the size). Class operations on any view; main thread.
class UIView_Frame {
public:
    static double x(const platform::View& view);
    static double y(const platform::View& view);
    // x and y by their edge names.
    static double left(const platform::View& view);
    static double top(const platform::View& view);
    // x + width, y + height.
    static double right(const platform::View& view);
    static double bottom(const platform::View& view);
    static double width(const platform::View& view);
    static double height(const platform::View& view);
    static double centerX(const platform::View& view);
    static double centerY(const platform::View& view);
    static platform::Size size(const platform::View& view);

    static void setX(platform::View& view, double x);
    static void setY(platform::View& view, double y);
    static void setLeft(platform::View& view, double left);
    static void setTop(platform::View& view, double top);
    // Moves the view so that its right (bottom) edge is there.
    static void setRight(platform::View& view, double right);
    static void setBottom(platform::View& view, double bottom);
    static void setWidth(platform::View& view, double width);
    static void setHeight(platform::View& view, double height);
    static void setCenterX(platform::View& view, double centerX);
    static void setCenterY(platform::View& view, double centerY);
    // The frame's origin stays.
    static void setSize(platform::View& view, platform::Size size);

    // ---- makers
    // Corner radius with clipping; with a colour also a 0.5-point border
    // in it.
    static void setRadiu(platform::View& view, double radius, std::optional<platform::Color> borderColor);
    static std::shared_ptr<platform::Label> createLab(const platform::Rect& frame, const platform::Font& font,
                                                      platform::Color color, const std::string& text);
    static std::shared_ptr<platform::TextField> createTF(const platform::Rect& frame, const platform::Font& font,
                                                         platform::Color color, const std::string& text,
                                                         const std::string& placeholder);
    // A plain view in the colour; above radius 0 rounded by setRadiu()
    // with the border colour (none at 0, whatever the colour).
    static std::shared_ptr<platform::View> createLineColorRadioBorder(const platform::Rect& frame,
                                                                      platform::Color color, double radius,
                                                                      std::optional<platform::Color> borderColor);
    // The same, added to the parent.
    static void createLineColorRadioBorderSup(const platform::Rect& frame, platform::Color color, double radius,
                                              std::optional<platform::Color> borderColor, platform::View& parent);
    // A plain button; the title font, colour, title and foreground image
    // (the app's image by name) each only when given; the action on
    // touch-up-inside.
    static std::shared_ptr<platform::Button> createBtn(const platform::Rect& frame,
                                                       std::optional<platform::Font> font,
                                                       std::optional<platform::Color> color,
                                                       const std::optional<std::string>& text,
                                                       const std::optional<std::string>& imageName,
                                                       platform::Control::Action action);
    // The placeholder of the first field whose text is empty, after showing
    // it as a caption (ZPServer::showMsg); later fields are not looked at.
    // Nothing when every field has text.
    static std::optional<std::string> checkTextField(
        const std::vector<std::shared_ptr<platform::TextField>>& textFields);
};
