// The session class's label, text-field and button class operations (they
// need the view layer).
#include "ZPXMPP.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TextField.h"
#include "Utf16.h"

using platform::EdgeInsets;

// Builds labels, text fields and buttons from plain values, and restyles existing ones, without
// reading or changing any session state. The create operations return a new view that the caller
// still has to place in a parent. The two button-style operations work from the sizes of the
// button's image and title at the moment of the call, so title, font and image have to be set, and
// those sizes current, beforehand. The restyling operations leave a null view alone.
void ZPXMPP::getAttributeTextWithLabel(const std::shared_ptr<platform::Label>& label, const std::string& textString,
                                       const platform::Color& color) {
    if (!label || label->text().empty() || textString.empty()) return;
    const std::string& text = label->text();
    // Only the first occurrence is coloured; later repeats of the same text keep their look.
    const size_t at = text.find(textString);
    if (at == std::string::npos) return;
    // Starts from the label's present attributed text rather than the plain string, so that
    // earlier attributes can carry over.
    platform::AttributedString attributed = label->attributedText();
    platform::TextAttributes colour;
    colour.foregroundColor = color;
    // The search yields a byte offset in UTF-8, while the range counts UTF-16 units. For "12" in
    // "é12" the byte offset 2 becomes 1, with length 2; the raw offset would colour the wrong
    // characters after any non-ASCII text.
    attributed.addAttributes(colour, platform::TextRange{platform::utf16OffsetForUtf8(text, at),
                                                         platform::utf16Length(textString)});
    label->setAttributedText(std::move(attributed));
}

std::shared_ptr<platform::Label> ZPXMPP::createLabelWith(const std::string& text, const platform::Rect& frame,
                                                         const platform::Color& color, double fontSize) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(platform::Font::systemFont(fontSize));
    label->setText(text);
    label->setTextColor(color);
    return label;
}

std::shared_ptr<platform::TextField> ZPXMPP::createTextFiledWith(const std::string& placeholder,
                                                                 const platform::Rect& frame,
                                                                 const platform::Color& color, double fontSize) {
    auto field = std::make_shared<platform::TextField>(frame);
    field->setFont(platform::Font::systemFont(fontSize));
    field->setPlaceholder(placeholder);
    field->setTextColor(color);
    return field;
}

std::shared_ptr<platform::Button> ZPXMPP::createButtonWithFrameColorFont(const std::string& title,
                                                                         const platform::Rect& frame,
                                                                         const platform::Color& color,
                                                                         double fontSize) {
    auto button = std::make_shared<platform::Button>(frame);
    button->titleLabel()->setFont(platform::Font::systemFont(fontSize));
    button->setTitle(title, platform::ControlState::Normal);
    button->setTitleColor(color, platform::ControlState::Normal);
    return button;
}

std::shared_ptr<platform::Button> ZPXMPP::createButtonWithFrame(const platform::Rect& frame,
                                                                const platform::ImageRef& image) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setImage(image, platform::ControlState::Normal);
    return button;
}

std::shared_ptr<platform::Button> ZPXMPP::createButtonWithFrameColorFontImage(const std::string& title,
                                                                              const platform::Rect& frame,
                                                                              const platform::Color& color,
                                                                              double fontSize,
                                                                              const platform::ImageRef& image) {
    // The title, colour and font come from the image-less variant, so a change there shows here
    // too.
    auto button = createButtonWithFrameColorFont(title, frame, color, fontSize);
    button->setImage(image, platform::ControlState::Normal);
    return button;
}

void ZPXMPP::becomeButtonStyle(const std::shared_ptr<platform::Button>& button) {
    if (!button) return;
    const double imageWidth = button->imageView()->bounds().width();
    const double titleWidth = button->titleLabel()->bounds().width();
    // Equal and opposite left and right insets shift a part without resizing its area. With an
    // image 20 wide and a title 60 wide, the title moves 20 left and the image 60 right, so the
    // image ends up after the title.
    button->setTitleEdgeInsets(EdgeInsets{0, -imageWidth, 0, imageWidth});
    button->setImageEdgeInsets(EdgeInsets{0, titleWidth, 0, -titleWidth});
}

void ZPXMPP::getButtonStyle(const std::shared_ptr<platform::Button>& button) {
    if (!button) return;
    // The offsets below count on centred content, where an inset on one side moves a part by half
    // its amount.
    button->setContentVerticalAlignment(platform::ControlContentVerticalAlignment::Center);
    const platform::Size image = button->imageView()->frame().size;
    const double titleWidth = button->titleLabel()->bounds().width();
    // Stacks the image above the title. For a 20 by 20 image and a title 60 wide, the title moves
    // 10 down and 10 left, the image 10 up and 30 right, which puts both on one vertical axis.
    button->setTitleEdgeInsets(EdgeInsets{image.height, -image.width, 0, 0});
    button->setImageEdgeInsets(EdgeInsets{-image.height, 0, 0, -titleWidth});
}
