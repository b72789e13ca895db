// The view, colour and button helpers, ZPMyTools and the black tip.

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PresentationList.h"
#include "QV_ZPTipBlackView.h"
#include "Screen.h"
#include "UIButton+QV_Button.h"
#include "UIColor+Extend.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "UIView+QV_HeaderRadius.h"
#include "WidgetViewsTest.h"
#include "ZPMyTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using platform::Color;
using platform::EdgeInsets;
using platform::Rect;
using platform::View;

namespace {

// Checks the static helpers for view frames, hex colours, corner radii and button insets, then
// ZPMyTools and the tip it puts in the key window. The plain helpers are called on bare values and
// compared with expected results, while the button and tip tests work in the window that comes
// with WidgetViewsTest. New button insets move nothing until window->layoutIfNeeded() runs, so
// those tests check the insets, lay out, and then compare frames. The tip tests step through time
// with advance(), and ask the driver and the PresentationList what is on show.
class ViewHelpersTest : public WidgetViewsTest {};

// ---- UIView(Frame) -----------------------------------------------------------------

TEST_F(ViewHelpersTest, FrameGettersReadTheFrameAndTheCentre) {
    View view(Rect(10, 20, 30, 40));
    EXPECT_EQ(UIView_Frame::x(view), 10);
    EXPECT_EQ(UIView_Frame::y(view), 20);
    EXPECT_EQ(UIView_Frame::width(view), 30);
    EXPECT_EQ(UIView_Frame::height(view), 40);
    // The centre is the origin plus half the size: 10 + 30 / 2 = 25 across and 20 + 40 / 2 = 40
    // down.
    EXPECT_EQ(UIView_Frame::centerX(view), 25);
    EXPECT_EQ(UIView_Frame::centerY(view), 40);
    EXPECT_EQ(UIView_Frame::size(view), (platform::Size{30, 40}));
}

TEST_F(ViewHelpersTest, EachFrameSetterReplacesOneValueOnly) {
    struct Case {
        const char* name;
        std::function<void(View&)> set;
        Rect expected;
    };
    // The centre setters move the origin and keep the size: centre x 100 with width 30 gives x =
    // 100 - 15 = 85, and centre y 100 with height 40 gives y = 100 - 20 = 80. The size setters
    // leave the origin alone, so they move the centre.
    const std::vector<Case> cases = {
        {"setX", [](View& v) { UIView_Frame::setX(v, 5); }, Rect(5, 20, 30, 40)},
        {"setY", [](View& v) { UIView_Frame::setY(v, 7); }, Rect(10, 7, 30, 40)},
        {"setWidth", [](View& v) { UIView_Frame::setWidth(v, 50); }, Rect(10, 20, 50, 40)},
        {"setHeight", [](View& v) { UIView_Frame::setHeight(v, 60); }, Rect(10, 20, 30, 60)},
        {"setCenterX", [](View& v) { UIView_Frame::setCenterX(v, 100); }, Rect(85, 20, 30, 40)},
        {"setCenterY", [](View& v) { UIView_Frame::setCenterY(v, 100); }, Rect(10, 80, 30, 40)},
        {"setSize", [](View& v) { UIView_Frame::setSize(v, {1, 2}); }, Rect(10, 20, 1, 2)},
    };
    for (const auto& c : cases) {
        // A fresh view for each case keeps one setter's change out of the next case's expected
        // rectangle.
        View view(Rect(10, 20, 30, 40));
        c.set(view);
        EXPECT_EQ(view.frame(), c.expected) << c.name;
    }
}

// ---- UIColor(Extend) ---------------------------------------------------------------

Color rgbOf(unsigned r, unsigned g, unsigned b, double alpha = 1) {
    // The division is done in float and only the result is widened, so an expected channel carries
    // float rounding. For 0x88 that is 136 / 255.0f, which differs in its last digits from the
    // same division done in double.
    auto f = [](unsigned v) { return static_cast<double>(static_cast<float>(v) / 255.0f); };
    return Color::rgba(f(r), f(g), f(b), alpha);
}

TEST_F(ViewHelpersTest, HexColoursReadSixDigitsAfterOneLeadingHashAndTrimming) {
    struct Case {
        std::string text;
        Color expected;
    };
    const Color orange = rgbOf(0xFF, 0x88, 0x00);
    // The hash is looked for before the trimming. "# ff8800" loses its hash, then its space, and
    // is left with six characters, but " #ff8800" does not start with a hash, so trimming leaves
    // seven and the result is white. With six characters each pair is read up to its first non-hex
    // character: "G0" gives 0, "8G" gives 0x08 and not 0x80, and "zz" gives 0. A bad digit
    // therefore spoils one channel and not the whole colour.
    const std::vector<Case> cases = {
        {"#ff8800", orange},
        {" FF8800\n", orange},
        {"2b2b2b", rgbOf(0x2B, 0x2B, 0x2B)},
        {"# ff8800", orange},                 // the space after "#" is trimmed
        {"#FFF", Color::whiteColor()},        // three digits
        {" #ff8800", Color::whiteColor()},    // "#" only at the very start
        {"##ff8800", Color::whiteColor()},    // one "#" dropped, seven left
        {"", Color::whiteColor()},
        {"ff88000", Color::whiteColor()},
        {"G08800", rgbOf(0x00, 0x88, 0x00)},  // a pair starting with a non-digit
        {"8G8800", rgbOf(0x08, 0x88, 0x00)},  // a digit then a non-digit
        {"ff88zz", rgbOf(0xFF, 0x88, 0x00)},
    };
    for (const auto& c : cases) {
        // The brackets make leading and trailing white space, and the empty text, visible in a
        // failure message.
        EXPECT_EQ(UIColor_Extend::hexColorWithString(c.text), c.expected) << "[" << c.text << "]";
    }
}

TEST_F(ViewHelpersTest, HexColourAlphaAppliesToSixDigitsOnly) {
    EXPECT_EQ(UIColor_Extend::hexColorWithStringAlpha("ff8800", 0.5f), rgbOf(0xFF, 0x88, 0x00, 0.5));
    // The white returned for a text of the wrong length ignores the alpha that was asked for, so a
    // caller passing 0.5 still gets an opaque colour.
    EXPECT_EQ(UIColor_Extend::hexColorWithStringAlpha("#FFF", 0.5f), Color::whiteColor());
}

// ---- UIView(QV_HeaderRadius) -------------------------------------------------------

TEST_F(ViewHelpersTest, RadiusClipsWithTheGivenRadiusAndAvatarsAlwaysGetTheSharedOne) {
    View view(Rect(0, 0, 40, 40));
    UIView_QV_HeaderRadius::radiusWithAngle(view, 12);
    EXPECT_TRUE(view.clipsToBounds());
    EXPECT_EQ(view.cornerRadius(), 12);

    View avatar(Rect(0, 0, 40, 40));
    // The 20 would make a 40 point square a full circle, but the helper does not use it: the
    // radius comes from the shared UIFactory. The last check pins that shared value to 5, so
    // changing it in the factory fails here as well.
    UIView_QV_HeaderRadius::headRadiusWithAngle(avatar, 20);
    EXPECT_TRUE(avatar.clipsToBounds());
    EXPECT_EQ(avatar.cornerRadius(), UIFactory::sharedUIFactory().headViewCornerRadius);
    EXPECT_EQ(avatar.cornerRadius(), 5);
}

// ---- UIButton(QV_Button) -------------------------------------------------------------

class ButtonLayoutTest : public ViewHelpersTest {
protected:
    // A 200 x 100 button in the window with a 20 x 30 image and a title,
    // laid out once.
    std::shared_ptr<platform::Button> makeButton() {
        auto button = add(std::make_shared<platform::Button>(Rect(0, 0, 200, 100)));
        button->setImage(platform::Image::solidColor(Color::redColor(), {20, 30}));
        button->setTitle("Title");
        // This first layout gives the image and title their frames, which the tests compare
        // against and the stacked styles need for the image's size.
        window->layoutIfNeeded();
        return button;
    }
    // Both helpers return a copy of the frame, so a value taken before a layout still holds the
    // old position afterwards.
    static Rect imageFrame(platform::Button& b) { return b.imageView()->frame(); }
    static Rect titleFrame(platform::Button& b) { return b.titleLabel()->frame(); }
};

TEST_F(ButtonLayoutTest, ImageLeftTitleRightMovesEachHalfTheSpace) {
    auto button = makeButton();
    // Style 4 splits the gap of 10 into 5 for each side. Equal and opposite left and right insets
    // shift the content without changing the width it has, so the title moves 5 right and the
    // image 5 left.
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*button, 4, 10);
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, 5, 0, -5}));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{0, -5, 0, 5}));
    // These are read after the insets are set but before the next layout, so they still show the
    // old positions.
    const Rect imageBefore = imageFrame(*button);
    const Rect titleBefore = titleFrame(*button);
    window->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(imageFrame(*button).x(), imageBefore.x() - 5);
    EXPECT_DOUBLE_EQ(titleFrame(*button).x(), titleBefore.x() + 5);
}

