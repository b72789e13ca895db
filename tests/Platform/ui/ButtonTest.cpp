/*
 * Checks a button's values by state, its layout, its measured size and its drawing. Titles,
 * colours and images are set for a state, and the tests read what the button passes on to its
 * label and image view, first as properties, then as frames, and last as pixels of a window
 * snapshot. Frames are current only after a layout, so the layout test asks the driver for one
 * before it reads them.
 */
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "UiTest.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The button is 200 by 60 at (50, 100) in a white window; the expected positions and sampled
// points below are worked out from these numbers.
class ButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
        button = add(std::make_shared<Button>(Rect(50, 100, 200, 60)));
    }
    std::shared_ptr<Button> button;
};

TEST_F(ButtonTest, ValuesOfAStateFallBackToNormal) {
    auto normalImage = Image::solidColor(Color::redColor(), {10, 10});
    auto selectedImage = Image::solidColor(Color::blueColor(), {10, 10});
    // Set without a state, a value belongs to the normal state, the one the others fall back to.
    button->setTitle("发送");
    button->setTitle("已选", ControlState::Selected);
    button->setTitleColor(Color::blackColor());
    // Only the colour is given for the disabled state, so a disabled button shows grey text with
    // the normal title and image. Fallback works for each value on its own.
    button->setTitleColor(Color::grayColor(), ControlState::Disabled);
    button->setImage(normalImage);
    button->setImage(selectedImage, ControlState::Selected);

    struct Case {
        bool selected, enabled;
        std::string title;
        Color color;
        ImageRef image;
    };
    const Case cases[] = {
        {false, true, "发送", Color::blackColor(), normalImage},
        {true, true, "已选", Color::blackColor(), selectedImage},
        {false, false, "发送", Color::grayColor(), normalImage},
        // Selected and disabled together has no values of its own.
        {true, false, "发送", Color::blackColor(), normalImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + (c.selected ? " selected" : "") + (c.enabled ? "" : " disabled"));
        button->setSelected(c.selected);
        button->setEnabled(c.enabled);
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->visibleText(), c.title);
        EXPECT_EQ(button->titleLabel()->text(), c.title);
        EXPECT_EQ(button->titleLabel()->textColor(), c.color);
        EXPECT_EQ(button->imageView()->image(), c.image);
    }
}

TEST_F(ButtonTest, ImageSitsLeftOfTheTitleAsACentredGroup) {
    button->setImage(Image::solidColor(Color::redColor(), {20, 20}));
    button->setTitle("Send");
    driver->layout();
    Size title = button->titleLabel()->sizeThatFits({0, 0});
    // The title's width depends on the font, so it is measured; a label that measured nothing
    // would make the positions below meaningless.
    ASSERT_GT(title.width, 10);

    struct Case {
        const char* name;
        ControlContentHorizontalAlignment alignment;
        EdgeInsets content, titleInsets, imageInsets;
        double imageX, titleX; // expected, in the button
    };
    const double group = 20 + title.width;
    // The space left over is split evenly. With a title 40 wide the group is 60, so the image
    // starts at 70 and the title at 90.
    const double centred = (200 - group) / 2;
    const Case cases[] = {
        {"centred", ControlContentHorizontalAlignment::Center, {}, {}, {}, centred, centred + 20},
        {"left with content inset", ControlContentHorizontalAlignment::Left, {0, 12, 0, 0}, {}, {}, 12, 32},
        {"right", ControlContentHorizontalAlignment::Right, {}, {}, {}, 200 - group, 200 - title.width},
        {"title moved by its inset", ControlContentHorizontalAlignment::Left, {}, {0, 8, 0, 0}, {}, 0, 28},
        // The usual pair of insets that puts the image after the title.
        {"image after the title", ControlContentHorizontalAlignment::Center, {}, {0, -20, 0, 20},
         {0, title.width, 0, -title.width}, centred + title.width, centred},
    };
    // One button serves the whole table, so each case sets the alignment and all three insets
    // again, or values of the previous case would remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        button->setContentHorizontalAlignment(c.alignment);
        button->setContentEdgeInsets(c.content);
        button->setTitleEdgeInsets(c.titleInsets);
        button->setImageEdgeInsets(c.imageInsets);
        driver->layout();
        Rect image = button->imageView()->frame();
        Rect label = button->titleLabel()->frame();
        EXPECT_NEAR(image.x(), c.imageX, 0.01);
        // An inset on one side moves the title by its full amount: aligned left, the title starts
        // at 20 after the image, and a left inset of 8 puts it at 28. A left inset of -20 paired
        // with a right one of 20 moves it back over the image's place.
        EXPECT_NEAR(label.x(), c.titleX, 0.01);
        // Insets move the image but must not stretch or shrink it.
        EXPECT_EQ(image.size, (Size{20, 20}));
        // Both centred vertically.
        EXPECT_NEAR(image.midY(), 30, 0.01);
        EXPECT_NEAR(label.midY(), 30, 0.01);
    }
}

