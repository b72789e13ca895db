// The style factory: its values, the header colour from the skin, the
// validators with their prompts, the bundle string tables and the standard
// alert boxes.

#include "AlertViewDelegate.h"
#include "Button.h"
#include "PresentationList.h"
#include "QV_AlertView.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "ViewController.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using platform::Color;
using platform::Font;

namespace {

// Dividing by 255.0 keeps the fraction; 219 / 255 in whole numbers would be 0. The alpha is not
// divided, it already runs from 0 to 1.
Color factoryRgb(int r, int g, int b, double alpha = 1) { return Color::rgba(r / 255.0, g / 255.0, b / 255.0, alpha); }

class StyleFactoryTest : public WidgetViewsTest {
protected:
    // The factory is one shared object, so a font set in one test would still be there in the
    // next. It is reset on both sides, after the base has been set up and before the base is torn
    // down.
    void SetUp() override {
        WidgetViewsTest::SetUp();
        UIFactory::resetForTesting();
    }
    void TearDown() override {
        UIFactory::resetForTesting();
        WidgetViewsTest::TearDown();
    }
    // Asks for the shared object on each call, so no test holds on to a reference from before a
    // reset.
    static UIFactory& factory() { return UIFactory::sharedUIFactory(); }
};

TEST_F(StyleFactoryTest, DefaultsAreTheHouseStyle) {
    auto& f = factory();
    // The variant lets lengths and colours share one table. Two variants are equal only if they
    // hold the same type and the same value. Lengths are written 10.0 and not 10, because
    // std::variant does not accept an int where it would have to be narrowed to a double.
    struct Value {
        const char* name;
        std::variant<double, Color> actual;
        std::variant<double, Color> expected;
    };
    const std::vector<Value> values = {
        {"cardBorderColor", f.cardBorderColor, factoryRgb(219, 224, 231)},
        {"cardBackgroundColor", f.cardBackgroundColor, Color::whiteColor()},
        {"cardCornerRadius", f.cardCornerRadius, 10.0},
        {"cardBorderWithd", f.cardBorderWithd, 0.5},
        {"promptBackgroundColor", f.promptBackgroundColor, Color::blackColor().withAlpha(0.7)},
        {"promptTextColor", f.promptTextColor, Color::whiteColor()},
        {"globalBgColor", f.globalBgColor, factoryRgb(245, 247, 250)},
        {"globelEdgeInset", f.globelEdgeInset, 10.0},
        {"navigatorTitleColor", f.navigatorTitleColor, factoryRgb(51, 51, 51)},
        {"badgeWidthHeight", f.badgeWidthHeight, 17.0},
        {"badgeBgColor", f.badgeBgColor, factoryRgb(255, 86, 81)},
        {"inputBorderColor", f.inputBorderColor, factoryRgb(235, 236, 239)},
        {"inputBackgroundColor", f.inputBackgroundColor, factoryRgb(250, 251, 252)},
        {"inputDefaultTextColor", f.inputDefaultTextColor, factoryRgb(209, 214, 224)},
        {"cancelBtnBorderColor", f.cancelBtnBorderColor, factoryRgb(238, 240, 245)},
        {"cancelBtnBackgroundColor", f.cancelBtnBackgroundColor, Color::whiteColor()},
        {"cancelBtnTextColor", f.cancelBtnTextColor, factoryRgb(140, 154, 184)},
        {"headViewCornerRadius", f.headViewCornerRadius, 5.0},
    };
    for (const auto& v : values) EXPECT_TRUE(v.actual == v.expected) << v.name;

    EXPECT_EQ(f.navigatorTitleFont(), Font::named("PingFangSC-Medium", 18));
    EXPECT_EQ(f.inputDefaultTextFont(), Font::systemFont(13));
    EXPECT_EQ(f.cancelBtnFont(), Font::systemFont(12));
}

TEST_F(StyleFactoryTest, AFontSetBeforeTheFirstReadWins) {
    // The default for this font is system 12. Reading it for the first time must not put that
    // default over a font that was already chosen.
    factory().setCancelBtnFont(Font::boldSystemFont(20));
    EXPECT_EQ(factory().cancelBtnFont(), Font::boldSystemFont(20));
}

TEST_F(StyleFactoryTest, HeaderColourFollowsTheSkin) {
    auto& skins = QV_SkinManage::sharedInstance();
    // The skin is shared state as well. The white header below is only right for skin 0, so the
    // test stops if another one is active.
    ASSERT_EQ(skins.themeIndex(), 0u);
    EXPECT_EQ(factory().navigatorBgColor(), Color::whiteColor());
    // Skin 0's own theme colour is red, yet its header bars are white.
    EXPECT_NE(skins.themeColor(), Color::whiteColor());

    skins.switchSkinIndex(3);
    const auto skin = skins.searchSkinByIndex(3);
    // Both the skin and its colour can be missing, and both are dereferenced in the next line.
    ASSERT_TRUE(skin && skin->skinColor);
    // The factory itself was not touched after the switch, so it has to read the skin when asked
    // and not keep an earlier colour.
    EXPECT_EQ(factory().navigatorBgColor(), *skin->skinColor);

    skins.switchSkinIndex(0);
    EXPECT_EQ(factory().navigatorBgColor(), Color::whiteColor());
}

TEST_F(StyleFactoryTest, ValidatorsAcceptWhatTheyShouldAndNameTheProblem) {
    enum class Check { Port, Ip, Name, Phone };
    struct Case {
        // No value in accepted means refused. A refusal with an empty prompt is a silent one, as
        // for ports and addresses; names and phone numbers explain themselves in an alert.
        Check check;
        std::string input;
        // The accepted text (the input itself for ports and addresses).
        std::optional<std::string> accepted;
        // The alert's message when refused, "" for none.
        std::string prompt;
    };
    const std::string emptyName = "请输入姓名", badName = "姓名只能包含文字和数字";
    const std::string emptyPhone = "请输入电话号码", badPhone = "电话号码只能包含数字";
    // Spaces around a port are tolerated, and a number too big for 32 bits is refused like 65536.
    // Names and phone numbers come back trimmed, but inner spaces are refused. A name of blanks
    // alone gets the message about characters, not the one about an empty name, so emptiness is
    // judged on the untrimmed input. A name's trailing newline is refused, while a phone number's
    // trailing tab is trimmed.
    const std::vector<Case> cases = {
        {Check::Port, "1", "1", ""},
        {Check::Port, "65535", "65535", ""},
        {Check::Port, "0", std::nullopt, ""},
        {Check::Port, "65536", std::nullopt, ""},
        {Check::Port, "12a", std::nullopt, ""},
        {Check::Port, "", std::nullopt, ""},
        {Check::Port, " 8080 ", " 8080 ", ""},
        {Check::Port, "99999999999", std::nullopt, ""},
        {Check::Ip, "192.168.1.20", "192.168.1.20", ""},
        {Check::Ip, "300.1.1.1", std::nullopt, ""},
        {Check::Ip, "", std::nullopt, ""},
        {Check::Name, "  张三 ", "张三", ""},
        {Check::Name, "Anna2", "Anna2", ""},
        {Check::Name, "Zoë", "Zoë", ""},
        {Check::Name, "李 四", std::nullopt, badName},
        {Check::Name, "   ", std::nullopt, badName},
        {Check::Name, "", std::nullopt, emptyName},
        {Check::Name, "anna\n", std::nullopt, badName},
        {Check::Phone, "13800138000", "13800138000", ""},
        {Check::Phone, " 13800138000\t", "13800138000", ""},
        {Check::Phone, "138-0013-8000", std::nullopt, badPhone},
        {Check::Phone, "+8613800138000", std::nullopt, badPhone},
        {Check::Phone, "", std::nullopt, emptyPhone},
    };
    for (const auto& c : cases) {
        // Clears the alert of the case before. Otherwise an accepted input after a refused one
        // would still find the old message on top.
        platform::PresentationList::shared().resetForTesting();
        std::optional<std::string> result;
        switch (c.check) {
        case Check::Port:
            // The two yes-or-no checks are turned into an optional with the input, so one
            // comparison serves the four validators. The input is passed on untrimmed, hence "
            // 8080 " with its spaces.
            if (UIFactory::isValidPortAddress(c.input)) result = c.input;
            break;
        case Check::Ip:
            if (UIFactory::isValidIPAddress(c.input)) result = c.input;
            break;
        case Check::Name: result = UIFactory::checkValidName(c.input); break;
        case Check::Phone: result = UIFactory::checkValidPhoneNumber(c.input); break;
        }
        EXPECT_EQ(result, c.accepted) << "[" << c.input << "]";
        const auto alert = driver->topAlert();
        // No alert reads as an empty message, which matches the cases without a prompt.
        EXPECT_EQ(alert ? alert->message() : "", c.prompt) << "[" << c.input << "]";
    }
}

TEST_F(StyleFactoryTest, RangeChecksIncludeBothEnds) {
    EXPECT_TRUE(UIFactory::checkIntValueRange("-5", -5, 5));
    // A leading sign is part of a number, but a sign alone or a space between digits makes the
    // text no number at all, whatever the range.
    EXPECT_TRUE(UIFactory::checkIntValueRange("+5", -5, 5));
    EXPECT_FALSE(UIFactory::checkIntValueRange("-6", -5, 5));
    EXPECT_FALSE(UIFactory::checkIntValueRange("5 5", -5, 5));
    EXPECT_FALSE(UIFactory::checkIntValueRange("-", -5, 5));
}

TEST_F(StyleFactoryTest, BundleTextsFollowTheFirstPreferredLanguage) {
    struct Case {
        std::vector<std::string> languages;
        const char* ok;
    };
    // Only simplified Chinese, zh-Hans with or without a region, selects the Chinese table.
    // Traditional Chinese and other languages get the English one, and Chinese in second place
    // does not count.
    const std::vector<Case> cases = {
        {{"zh-Hans"}, "确定"},
        {{"zh-Hans-CN"}, "确定"},
        {{"zh-Hans-SG", "en-US"}, "确定"},
        {{"zh-Hant"}, "OK"},
        {{"zh-Hant-TW"}, "OK"},
        {{"zh-Hant-HK"}, "OK"},
        {{"en-US", "zh-Hans-CN"}, "OK"},
        {{"fr-FR"}, "OK"},
    };
    for (const auto& c : cases) {
        // Changed between lookups without resetting the factory, so the table must be chosen anew
        // on each call.
        platform::DeviceInfo::setPreferredLanguagesForTesting(c.languages);
        EXPECT_EQ(UIFactory::localized("Ok"), c.ok) << c.languages.front();
    }
    // An unknown key comes back as it is, so a missing text shows up as its key and not as a
    // blank.
    EXPECT_EQ(UIFactory::localized("NoSuchKey"), "NoSuchKey");
}

TEST_F(StyleFactoryTest, AZhCnLocaleReadsTheChineseTable) {
    const char* old = std::getenv("LANGUAGE");
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("LANGUAGE", "zh_CN:en", 1);
    platform::DeviceInfo::setPreferredLanguagesForTesting({}); // read from the environment
    EXPECT_EQ(UIFactory::localized("Cancel"), "取消");
    // A variable that was not set before is removed again, as an empty one would not be the same.
    // The check above is an EXPECT, so this clean-up also runs when it fails.
    if (previous) ::setenv("LANGUAGE", previous->c_str(), 1);
    else ::unsetenv("LANGUAGE");
}

TEST_F(StyleFactoryTest, TheSavedLanguageChoiceWinsOnceTheFirstLaunchIsRecorded) {
    auto& defaults = platform::UserDefaults::standard();
    platform::DeviceInfo::setPreferredLanguagesForTesting({"en-US"});
    defaults.set("kDefaultLanguage", "English");
    EXPECT_EQ(UIFactory::localized("Ok"), "OK"); // not recorded yet: the device's language

    // From here on the saved choice counts. It is tried against the device both ways, Chinese on
    // an English device and English on a Chinese one, so neither result can come from the device's
    // language.
    defaults.set("kDefaultIsFirstLaunch", "1");
    defaults.set("kDefaultLanguage", "Chinese");
    EXPECT_EQ(UIFactory::localized("Ok"), "确定");
    platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
    defaults.set("kDefaultLanguage", "English");
    EXPECT_EQ(UIFactory::localized("Ok"), "OK");
}

class RecordingAlertDelegate : public platform::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override {
        // Keeps the tag with the button's index, since one delegate may serve several alerts and
        // tells them apart only by the tag.
        clicks.push_back({alert.tag(), buttonIndex});
    }
    std::vector<std::pair<int, int>> clicks;
};