TEST_F(ButtonLayoutTest, AnUnknownStyleResetsBothInsets) {
    auto button = makeButton();
    // Style 4 comes first so that both insets are non-zero. The unknown style 0 must then write
    // zeros, and not merely leave the insets as they were.
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*button, 4, 10);
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*button, 0, 10);
    EXPECT_EQ(button->titleEdgeInsets(), EdgeInsets{});
    EXPECT_EQ(button->imageEdgeInsets(), EdgeInsets{});
}

TEST_F(ButtonLayoutTest, TitleLeftImageRightSwapsThemWithTheGap) {
    auto button = makeButton();
    // The title's width is measured and not written as a number, so the test does not depend on
    // the font's metrics.
    const platform::Size title = button->titleLabel()->intrinsicContentSize();
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*button, 3, 10);
    // The title goes left by the image's width plus half the gap, 20 + 5 = 25, and the image goes
    // right by the title's width plus 5. If the image starts at x and the title at x + 20, the
    // title ends up at x - 5 and the image at x + title.width + 5, which leaves 10 between them.
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, -20 - 5, 0, 20 + 5}));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{0, title.width + 5, 0, -title.width - 5}));
    window->layoutIfNeeded();
    EXPECT_NEAR(imageFrame(*button).minX() - titleFrame(*button).maxX(), 10, 0.5);
}