TEST_F(ButtonTest, SizeThatFitsAddsImageTitleAndContentInsets) {
    button->setTitle("确定");
    Size titleOnly = button->sizeThatFits({0, 0});
    Size label = button->titleLabel()->sizeThatFits({0, 0});
    // With a title alone the button is as large as its label, rounded up to whole points.
    EXPECT_EQ(titleOnly, (Size{std::ceil(label.width), std::ceil(label.height)}));

    button->setImage(Image::solidColor(Color::redColor(), {24, 40}));
    button->setContentEdgeInsets({5, 10, 7, 12});
    Size both = button->sizeThatFits({0, 0});
    // The 22 is the left inset 10 plus the right inset 12. The sum is rounded once, at the end: a
    // label 33.5 wide gives 79.5, so 80.
    EXPECT_EQ(both.width, std::ceil(24 + label.width + 22));
    // Image and title stand side by side, so the taller one counts, plus 12 for the top inset 5
    // and the bottom inset 7.
    EXPECT_EQ(both.height, std::ceil(std::max(40.0, label.height) + 12));
    EXPECT_EQ(button->intrinsicContentSize(), both);
}

TEST_F(ButtonTest, DrawsBackgroundImageAndTitleOfTheCurrentState) {
    // A small stretchable image stretched over the whole button.
    button->setBackgroundImage(Image::solidColor(Color::redColor(), {9, 9})->stretchable({4, 4, 4, 4}));
    button->setBackgroundImage(Image::solidColor(Color::greenColor(), {9, 9}), ControlState::Highlighted);
    button->setImage(Image::solidColor(Color::blueColor(), {16, 16}));
    button->setTitle("OK");
    button->setTitleColor(Color::blackColor());

    PixelProbe normal(window->snapshot(2));
    // Two points lie one point inside opposite corners and the third just under the top edge,
    // clear of the image and title, so red at these points shows that the 9 by 9 image was
    // stretched over the button.
    for (Point p : {Point{51, 101}, Point{249, 159}, Point{150, 105}})
        EXPECT_TRUE(PixelProbe::near(normal.at(p), Color::redColor())) << PixelProbe::describe(normal.at(p));
    Rect image = button->imageView()->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(normal.at(image.center()), Color::blueColor()));
    // Dark title ink, all of it inside the title's frame.
    Rect title = button->titleLabel()->frameInWindow();
    // Pure red, green and blue each have one channel at full strength and so fail this test, which
    // leaves the black title.
    auto dark = [](Color c) { return c.red < 0.4 && c.green < 0.4 && c.blue < 0.4; };
    Rect ink = normal.inkBounds(button->frameInWindow(), dark);
    // An empty area would say nothing about where the title was drawn.
    ASSERT_FALSE(ink.isEmpty());
    // The frame is grown by one point on each side, to allow for glyph edges that reach slightly
    // past it.
    EXPECT_TRUE(title.inset(-1, -1).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                                   << ink.height();

    // Held down: the highlighted background.
    Touch touch;
    touch.locationInWindow = button->frameInWindow().center();
    window->sendTouchesBegan({touch});
    ASSERT_TRUE(button->isHighlighted());
    PixelProbe held(window->snapshot(2));
    // Sampled near the corner, because the image and title cover the middle in both states.
    EXPECT_TRUE(PixelProbe::near(held.at({51, 101}), Color::greenColor()));
    // Lifting the finger ends the highlight, and the next snapshot must show the normal background
    // again.
    window->sendTouchesEnded({touch});
    PixelProbe released(window->snapshot(2));
    EXPECT_TRUE(PixelProbe::near(released.at({51, 101}), Color::redColor()));
}

TEST_F(ButtonTest, AttributedTitleWinsOverThePlainOne) {
    button->setTitle("plain");
    TextAttributes big;
    big.font = Font::boldSystemFont(30);
    button->setAttributedTitle(AttributedString("粗体", big));
    EXPECT_EQ(button->titleLabel()->text(), "粗体");
    EXPECT_EQ(button->visibleText(), "粗体");
    // The height must follow the attributed font, with one point allowed for rounding.
    EXPECT_GT(button->sizeThatFits({0, 0}).height, Font::boldSystemFont(30).lineHeight() - 1);
    // Clearing the attributed title brings the plain one back, so setting the former must not
    // overwrite the latter.
    button->setAttributedTitle(std::nullopt);
    EXPECT_EQ(button->titleLabel()->text(), "plain");
}

} // namespace
