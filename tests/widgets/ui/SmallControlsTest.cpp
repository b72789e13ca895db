// The six small controls: the button with fixed title and image places,
// the check box and its delegate, the text field without paste (edit menu
// and Ctrl+V), the outlined label's pop and spring, the progress ring on
// rendered pixels, and the list footer that asks for the next page.

#include "Button.h"
#include "Color.h"
#include "DesktopWindow.h"
#include "EditMenu.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "PageLoadFootView.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "PresentationListItem.h"
#include "QCheckBox.h"
#include "QV_SkinManage.h"
#include "QV_ZPCustomButton.h"
#include "QV_ZPTextField.h"
#include "ScrollView.h"
#include "ShakeLabel.h"
#include "TextField.h"
#include "Utf16.h"
#include "WidgetViewsTest.h"
#include "YJCircleView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The same picture (the loader makes a new image on every call).
bool controlsSamePicture(const platform::ImageRef& a, const platform::ImageRef& b) {
    return PixelProbe::samePicture(a, b);
}

// The tests put views on screen with add, drive them through driver and move the clock with
// advance; these come from the base fixture, as does the window that the desktop test hands on.
class SmallControlsTest : public WidgetViewsTest {
protected:
    // A field with the text, first responder, its cursor at the end.
    template <class Field>
    std::shared_ptr<Field> focusedField(const std::string& text) {
        // Callers rely on the cursor standing behind the text: a paste of "999" into "12" must
        // give "12999", and an untouched selection of "12" must read {2, 0}.
        auto field = add(std::make_shared<Field>(Rect(20, 200, 300, 36)));
        field->setText(text);
        // EXPECT rather than ASSERT, because the fatal macros return without a value and so do not
        // compile in a function that returns the field.
        EXPECT_TRUE(field->becomeFirstResponder());
        return field;
    }
};

// ---- QV_ZPCustomButton ---------------------------------------------------------------------------

TEST_F(SmallControlsTest, CustomButtonPlacesTitleAndImageWhereItsOwnerSaysUnlessEmpty) {
    // customTitle and customImage say which frame to expect: the given rect, or else the frame
    // that a plain button with the same title and image lays out by itself.
    struct Case {
        const char* name;
        Rect titleRect;
        Rect imageRect;
        bool customTitle;
        bool customImage;
    };
    // A rect counts as unset when its width or its height is zero, even if its origin is not, as
    // in (10, 40, 0, 20). Title and image are judged separately: in the last case the title is
    // fixed while the image keeps the plain place.
    const std::vector<Case> cases{
        {"both zero", Rect(), Rect(), false, false},
        {"title of zero width", Rect(10, 40, 0, 20), Rect(), false, false},
        {"image of zero height", Rect(), Rect(30, 5, 40, 0), false, false},
        {"both fixed", Rect(0, 44, 80, 16), Rect(20, 4, 40, 40), true, true},
        {"title only", Rect(0, 44, 80, 16), Rect(), true, false},
    };
    const auto icon = platform::Image::solidColor(Color::redColor(), {24, 24}, 2);
    auto setUpButton = [&](platform::Button& button) {
        button.setTitle("挂断");
        button.setImage(icon);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plain button is the yardstick. It has the custom one's size, 80 by 64, and differs
        // only in its origin, which does not matter because the compared frames are in each
        // button's own coordinates.
        auto plain = add(std::make_shared<platform::Button>(Rect(20, 100, 80, 64)));
        setUpButton(*plain);
        auto custom = add(std::make_shared<QV_ZPCustomButton>(Rect(20, 200, 80, 64)));
        setUpButton(*custom);
        custom->setTitleRect(c.titleRect);
        custom->setImageRect(c.imageRect);
        // The frames below are results of layout, so the layout has to run after the rects are set
        // and before anything is read.
        driver->layout();
        EXPECT_EQ(custom->titleLabel()->frame(), c.customTitle ? c.titleRect : plain->titleLabel()->frame());
        EXPECT_EQ(custom->imageView()->frame(), c.customImage ? c.imageRect : plain->imageView()->frame());
        plain->removeFromSuperview();
        custom->removeFromSuperview();
    }
}

// ---- QCheckBox -----------------------------------------------------------------------------------

struct CheckBoxListener : QCheckBoxDelegate {
    // Holds the reported values in order, so a test can check how often the box told its delegate
    // as well as what it said.
    std::vector<bool> told;
    void didSelectedCheckBox(QCheckBox&, bool checked) override { told.push_back(checked); }
};