TEST_F(ButtonLayoutTest, StackedStylesUseTheImageFrameAndTheTitlesNaturalSize) {
    auto button = makeButton();
    const platform::Size title = button->titleLabel()->intrinsicContentSize();
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*button, 5, 10);
    // An inset on one side only moves centred content by half its value. The title's left inset of
    // -20 takes it 10 left and the image's right inset takes it half the title's width right,
    // which brings their middles together. The top inset of -35 raises the title in the same way.
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{-30 - 5, -20, 0, 0}));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{0, 0, -title.height - 5, -title.width}));
    window->layoutIfNeeded();
    // By these insets the title goes up and the image down.
    EXPECT_LT(titleFrame(*button).midY(), imageFrame(*button).midY());
    EXPECT_NEAR(titleFrame(*button).midX(), imageFrame(*button).midX(), 0.5);

    // The same button is used again, so style 6 must replace every side that style 5 set,
    // including those that go back to 0. It swaps the vertical insets between top and bottom,
    // which puts the title below the image.
    UIButton_QV_Button::layoutButtonWithEdgeInsetsStyle(*button, 6, 10);
    EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{0, -20, -30 - 5, 0}));
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{-title.height - 5, 0, 0, -title.width}));
    window->layoutIfNeeded();
    EXPECT_GT(titleFrame(*button).midY(), imageFrame(*button).midY());
}

// ---- ZPMyTools -------------------------------------------------------------------------

TEST_F(ViewHelpersTest, SystemLanguageComesFromTheFirstPreferredLanguage) {
    struct Case {
        std::vector<std::string> languages;
        const char* expected;
    };
    // The first row lists both Chinese scripts and the third has Chinese in second place, so
    // looking past the first entry would give a wrong answer. A first language that is not Chinese
    // gives "en", as French does here.
    const std::vector<Case> cases = {
        {{"zh-Hant-HK", "zh-Hans-CN"}, "big5"},
        {{"zh-Hans-CN"}, "zh"},
        {{"fr-FR", "zh-Hans-CN"}, "en"},
        {{"en-US"}, "en"},
    };
    for (const auto& c : cases) {
        platform::DeviceInfo::setPreferredLanguagesForTesting(c.languages);
        // front() needs at least one language in each row, so an empty list cannot simply be added
        // to this table.
        EXPECT_EQ(ZPMyTools::getCurrentSysLanguage(), c.expected) << c.languages.front();
    }
}