TEST_F(StyleFactoryTest, AlertHasOneOkButtonNarrowedAboutItsCentre) {
    auto alert = UIFactory::showAlert("保存成功");
    auto shown = driver->topAlert();
    // The caller gets the very alert that is on screen, so it can go on to work with it, as the
    // skin check below does.
    ASSERT_EQ(shown.get(), alert.get());
    EXPECT_EQ(shown->title(), "");
    EXPECT_EQ(shown->message(), "保存成功");
    EXPECT_EQ(shown->buttonTitles(), std::vector<std::string>{"确定"});

    // Its skin pass narrows a button about its centre line, bottom edge kept.
    platform::View parts(platform::Rect(0, 0, 300, 200));
    // A button of known size in a bare view makes the arithmetic checkable without depending on
    // the alert's own layout.
    auto button = std::make_shared<platform::Button>(platform::Rect(10, 100, 270, 44));
    parts.addSubview(button);
    QV_ConfirmView::applySkin(parts, [&](const platform::Rect& frame) { return alert->skinnedButtonFrame(frame); });
    // The width is halved from 270 to 135 and the left edge moves in by half the difference, to
    // 77.5. The height goes from 44 to 33 and the top from 100 to 111, so the bottom stays at 144.
    EXPECT_EQ(button->frame(), platform::Rect(10 + (270 - 135) / 2.0, 111, 135, 33));
    EXPECT_TRUE(shown->answer(0));
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(StyleFactoryTest, ConfirmationReportsTheChoiceWithItsTag) {
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto confirm = UIFactory::showConfirm("删除这个联系人？", 7, delegate);
    auto shown = driver->topAlert();
    ASSERT_EQ(shown.get(), confirm.get());
    EXPECT_EQ(shown->title(), "");
    EXPECT_EQ(shown->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    // Buttons are counted from 0 in the order of their titles, so the confirming one is 1, and
    // with the tag 7 the delegate hears {7, 1}.
    EXPECT_TRUE(driver->answerAlert("确定"));
    EXPECT_EQ(delegate->clicks, (std::vector<std::pair<int, int>>{{7, 1}}));
}

// ---- the makers' rules ----------------------------------------------------------------------

TEST_F(StyleFactoryTest, TextFieldWithoutDelegateKeepsOnlyItsFrame) {
    const platform::Rect frame(10, 20, 200, 40);
    // A placeholder, secure entry and the Done key are passed as well, but without a delegate none
    // of them is applied: the field below reads like one that was only given a frame.
    auto bare = UIFactory::QV_create_QVTextFieldWith(frame, std::nullopt, platform::ReturnKeyType::Done, true,
                                                     "名字", Font::systemFont(20));
    EXPECT_EQ(bare->frame(), frame);
    EXPECT_EQ(bare->placeholder(), "");
    EXPECT_FALSE(bare->isSecureTextEntry());
    EXPECT_EQ(bare->returnKeyType(), platform::ReturnKeyType::Default);

    // A delegate without any callbacks is still a delegate, so here the other settings are
    // applied. The return key becomes Next although the caller does not name one.
    auto field = UIFactory::QV_create_QVTextFieldWithRect(frame, platform::KeyboardType::NumberPad, true, "密码",
                                                          std::nullopt, std::nullopt, platform::TextFieldDelegate{});
    EXPECT_EQ(field->placeholder(), "密码");
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->returnKeyType(), platform::ReturnKeyType::Next);
    EXPECT_EQ(field->keyboardType(), platform::KeyboardType::NumberPad);
    EXPECT_EQ(field->borderStyle(), platform::TextBorderStyle::RoundedRect);
    EXPECT_EQ(field->textColor(), factoryRgb(51, 51, 51));
    EXPECT_FALSE(field->isReturnKeyEnabled()); // only with text
}

TEST_F(StyleFactoryTest, SelectedBackgroundComesOnlyWithAHighlight) {
    using platform::ControlState;
    // The three images are for normal, highlighted and selected. With no highlighted image the one
    // for selected is ignored, though it was passed.
    auto without = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlightSelected(
        "完成", std::nullopt, std::nullopt, "enter", std::nullopt, "enter");
    // States without an image of their own show the normal one.
    EXPECT_TRUE(without->backgroundImage(ControlState::Normal));
    EXPECT_EQ(without->backgroundImage(ControlState::Highlighted), without->backgroundImage(ControlState::Normal));
    EXPECT_EQ(without->backgroundImage(ControlState::Selected), without->backgroundImage(ControlState::Normal));

    auto with = UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlightSelected(
        "完成", std::nullopt, std::nullopt, "enter", "select_none", "select_default");
    EXPECT_NE(with->backgroundImage(ControlState::Selected), with->backgroundImage(ControlState::Normal));
    EXPECT_EQ(with->backgroundImage(ControlState::Selected)->capInsets(), (platform::EdgeInsets{10, 10, 10, 10}));
}

TEST_F(StyleFactoryTest, CommonButtonWearsTheSkinTintedBarImage) {
    int taps = 0;
    auto button = add(UIFactory::QV_create_QVCommonButton("登录", [&](platform::Control&) { ++taps; }));
    // The maker takes only a title and an action and no frame, so the button needs a size before
    // it can be tapped.
    button->setFrame(platform::Rect(10, 100, 200, 44));
    const auto background = button->backgroundImage(platform::ControlState::Normal);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->capInsets(), (platform::EdgeInsets{10, 10, 10, 10}));
    EXPECT_EQ(button->titleColor(), Color::whiteColor());
    EXPECT_TRUE(driver->tap(button));
    EXPECT_EQ(taps, 1);
}