TEST_F(SmallControlsTest, CheckBoxTellsItsDelegateOfEveryChangeButNotOfTheSameValue) {
    auto listener = std::make_shared<CheckBoxListener>();
    auto box = add(QCheckBox::initWithDelegate(listener));
    box->setFrame(Rect(30, 100, 120, 30));
    box->setTitle("张三");

    // A new box starts unchecked, so this sets the value it already has and must stay silent.
    box->setChecked(false);
    EXPECT_TRUE(listener->told.empty());
    box->setChecked(true);
    EXPECT_EQ(listener->told, std::vector<bool>{true});
    // The checked state is also the button's selected state; the two must not drift apart.
    EXPECT_TRUE(box->isSelected());
    box->setChecked(true);
    EXPECT_EQ(listener->told.size(), 1u);

    // Taps always tell, toggling.
    ASSERT_TRUE(driver->tap(box));
    ASSERT_TRUE(driver->tap(box));
    // The first true is left over from setChecked(true) above. The two taps add false and then
    // true, so the box ends up checked again.
    EXPECT_EQ(listener->told, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(box->checked());

    // The picture's square on the left, the title 23 points in.
    driver->layout();
    // The 18-point square is centred in the height of 30, (30 - 18) / 2 = 6. The title takes the
    // rest of the width, 120 - 23 = 97.
    EXPECT_EQ(box->imageView()->frame(), Rect(0, 6, 18, 18));
    EXPECT_EQ(box->titleLabel()->frame(), Rect(23, 0, 97, 30));

    // The delegate is held weakly.
    std::weak_ptr<CheckBoxListener> weakListener = listener;
    // This drops the last strong reference. Had the box kept one of its own, the weak pointer
    // would not expire.
    listener.reset();
    EXPECT_TRUE(weakListener.expired());
    // The box was checked before this tap, so ending unchecked shows that it still toggles with no
    // delegate left to tell.
    ASSERT_TRUE(driver->tap(box));
    EXPECT_FALSE(box->checked());
}

TEST_F(SmallControlsTest, CheckBoxShowsItsPictureForEachState) {
    struct Case {
        const char* name;
        bool checked;
        bool enabled;
        const char* picture;
        Color centre;
    };
    // Each state has its own picture, and the colour beside it is what must be seen at the probed
    // point. That way the test checks the drawn result and not just which image was set.
    const std::vector<Case> cases{
        {"unchecked", false, true, QCheckBox::kUncheckedImage, Color::whiteColor()},
        {"checked", true, true, QCheckBox::kCheckedImage, Color::fromRgb(0x1AAD19)},
        {"disabled", false, false, QCheckBox::kDisabledImage, Color::fromRgb(0xE6E6E6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto listener = std::make_shared<CheckBoxListener>();
        auto box = add(QCheckBox::initWithDelegate(listener));
        box->setFrame(Rect(30, 100, 22, 22));
        box->setChecked(c.checked);
        box->setEnabled(c.enabled);
        auto expected = QV_SkinManage::imageNamed(c.picture);
        // Stops here if the skin has no such picture; the comparison below needs a real one on
        // both sides.
        ASSERT_NE(expected, nullptr);
        EXPECT_TRUE(controlsSamePicture(box->currentBackgroundImage(), expected));
        // Off the tick, inside the disc.
        const Color seen = PixelProbe(box->renderToImage(3)).at({11, 4.5});
        EXPECT_TRUE(PixelProbe::near(seen, c.centre)) << PixelProbe::describe(seen);
        // A disabled box takes no taps and tells nothing.
        listener->told.clear();
        // The tap's result is not asserted, because in the disabled case the tap is meant to have
        // no effect. The listener decides instead.
        driver->tap(box);
        EXPECT_EQ(listener->told.empty(), !c.enabled);
        box->removeFromSuperview();
    }
}

// ---- QV_ZPTextField ------------------------------------------------------------------------------

TEST_F(SmallControlsTest, TextFieldWithoutPasteOffersOnlyCopyAndCutInItsEditMenu) {
    // The pasteboard needs a text that differs from the field's. Otherwise a paste that went
    // through by mistake could leave "888888" looking untouched.
    platform::Pasteboard::general().setString("123456");
    // plainMenu is what the ordinary text field offers in the same situation. It proves that the
    // missing entries are the subclass's doing and not the platform's.
    struct Case {
        const char* name;
        bool selectAll;
        std::vector<std::string> plainMenu;
        std::vector<std::string> menu;
    };
    const std::vector<Case> cases{
        {"all selected", true, {"Cut", "Copy", "Paste"}, {"Cut", "Copy"}},
        {"nothing selected", false, {"Paste", "Select", "Select All"}, {}},
    };
    // Gives the titles of the menu that a long press opens, or an empty list if none opens. The
    // menu is dismissed before returning, so the next long press cannot find this one still
    // current.
    auto menuAfterLongPress = [&](const std::shared_ptr<platform::TextField>& field,
                                  bool selectAll) -> std::vector<std::string> {
        // Ranges count UTF-16 units, hence utf16Length and not the byte length of the UTF-8
        // string. For "888888" both are 6, but for Chinese text they would differ.
        if (selectAll) field->setSelectedRange({0, platform::utf16Length(field->text())});
        driver->longPress(field);
        auto menu = platform::EditMenu::current();
        std::vector<std::string> titles = menu ? menu->buttonTitles() : std::vector<std::string>{};
        if (menu) menu->dismiss();
        return titles;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plain = focusedField<platform::TextField>("888888");
        EXPECT_EQ(menuAfterLongPress(plain, c.selectAll), c.plainMenu);
        plain->removeFromSuperview();
        auto field = focusedField<QV_ZPTextField>("888888");
        EXPECT_EQ(menuAfterLongPress(field, c.selectAll), c.menu);
        // Asked directly, the commands are refused too.
        EXPECT_FALSE(field->performEditAction(platform::EditAction::Paste));
        // The menu only hides commands, while performEditAction would run them. Both ways in have
        // to be closed, and the unchanged text below confirms that nothing was pasted.
        EXPECT_FALSE(field->performEditAction(platform::EditAction::SelectAll));
        EXPECT_EQ(field->text(), "888888");
        field->removeFromSuperview();
    }
}

TEST_F(SmallControlsTest, TextFieldWithoutPasteRefusesTheDesktopsPasteAndSelectAllKeys) {
    // A headless desktop window around the fixture's window lets the test send real key presses
    // with the desktop's own clipboard, a different way into the field than the edit menu.
    platform::DesktopWindow::Options options;
    options.headless = true;
    platform::DesktopWindow desktop(window, options);
    ASSERT_TRUE(desktop.open());
    desktop.setClipboardText("999");
    // processEvents follows at once, so the key has been dealt with by the time press returns and
    // the next line can check its effect.
    auto press = [&](platform::DesktopWindow::Key key) {
        desktop.injectKey(key, platform::DesktopWindow::kControl);
        desktop.processEvents();
    };

    // The plain field takes them, so the keys do arrive.
    auto plain = focusedField<platform::TextField>("12");
    press(platform::DesktopWindow::Key::V);
    EXPECT_EQ(plain->text(), "12999");
    press(platform::DesktopWindow::Key::A);
    // A range is a start and a length: "12999" has five units, so select-all reads {0, 5}.
    EXPECT_EQ(plain->selectedRange(), (platform::TextRange{0, 5}));
    // The plain field leaves the window before the next one takes the focus, so the keys below can
    // only reach the field under test.
    plain->removeFromSuperview();

    auto field = focusedField<QV_ZPTextField>("12");
    press(platform::DesktopWindow::Key::V);
    EXPECT_EQ(field->text(), "12");
    press(platform::DesktopWindow::Key::A);
    // Select-all would have given {0, 2}. {2, 0} is the bare cursor behind the two digits, just
    // where focusedField left it.
    EXPECT_EQ(field->selectedRange(), (platform::TextRange{2, 0}));
    // Copying a selection stays.
    field->setSelectedRange({0, 2});
    press(platform::DesktopWindow::Key::C);
    // The clipboard held "999" until now, so "12" can only have come from the copy.
    EXPECT_EQ(desktop.clipboardText(), "12");
}

// ---- ShakeLabel ----------------------------------------------------------------------------------

double presentedScale(const platform::View& view) { return view.presentationTransform().a; }

TEST_F(SmallControlsTest, ShakeLabelPopsToFourShrinksToFourFifthsAndSpringsBack) {
    auto label = add(std::make_shared<ShakeLabel>(Rect(100, 300, 80, 30)));
    label->setText("X 3");
    // The duration covers two equal halves: 0.15 s up to the pop scale, then 0.15 s down to the
    // settle scale. The spring back to 1 runs after that, outside the 0.3 s.
    label->startAnimWithDuration(0.3);
    advance(0.075);
    // Half of the first half has passed, so an even rise from 1 to 4 stands at (1 + 4) / 2 = 2.5.
    EXPECT_NEAR(presentedScale(*label), 2.5, 1e-6);
    advance(0.075);
    EXPECT_NEAR(presentedScale(*label), ShakeLabel::kPopScale, 1e-6);
    advance(0.15);
    EXPECT_NEAR(presentedScale(*label), ShakeLabel::kSettleScale, 1e-6);
    // The spring overshoots on its way back and has settled at 1 once its
    // 0.25 s are over.
    double highest = 0;
    // 24 steps of 0.01 s reach 0.24 s, just short of the spring's end. Small steps are needed
    // because the overshoot lies somewhere between the samples, and only the highest one is kept.
    for (int step = 0; step < 24; ++step) {
        advance(0.01);
        highest = std::max(highest, presentedScale(*label));
    }
    EXPECT_GT(highest, 1.01);
    // At 0.24 s the spring is still running, hence the wider tolerance of 1e-3. The next 0.02 s
    // carry it past its end, where the scale must be 1 almost exactly.
    EXPECT_NEAR(presentedScale(*label), 1, 1e-3);
    advance(0.02);
    EXPECT_NEAR(presentedScale(*label), 1, 1e-9);
    // The presented scale alone could be right while the view's own transform was not. Both must
    // be back at rest, with no animation left over.
    EXPECT_TRUE(label->transform().isIdentity());
    EXPECT_FALSE(label->hasAnimations());

    // A second start takes over: the first one's later steps do nothing.
    label->startAnimWithDuration(0.3);
    advance(0.1);
    // The restart comes at 0.1 s, so the first run's turn at 0.15 s falls 0.05 s into the second
    // run and its spring at 0.3 s falls 0.2 s into it. If either still fired, the pop or the
    // settle scale below would be missed.
    label->startAnimWithDuration(0.3);
    advance(0.15);
    EXPECT_NEAR(presentedScale(*label), ShakeLabel::kPopScale, 1e-6);
    advance(0.15);
    EXPECT_NEAR(presentedScale(*label), ShakeLabel::kSettleScale, 1e-6);
    advance(ShakeLabel::kSpringDuration + 0.02);
    EXPECT_NEAR(presentedScale(*label), 1, 1e-9);
}

TEST_F(SmallControlsTest, ShakeLabelDrawsItsOutlineUnderTheFilledText) {
    // The two colours differ by the full range in red, so with a tolerance of 0.1 no pixel can
    // count as both fill and outline.
    const Color yellow = Color::rgba(1, 1, 0), green = Color::rgba(0, 0.6, 0);
    auto label = add(std::make_shared<ShakeLabel>(Rect(40, 300, 200, 60)));
    label->setText("X 88");
    label->setFont(platform::Font::boldSystemFont(40));
    label->setTextColor(green);
    label->setTextAlignment(platform::TextAlignment::Center);
    auto isNear = [](Color colour) { return [colour](Color c) { return PixelProbe::near(c, colour, 0.1); }; };
    // Renders the label afresh on each call, so it sees the colours as they are set at that
    // moment. The result is the box around the pixels of that colour, empty if there are none.
    auto inkOf = [&](Color colour) {
        return PixelProbe(label->renderToImage(3)).inkBounds(label->bounds(), isNear(colour));
    };
    auto greenPixels = [&] { return PixelProbe(label->renderToImage(3)).count(label->bounds(), isNear(green)); };
    // Measured before a border colour is set; these two values are what the outlined label is
    // compared with later.
    const Rect plainFill = inkOf(green);
    const int plainGreen = greenPixels();
    // An empty box here would let the later comparison of two fills pass without any text having
    // been drawn.
    ASSERT_FALSE(plainFill.isEmpty());
    EXPECT_TRUE(inkOf(yellow).isEmpty());

    label->setBorderColor(yellow);
    const Rect fill = inkOf(green);
    const Rect outline = inkOf(yellow);
    // The fill is drawn last, over the inner half of the outline: all of
    // it shows.
    EXPECT_EQ(fill, plainFill);
    // Up to a tenth of the green pixels may change where fill and outline meet. The multiplication
    // comes first because 9 / 10 alone is 0 in whole numbers.
    EXPECT_GT(greenPixels(), plainGreen * 9 / 10);
    ASSERT_FALSE(outline.isEmpty());
    // Half the 5-point outline shows around the glyphs.
    EXPECT_NEAR(plainFill.minX() - outline.minX(), 2.5, 0.7);
    // A stroke centred on the glyph's edge puts 5 / 2 = 2.5 points outside it; the other half lies
    // under the fill. The tolerance of 0.7 is about two pixels of the enlarged rendering.
    EXPECT_NEAR(outline.maxX() - plainFill.maxX(), 2.5, 0.7);
    EXPECT_NEAR(plainFill.minY() - outline.minY(), 2.5, 0.7);
}

// ---- YJCircleView --------------------------------------------------------------------------------

TEST_F(SmallControlsTest, CircleViewIsASquareWithItsLabelsPlacedByTheScale) {
    // The asked height of 300 is dropped: the view stays as wide as asked and becomes 200 high,
    // which the ring's geometry depends on.
    auto circle = add(YJCircleView::initWithFrame(Rect(50, 100, 200, 300)));
    EXPECT_EQ(circle->frame(), Rect(50, 100, 200, 200));
    EXPECT_EQ(circle->width(), 200);
    EXPECT_EQ(circle->height(), 200);
    EXPECT_EQ(circle->circleWidth(), 20);
    EXPECT_EQ(circle->paddingWidth(), 0);
    EXPECT_EQ(circle->lineStyle(), 0);

    // Set before the labels are first asked for, as their frames and fonts are expected at this
    // scale.
    circle->scale = 0.5;
    auto value = circle->valueLabel();
    // A second call must give back the same label, or each read would put another one into the
    // view.
    EXPECT_EQ(value, circle->valueLabel());
    EXPECT_EQ(value->superview(), circle);
    // The label is centred across the circle, 72.5 + 55 / 2 = 100, and its bottom edge lies at 95
    // + 20 = 115, from which the caption's place is worked out.
    EXPECT_EQ(value->frame(), Rect(72.5, 95, 55, 20));
    EXPECT_EQ(value->font(), platform::Font::named("DINSchrift", 50));
    EXPECT_EQ(value->textColor(), Color::whiteColor());
    EXPECT_EQ(value->textAlignment(), platform::TextAlignment::Center);
    // The caption's top works out as 115 - 10 - 40 - 10 = 55, and with a width of 100 starting at
    // 50 it too is centred on 100.
    auto desc = circle->descButton();
    // The value's bottom 115, less 10, less (100 - 0 - 20) / 2, less 20 x 0.5.
    EXPECT_EQ(desc->frame(), Rect(50, 55, 100, 20));
    EXPECT_EQ(desc->title(), "今日里程(km)");
    EXPECT_EQ(desc->titleColor(), Color::white(1, 0.6));
    EXPECT_EQ(desc->titleLabel()->font(), platform::Font::systemFont(6));

    struct Case {
        double percent;
        double degrees;
    };
    // The angle is the percentage of 360 degrees, capped at a full turn: 1.5 would be 540 but
    // gives 360. The percentage itself is kept as it was set, so percent() still answers 1.5.
    for (const Case& c : {Case{1.5, 360}, Case{1, 360}, Case{0.25, 90}, Case{0, 0}}) {
        circle->setPercent(c.percent);
        EXPECT_EQ(circle->degrees(), c.degrees) << c.percent;
        EXPECT_EQ(circle->percent(), c.percent);
    }
}

TEST_F(SmallControlsTest, CircleViewDrawsItsArcAndRoundEndsAtTheirAngles) {
    const Color track = Color::fromRgb(0xDDDDDD), active = Color::redColor(), padding = Color::blueColor();
    struct Case {
        const char* name;
        double percent;
        int64_t lineStyle;
        bool anticlockwise;
        double paddingWidth;
        // Angles on the ring (degrees, clockwise from three o'clock).
        std::vector<double> activeAt;
        std::vector<double> trackAt;
    };
    // The arc starts at twelve o'clock, -90 degrees, so a quarter ends at 0, or at -180 when
    // anticlockwise. A dot's radius of 10 on a ring of radius 90 spans about 6.4 degrees. That is
    // why 3 is still active behind a round end at 0, while 4 is already track behind a plain one.
    // For 0.01 the arc is only 3.6 degrees long, less than the 5 degrees by which its start is
    // moved.
    const std::vector<Case> cases{
        {"full circle without dots", 1.5, 1, false, 0, {-90, -87.5, -45, 0, 90, 180, 265}, {}},
        // From -85 to 0 with dots of the ring's half width at both ends.
        // (-95.5 would lie in a dot at -90.)
        {"quarter with round ends", 0.25, 1, false, 0, {-86, -80, -45, -2, 3}, {-95.5, -100, 15, 90, 180}},
        {"quarter with plain ends", 0.25, 0, false, 0, {-88, -45, -2}, {-100, 4, 90, 180}},
        {"anticlockwise quarter", 0.25, 0, true, 0, {-178, -135, -92}, {-45, 0, 90}},
        // An arc shorter than the round ends' shift keeps only its dots.
        {"tiny arc with round ends", 0.01, 1, false, 0, {-85}, {0, 90, 180, -95.5}},
        {"with a padding ring", 0.25, 0, false, 10, {-45}, {90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto circle = add(YJCircleView::initWithFrame(Rect(50, 100, 200, 200)));
        circle->setCircleStrokeColor(track);
        circle->setActiveCircleStrokeColor(active);
        circle->setPaddingStrokeColor(padding);
        circle->setPaddingWidth(c.paddingWidth);
        circle->setLineStyle(c.lineStyle);
        circle->setAnticlockwise(c.anticlockwise);
        circle->setPercent(c.percent);
        PixelProbe probe(circle->renderToImage(3));
        // The middle line of the 20-point ring, where a probe is furthest from both edges: 90
        // points from the centre without padding, 80 with a padding of 10.
        const double radius = 100 - c.paddingWidth - 10;
        auto colourAt = [&](double degrees) {
            // With y growing downwards, a growing angle runs clockwise: -90 lies at the top, (100,
            // 10) without padding, and 90 at the bottom.
            const double a = degrees * std::numbers::pi / 180;
            return probe.at({100 + radius * std::cos(a), 100 + radius * std::sin(a)});
        };
        for (double angle : c.activeAt)
            EXPECT_TRUE(PixelProbe::near(colourAt(angle), active)) << angle << ": " << PixelProbe::describe(colourAt(angle));
        for (double angle : c.trackAt)
            EXPECT_TRUE(PixelProbe::near(colourAt(angle), track)) << angle << ": " << PixelProbe::describe(colourAt(angle));
        if (c.paddingWidth > 0) {
            // The padding ring is the outermost 10 points, so (100, 5) is the middle of its band
            // at the top.
            EXPECT_TRUE(PixelProbe::near(probe.at({100, 5}), padding)) << PixelProbe::describe(probe.at({100, 5}));
        }
        // Inside the ring nothing is drawn.
        EXPECT_TRUE(probe.at({100, 100}).isClear());
        circle->removeFromSuperview();
    }
}

// ---- PageLoadFootView ----------------------------------------------------------------------------

struct NextPageListener : PageLoadFootViewDelegate {
    // A count and not a flag, since the footer must ask just once for each load.
    int asked = 0;
    void QV_footViewBeginLoad(PageLoadFootView&) override { ++asked; }
};

TEST_F(SmallControlsTest, FooterIsFortyPointsHighWithTheSpinnerAndTheTexts) {
    // The frame passed in has no effect: whatever is asked for, the footer takes its own place and
    // size.
    auto footer = PageLoadFootView::initWithFrame(Rect(10, 10, 100, 100));
    EXPECT_EQ(footer->frame(), Rect(0, 0, 375, 40));
    EXPECT_EQ(footer->image()->frame(), Rect(120, 23, 15, 15));
    EXPECT_TRUE(controlsSamePicture(footer->image()->image(), QV_SkinManage::imageNamed("dialog_load")));
    EXPECT_EQ(footer->loadText()->frame(), Rect(140, 20, 60, 20));
    EXPECT_EQ(footer->loadText()->text(), "正在加载...");
    EXPECT_EQ(footer->finishText()->frame(), Rect(130, 20, 60, 20));
    EXPECT_EQ(footer->finishText()->text(), "加载完成");
    // The finished text stays hidden until a load has ended, although nothing is loading yet
    // either.
    EXPECT_TRUE(footer->finishText()->isHidden());
    EXPECT_FALSE(footer->isLoading());
    for (const auto& label : {footer->loadText(), footer->finishText()}) {
        EXPECT_EQ(label->font(), platform::Font::systemFont(12));
        EXPECT_EQ(label->textColor(), Color::grayColor());
        EXPECT_EQ(label->textAlignment(), platform::TextAlignment::Center);
    }

    // The spinner turns once a second, without end.
    add(footer);
    ASSERT_NE(footer->image()->animationForKey(PageLoadFootView::kRotationAnimationKey), nullptr);
    // advance takes a step and not a point in time, so the steps are 0.25, 1 and 9 seconds. Each
    // time the spinner must stand a quarter turn on, which also shows that it does not stop after
    // the first few turns.
    double elapsed = 0;
    for (double turns : {0.25, 1.25, 10.25}) {
        advance(turns - elapsed);
        elapsed = turns;
        const platform::AffineTransform t = footer->image()->presentationTransform();
        EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 2, 1e-6) << turns;
    }
}

TEST_F(SmallControlsTest, FooterAsksForTheNextPageOnceWhenTheListStopsAtItsEnd) {
    struct Case {
        const char* name;
        double contentHeight;
        double offset;
        bool loads;
    };
    // The list is 500 high, so what is left below is the content height - offset - 500: at 480
    // that is 20 and loads, at 479 it is 21 and does not. The offset must also be above 50. With
    // content of 560 an offset of 50 leaves only 10 points below and still does not load, while 51
    // does.
    const std::vector<Case> cases{
        {"20 points from the end", 1000, 480, true},
        {"21 points from the end", 1000, 479, false},
        {"at the end", 1000, 500, true},
        {"short content at 50", 560, 50, false},
        {"short content just past 50", 560, 51, true},
        {"shorter than the list", 300, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto listener = std::make_shared<NextPageListener>();
        auto footer = PageLoadFootView::initWithFrame();
        footer->setDelegate(listener);
        auto list = add(std::make_shared<platform::ScrollView>(Rect(0, 100, 375, 500)));
        list->setContentSize({375, c.contentHeight});
        list->setContentOffset({0, c.offset});
        // The footer is not attached to the list. The owner has to pass the scroll event on, as
        // this call does; setting the offset alone asks for nothing.
        footer->QV_scrollViewDidEndDecelerating(*list);
        EXPECT_EQ(listener->asked, c.loads ? 1 : 0);
        EXPECT_EQ(footer->isLoading(), c.loads);
        list->removeFromSuperview();
    }
}

TEST_F(SmallControlsTest, FooterAsksNothingWhileLoadingUntilTheLoadFinishes) {
    auto listener = std::make_shared<NextPageListener>();
    auto footer = PageLoadFootView::initWithFrame();
    footer->setDelegate(listener);
    auto list = add(std::make_shared<platform::ScrollView>(Rect(0, 100, 375, 500)));
    list->setContentSize({375, 1000});
    list->setContentOffset({0, 500});
    // Ending when no load is running must do no harm: the next stop at the end of the list still
    // asks.
    footer->QV_end();

    footer->QV_scrollViewDidEndDecelerating(*list);
    EXPECT_EQ(listener->asked, 1);
    EXPECT_FALSE(footer->image()->isHidden());
    EXPECT_FALSE(footer->loadText()->isHidden());
    EXPECT_TRUE(footer->finishText()->isHidden());
    // The list stops at its end again while the first load is still running. The count has to stay
    // at 1, or the same page would be asked for twice.
    footer->QV_scrollViewDidEndDecelerating(*list);
    EXPECT_EQ(listener->asked, 1);

    footer->QV_loadFinish();
    EXPECT_FALSE(footer->isLoading());
    EXPECT_TRUE(footer->image()->isHidden());
    EXPECT_TRUE(footer->loadText()->isHidden());
    EXPECT_FALSE(footer->finishText()->isHidden());
    // Finishing makes the footer ready to ask again, even though the list has not moved since.
    footer->QV_scrollViewDidEndDecelerating(*list);
    EXPECT_EQ(listener->asked, 2);

    // The footer does not keep its delegate alive; without one it still
    // shows the load.
    footer->QV_loadFinish();
    std::weak_ptr<NextPageListener> weakListener = listener;
    listener.reset();
    EXPECT_TRUE(weakListener.expired());
    footer->QV_scrollViewDidEndDecelerating(*list);
    // The load before was finished first, so this true can only come from the last stop and not
    // from an earlier request.
    EXPECT_TRUE(footer->isLoading());
}

} // namespace