TEST_F(ViewHelpersTest, ChineseCodesAndAnEmptyCodeAsksTheDevice) {
    // The code is compared whole and with its case: "zh-Hans" and "ZH" are refused although both
    // name Chinese.
    for (const char* code : {"zh", "big5"}) EXPECT_TRUE(ZPMyTools::isChineseLanguage(std::string(code))) << code;
    for (const char* code : {"en", "malay", "th", "zh-Hans", "ZH"})
        EXPECT_FALSE(ZPMyTools::isChineseLanguage(std::string(code))) << code;

    // An empty string and no value both fall back to the device language. Trying a Chinese and a
    // French device shows that the answer really follows the device and is not a fixed default.
    platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hant-TW"});
    EXPECT_TRUE(ZPMyTools::isChineseLanguage(std::string()));
    EXPECT_TRUE(ZPMyTools::isChineseLanguage(std::nullopt));
    platform::DeviceInfo::setPreferredLanguagesForTesting({"fr-FR"});
    EXPECT_FALSE(ZPMyTools::isChineseLanguage(std::string()));
    EXPECT_FALSE(ZPMyTools::isChineseLanguage(std::nullopt));
}

TEST_F(ViewHelpersTest, ServerLanguageCodes) {
    // Only "malay" is translated, to "ms". The other known codes pass through unchanged, while an
    // unknown code such as "fr" and the empty code both become "en".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"zh", "zh"}, {"big5", "big5"}, {"th", "th"}, {"malay", "ms"}, {"en", "en"}, {"fr", "en"}, {"", "en"},
    };
    for (const auto& [code, expected] : cases) EXPECT_EQ(ZPMyTools::severLanguage(code), expected) << code;
}

TEST_F(ViewHelpersTest, BottomLineIsALightGreyViewWithTheFrame) {
    auto line = ZPMyTools::bottomLineWithFrame(Rect(15, 59.5, 345, 0.5));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->frame(), Rect(15, 59.5, 345, 0.5));
    EXPECT_EQ(line->backgroundColor(), Color::rgba(0.9, 0.9, 0.9, 1));
    EXPECT_TRUE(line->subviews().empty());
}

// ---- the black tip -----------------------------------------------------------------------

TEST_F(ViewHelpersTest, TipShowsInTheMiddleOfTheKeyWindowFadesAndGoesAway) {
    ZPMyTools::showTipView("已发送");
    // The driver finds the tip as a plain view, so the cast is needed to reach titleLabel().
    // Holding the pointer also lets the test ask for the superview after the tip has been removed.
    auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(driver->findByClass("QV_ZPTipBlackView"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->superview().get(), window.get());
    const platform::Size screen = platform::Screen::current().size;
    // Half the tip's size of 200 x 50 is taken from the middle of the screen, hence the 100 and
    // 25.
    EXPECT_EQ(tip->frame(), Rect(screen.width / 2 - 100, screen.height / 2 - 25, 200, 50));
    EXPECT_EQ(driver->toastTexts(), std::vector<std::string>{"已发送"});
    ASSERT_TRUE(driver->findByText("已发送"));
    const auto label = tip->titleLabel();

    // The steps add up: 0.5, 1.1, 1.55 and 1.65 seconds after the tip was shown.
    // presentationAlpha() gives the value on screen at that moment, which starts at the label's
    // own 0.6.
    advance(0.5); // still waiting to fade
    EXPECT_NEAR(label->presentationAlpha(), 0.6, 1e-9);
    advance(0.6); // half way through the fade
    // The wide bounds only prove that the fade is under way between 0.6 and 0, so the test does
    // not fix the exact curve.
    EXPECT_GT(label->presentationAlpha(), 0.05);
    EXPECT_LT(label->presentationAlpha(), 0.55);
    advance(0.45); // 1.55 s
    EXPECT_TRUE(tip->superview());
    advance(0.1); // 1.65 s: faded and taken away
    EXPECT_FALSE(tip->superview());
    EXPECT_TRUE(driver->toastTexts().empty());
    EXPECT_FALSE(driver->findByClass("QV_ZPTipBlackView"));
}

TEST_F(ViewHelpersTest, TipLooksLikeABlackPillForAShortText) {
    auto tip = add(QV_ZPTipBlackView::initWithTitle("已发送"));
    window->layoutIfNeeded();
    const auto label = tip->titleLabel();
    EXPECT_EQ(tip->frame().size, (platform::Size{200, 50}));
    EXPECT_EQ(label->frame(), Rect(0, 0, 200, 50));
    EXPECT_EQ(label->backgroundColor(), Color::blackColor());
    EXPECT_EQ(label->textColor(), Color::whiteColor());
    // 25 is half the height of 50, which turns the short sides into half circles.
    EXPECT_EQ(label->cornerRadius(), 25);
    EXPECT_TRUE(label->clipsToBounds());
    EXPECT_EQ(label->font().pointSize(), 14);
    EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Center);
    EXPECT_DOUBLE_EQ(label->alpha(), 0.6);
    EXPECT_EQ(label->textCut(), platform::TextCut::None);
    EXPECT_EQ(label->lineCount(), 1);
    tip->show();
    tip->show(); // once only
    // The second show() must not list another toast, or the driver would report the text twice.
    EXPECT_EQ(driver->toastTexts().size(), 1u);
}

