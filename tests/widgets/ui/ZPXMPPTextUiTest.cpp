// The session class's label, text-field and button class operations.

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TextField.h"
#include "UiTest.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Color;
using platform::EdgeInsets;
using platform::Rect;

namespace {

// Checks the class operations of ZPXMPP that colour part of a label's text and that build or
// restyle labels, text fields and buttons. For the colouring, labelWith() makes a label and
// coloursOf() reads back one colour per UTF-16 unit, so a whole label is compared at once. The
// style test puts its button into the window and lays it out before each style is applied, because
// the expected insets come from the measured picture and title.
class ZPXMPPTextUiTest : public UiTest {
protected:
    static std::shared_ptr<platform::Label> labelWith(const std::string& text) {
        auto label = std::make_shared<platform::Label>(Rect(0, 0, 300, 20));
        label->setText(text);
        return label;
    }
    // The foreground colour at each UTF-16 position of the label's text.
    static std::vector<Color> coloursOf(const platform::Label& label) {
        const platform::AttributedString text = label.attributedText();
        std::vector<Color> colours;
        // A unit without a foreground colour is reported as clear, so the list keeps one entry per
        // unit and its indexes match the text positions.
        for (size_t i = 0; i < text.length(); ++i)
            colours.push_back(text.attributesAt(i).foregroundColor.value_or(Color::clearColor()));
        return colours;
    }
};

TEST_F(ZPXMPPTextUiTest, ColouringTouchesTheFirstOccurrenceOnly) {
    // Six units: "ab" stands at 0 and 1 and again at 4 and 5, where it must stay black.
    auto label = labelWith("ab回复ab");
    label->setTextColor(Color::blackColor());
    ZPXMPP::getAttributeTextWithLabel(label, "ab", Color::redColor());
    const auto red = Color::redColor(), black = Color::blackColor();
    EXPECT_EQ(coloursOf(*label), (std::vector<Color>{red, red, black, black, black, black}));
    EXPECT_EQ(label->text(), "ab回复ab");

    // A later part keeps the earlier colouring; positions count UTF-16 units.
    ZPXMPP::getAttributeTextWithLabel(label, "复", Color::blueColor());
    // "复" is unit 3, although it begins at byte 5 in UTF-8 (two letters and one character of three
    // bytes). A byte offset used as a position would miss it.
    EXPECT_EQ(coloursOf(*label), (std::vector<Color>{red, red, black, Color::blueColor(), black, black}));
}

TEST_F(ZPXMPPTextUiTest, ColouringAfterAnEmojiCountsItsTwoUnits) {
    auto label = labelWith("😀张三");
    ZPXMPP::getAttributeTextWithLabel(label, "张三", Color::redColor());
    const auto colours = coloursOf(*label);
    // The emoji takes units 0 and 1 as a surrogate pair, so the name is at 2 and 3. Counting it as
    // one character would colour 1 and 2 instead.
    ASSERT_EQ(colours.size(), 4u);
    EXPECT_NE(colours[1], Color::redColor());
    EXPECT_EQ(colours[2], Color::redColor());
    EXPECT_EQ(colours[3], Color::redColor());
}

TEST_F(ZPXMPPTextUiTest, ColouringLeavesTheLabelWhenThereIsNothingToColour) {
    auto missing = labelWith("hello");
    ZPXMPP::getAttributeTextWithLabel(missing, "bye", Color::redColor());
    // The label must not even be switched to attributed text; comparing the text alone would not
    // show that.
    EXPECT_FALSE(missing->hasAttributedText());
    EXPECT_EQ(missing->text(), "hello");

    auto emptyPart = labelWith("hello");
    // An ordinary string search finds an empty part at position 0, so this case differs from a
    // part that is missing.
    ZPXMPP::getAttributeTextWithLabel(emptyPart, "", Color::redColor());
    EXPECT_FALSE(emptyPart->hasAttributedText());

    auto empty = labelWith("");
    ZPXMPP::getAttributeTextWithLabel(empty, "a", Color::redColor());
    EXPECT_FALSE(empty->hasAttributedText());
    EXPECT_EQ(empty->text(), "");

    // Nothing to compare: the call passes by returning.
    ZPXMPP::getAttributeTextWithLabel(nullptr, "a", Color::redColor());
}

TEST_F(ZPXMPPTextUiTest, CreatedLabelsAndFieldsCarryTheirSettings) {
    auto label = ZPXMPP::createLabelWith("名字", Rect(1, 2, 100, 20), Color::redColor(), 15);
    EXPECT_EQ(label->frame(), Rect(1, 2, 100, 20));
    EXPECT_EQ(label->text(), "名字");
    EXPECT_EQ(label->textColor(), Color::redColor());
    EXPECT_EQ(label->font().pointSize(), 15);
    EXPECT_EQ(label->font(), platform::Font::systemFont(15));

    auto field = ZPXMPP::createTextFiledWith("请输入", Rect(0, 0, 200, 30), Color::blueColor(), 13);
    EXPECT_EQ(field->frame(), Rect(0, 0, 200, 30));
    // The given text becomes the placeholder, not the content of the field.
    EXPECT_EQ(field->placeholder(), "请输入");
    EXPECT_EQ(field->textColor(), Color::blueColor());
    EXPECT_EQ(field->font(), platform::Font::systemFont(13));
}

TEST_F(ZPXMPPTextUiTest, CreatedButtonsCarryTheirSettings) {
    const auto image = platform::Image::solidColor(Color::greenColor(), {16, 16});
    auto titled = ZPXMPP::createButtonWithFrameColorFont("发送", Rect(0, 0, 80, 30), Color::whiteColor(), 14);
    EXPECT_EQ(titled->frame(), Rect(0, 0, 80, 30));
    EXPECT_EQ(titled->title(platform::ControlState::Normal), "发送");
    EXPECT_EQ(titled->titleColor(platform::ControlState::Normal), Color::whiteColor());
    // The font is read from the title label, while title and colour are kept per control state.
    EXPECT_EQ(titled->titleLabel()->font(), platform::Font::systemFont(14));
    EXPECT_FALSE(titled->image());

    auto pictured = ZPXMPP::createButtonWithFrame(Rect(5, 5, 40, 40), image);
    EXPECT_EQ(pictured->frame(), Rect(5, 5, 40, 40));
    EXPECT_EQ(pictured->image(platform::ControlState::Normal), image);
    // A button made from a picture alone reports an empty title.
    EXPECT_EQ(pictured->title(), "");

    auto both = ZPXMPP::createButtonWithFrameColorFontImage("赞", Rect(0, 0, 60, 30), Color::redColor(), 12, image);
    EXPECT_EQ(both->title(), "赞");
    EXPECT_EQ(both->titleColor(), Color::redColor());
    EXPECT_EQ(both->titleLabel()->font(), platform::Font::systemFont(12));
    EXPECT_EQ(both->image(), image);
}

TEST_F(ZPXMPPTextUiTest, ButtonStylesSetInsetsFromTheCurrentViews) {
    // Width and height differ on purpose: the first style uses the 16, the second also the 24, so
    // a mix-up of the two would show.
    const auto image = platform::Image::solidColor(Color::greenColor(), {16, 24});
    auto button = add(ZPXMPP::createButtonWithFrameColorFontImage("更多", Rect(0, 0, 120, 60), Color::blackColor(),
                                                                  14, image));
    // The frames read next come from layout; before it they would not hold the measured sizes.
    window->layoutIfNeeded();
    const Rect imageFrame = button->imageView()->frame();
    // Measured, not written down, since the width of the text depends on the font.
    const double titleWidth = button->titleLabel()->bounds().width();
    ASSERT_EQ(imageFrame.size, (platform::Size{16, 24}));
    ASSERT_GT(titleWidth, 0);

    ZPXMPP::becomeButtonStyle(button);
    // The title moves left by the picture's width and the picture right by the title's width,
    // which swaps them. Opposite sides get opposite values, so each view is moved without being
    // resized.
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, -16, 0, 16}));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{0, titleWidth, 0, -titleWidth}));
    // New insets reach the frames at the next layout, and the comparison of positions needs it.
    window->layoutIfNeeded();
    EXPECT_LT(button->titleLabel()->frame().x(), button->imageView()->frame().x());

    // Applied on top of the first style: the insets are replaced, not added to, so the picture's
    // left inset returns from the title's width to 0.
    ZPXMPP::getButtonStyle(button);
    EXPECT_EQ(button->contentVerticalAlignment(), platform::ControlContentVerticalAlignment::Center);
    // The top inset of 24 pushes the title down by the picture's height, and -16 on the left takes
    // back the width the picture holds beside it. The picture goes up by the same 24.
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{24, -16, 0, 0}));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{-24, 0, 0, -titleWidth}));
    window->layoutIfNeeded();
    EXPECT_LT(button->imageView()->frame().midY(), button->titleLabel()->frame().midY());

    ZPXMPP::becomeButtonStyle(nullptr);
    ZPXMPP::getButtonStyle(nullptr);
}

} // namespace