TEST_F(StyleFactoryTest, ResizableImageCapsAreWidthAtTheSidesAndHeightAtTopAndBottom) {
    auto image = platform::Image::solidColor(Color::redColor(), {20, 20});
    // The insets are listed top, left, bottom, right. The width of 4 goes to the left and right,
    // the height of 0 to the top and bottom. No image gives no image back.
    EXPECT_EQ(UIFactory::resizableImageWithSize({4, 0}, image)->capInsets(), (platform::EdgeInsets{0, 4, 0, 4}));
    EXPECT_EQ(UIFactory::resizableImageWithSize({4, 0}, nullptr), nullptr);
}

TEST_F(StyleFactoryTest, LengthLimitCutsInUtf16Units) {
    platform::TextField field;
    // Each of the two emoji takes two UTF-16 units and the letter one, five in all. A limit of 5
    // therefore changes nothing, 4 drops only the letter, and 0 empties the field.
    field.setText("😀😀a");
    factory().setTextFieldInputLengthLimit(field, 5);
    EXPECT_EQ(field.text(), "😀😀a");
    factory().setTextFieldInputLengthLimit(field, 4);
    EXPECT_EQ(field.text(), "😀😀");
    factory().setTextFieldInputLengthLimit(field, 0);
    EXPECT_EQ(field.text(), "");
}

} // namespace