TEST_F(ViewHelpersTest, TipGrowsWithALongerTextUpToItsLines) {
    const platform::Size screen = platform::Screen::current().size;
    struct Case {
        const char* text;
        int lines;
    };
    const std::vector<Case> cases = {
        {"Photo you may want to send", 1},
        {"Photo you may want to send: tap it to send it to the chat", 2},
        {"The withdrawal failed, please try again later or ask the customer service of the app for help "
         "with the withdrawal of your coins to your bank card",
         4},
        {"照片已保存到相册，你可以在相册中找到它并发送给你的朋友们，也可以在聊天中直接选择它", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // showTipView sends a text that holds() refuses to the alert box, so each text here must
        // first count as one that fits a tip.
        ASSERT_TRUE(QV_ZPTipBlackView::holds(c.text));
        auto tip = add(QV_ZPTipBlackView::initWithTitle(c.text));
        window->layoutIfNeeded();
        const auto label = tip->titleLabel();
        EXPECT_EQ(label->textCut(), platform::TextCut::None);
        EXPECT_EQ(label->lineCount(), c.lines);
        EXPECT_EQ(label->frame(), Rect(0, 0, tip->frame().width(), tip->frame().height()));
        // 200 x 50 is the smallest size. A longer text makes the tip larger from there, while its
        // centre stays in the middle of the screen.
        EXPECT_GE(tip->frame().width(), 200);
        EXPECT_GE(tip->frame().height(), 50);
        EXPECT_GE(tip->frame().x(), QV_ZPTipBlackView::kSideMargin - 0.5);
        EXPECT_NEAR(tip->center().x, screen.width / 2, 0.5);
        EXPECT_NEAR(tip->center().y, screen.height / 2, 0.5);
        // The text keeps off the pill's rounded sides.
        const Rect text = label->textRectForBounds(label->bounds());
        EXPECT_GE(text.x(), QV_ZPTipBlackView::kPadding - 0.5);
        EXPECT_LE(text.maxX(), label->bounds().width() - QV_ZPTipBlackView::kPadding + 0.5);
        tip->removeFromSuperview();
    }
}

TEST_F(ViewHelpersTest, ATextLongerThanATipHoldsIsShownInTheAlertBox) {
    // 200 wide letters without a space are more than a tip can take. The text must then reach the
    // alert whole, with no tip or toast left beside it.
    const std::string longText(200, 'W');
    EXPECT_FALSE(QV_ZPTipBlackView::holds(longText));
    ZPMyTools::showTipView(longText);
    EXPECT_FALSE(driver->findByClass("QV_ZPTipBlackView"));
    EXPECT_TRUE(driver->toastTexts().empty());
    const auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), longText);
    // Answering with the first button closes the alert, so none is left showing when the test
    // ends.
    ASSERT_TRUE(driver->answerAlert(0));
    EXPECT_FALSE(driver->topAlert());
}

TEST_F(ViewHelpersTest, TipsWithoutAKeyWindowAreDropped) {
    {
        // The second window takes the key status from the test's own window and is destroyed at
        // the end of the block. The status does not go back to the first window, which leaves no
        // key window at all.
        auto other = std::make_shared<platform::Window>(platform::Screen::bounds());
        other->makeKeyAndVisible();
    } // the key window is gone
    ASSERT_EQ(platform::Window::keyWindow(), nullptr);
    ZPMyTools::showTipView("x");
    EXPECT_TRUE(platform::PresentationList::shared().items().empty());
    // Two seconds is longer than a tip's whole life of about 1.65 seconds, so work left over from
    // the dropped tip would run here.
    advance(2);
}

TEST_F(ViewHelpersTest, TheListClearingItsToastsTakesTheTipAway) {
    ZPMyTools::showTipView("x");
    auto tip = driver->findByClass("QV_ZPTipBlackView");
    ASSERT_TRUE(tip);
    // The list is cleared while the tip is still waiting to fade. The tip must leave the window at
    // once, and not when its fade would have ended.
    platform::PresentationList::shared().resetForTesting();
    EXPECT_FALSE(tip->superview());
    advance(2); // the fade's end finds nothing left to do
    EXPECT_TRUE(platform::PresentationList::shared().items().empty());
}

} // namespace