namespace {

// A plain struct without a base class is enough as owner: the maker is given a pointer to the
// member function and a shared pointer to the object.
struct RadioOwner {
    int chosen = 0;
    void choose() { ++chosen; }
};

} // namespace

// The button and its caption sit side by side, and a tap on either sends
// the one method to the owner (the caption from the main run loop).
TEST_F(StyleFactoryTest, RadioButtonAndItsCaptionBothSendTheOwnersMethod) {
    auto owner = std::make_shared<RadioOwner>();
    auto parent = add(std::make_shared<platform::View>(platform::Rect(0, 100, 300, 40)));
    auto button = UIFactory::QV_create_QVRadioButtonWithRectLabelTextTextColorSelectorTargetThisView(
        platform::Rect(10, 5, 200, 25), "男", Color::blackColor(), &RadioOwner::choose, owner, *parent);
    // The check comes before the indexing below. The button is added first and the caption second,
    // so the caption is at index 1.
    ASSERT_EQ(parent->subviews().size(), 2u);
    auto caption = std::dynamic_pointer_cast<ZPLabel>(parent->subviews()[1]);
    ASSERT_TRUE(caption);
    // The button is a square as high as the given rect, 25. The caption begins 5 points after it,
    // 10 + 25 + 5 = 40, and is 200 - 30 = 170 wide, so both together still end at 210.
    EXPECT_EQ(button->frame(), platform::Rect(10, 5, 25, 25));
    EXPECT_EQ(caption->frame(), platform::Rect(40, 5, 170, 25));
    EXPECT_EQ(caption->text(), "男");
    EXPECT_TRUE(button->backgroundImage(platform::ControlState::Selected));

    EXPECT_TRUE(driver->tap(button));
    EXPECT_EQ(owner->chosen, 1);
    EXPECT_TRUE(driver->tap(caption));
    // The button's tap has already counted at once, while the caption's call waits for the run
    // loop. Without this step the count would still be 1.
    advance(0.1);
    EXPECT_EQ(owner->chosen, 2);
}

// A screen sent back slides out to the right in 0.2 s and leaves its
// superview half a second after that.
TEST_F(StyleFactoryTest, GoingBackSlidesTheScreenOutThenTakesItsViewAway) {
    auto screen = std::make_shared<platform::ViewController>();
    auto view = add(screen->view());
    view->setFrame(platform::Rect(0, 0, 200, 300));
    UIFactory::onGotoBack(screen);
    // The frame already holds the final place, one screen width to the right, while the slide has
    // only just begun.
    EXPECT_EQ(view->frame(), platform::Rect(platform::Screen::bounds().width(), 0, 200, 300));
    // The view goes 0.2 + 0.5 = 0.7 s after the start. It is looked for at 0.21 s, when the slide
    // is over, at 0.66 s, just before the removal, and at 0.76 s, just after it.
    advance(0.21);
    EXPECT_TRUE(view->superview());
    advance(0.45);
    EXPECT_TRUE(view->superview());
    advance(0.1);
    EXPECT_FALSE(view->superview());
}
