// The login field: what each field type sets (placeholder, keyboard,
// return key, secure entry, the views beside the text), the default kind
// from the configuration, the calling-code button's first title from the
// saved code, the eye button on the window, and the phone field's road
// through the country picker back to its button and areaCodeBlock.

#include "AccountWidgetsTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "PixelProbe.h"
#include "QV_LoginTextField.h"
#include "QV_SkinManage.h"
#include "TableView.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using platform::Color;
using platform::KeyboardType;
using platform::Point;
using platform::Rect;
using platform::ReturnKeyType;

namespace {

// Checks the login field at two levels. Tests of plain properties build a bare field with
// initWithFrame, while tests that tap, type or probe pixels go through showField, because these
// need a field with a place in the window. Configuration, language and saved calling code are set
// before a field is built, since the expected values are read back straight after construction or
// setFieldType. In the phone test, control runs from the calling-code button to the pushed picker
// and back into the same field through a weakly held delegate.
class LoginTextFieldTest : public AccountWidgetsTest {
protected:
    // A field on the home screen, laid out.
    std::shared_ptr<QV_LoginTextField> showField(uint64_t type, double y = 200) {
        // The type is set before the field joins the view, and the layout comes last, so that the
        // side views have window frames by the time a test taps or measures them.
        auto field = QV_LoginTextField::initWithFrame(Rect(20, y, 335, 50));
        field->setFieldType(type);
        home->view()->addSubview(field);
        driver->layout();
        return field;
    }
};

TEST_F(LoginTextFieldTest, EachFieldTypeConfiguresTheField) {
    struct Case {
        uint64_t type;
        const char* placeholder; // a key
        KeyboardType keyboard;
        ReturnKeyType returnKey;
        bool secure;
        bool areaButtonOnLeft;
    };
    const Case cases[] = {
        {0, "ZP_InputPhone", KeyboardType::NumberPad, ReturnKeyType::Next, false, true},
        {1, "ZP_InputUserAccount", KeyboardType::Default, ReturnKeyType::Next, false, false},
        {2, "ZP_InputPassWord", KeyboardType::NamePhonePad, ReturnKeyType::Done, true, false},
        {3, "ZP_InputMessageCode", KeyboardType::NumberPad, ReturnKeyType::Done, false, false},
        {4, "ZP_inputImgCode", KeyboardType::Default, ReturnKeyType::Done, false, false},
        {5, "ZP_InputExclusiveInviteCode", KeyboardType::Default, ReturnKeyType::Done, false, false},
    };
    // Each row gets a fresh field. With a reused one, the eye button or the secure entry of type 2
    // could linger and hide a missing setting in the later rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto field = QV_LoginTextField::initWithFrame(Rect(0, 0, 300, 48));
        field->setFieldType(c.type);
        EXPECT_EQ(field->fieldType(), c.type);
        EXPECT_EQ(field->placeholder(), localized(c.placeholder));
        EXPECT_EQ(field->keyboardType(), c.keyboard);
        EXPECT_EQ(field->returnKeyType(), c.returnKey);
        EXPECT_EQ(field->isSecureTextEntry(), c.secure);
        EXPECT_EQ(field->leftViewMode(), platform::TextFieldViewMode::Always);
        ASSERT_TRUE(field->leftView());
        if (c.areaButtonOnLeft) {
            EXPECT_EQ(field->leftView(), field->areaCodeButton());
            // The side views are as tall as the field, 48 points here; just their widths are
            // fixed: 60 for the calling code, 16 for the blank, 40 for the eye.
            EXPECT_EQ(field->leftView()->frame(), Rect(0, 0, 60, 48));
        } else {
            EXPECT_EQ(field->leftView()->frame(), Rect(0, 0, 16, 48));
            // The exact class name shows that the blank is a plain view, not a leftover button.
            EXPECT_EQ(field->leftView()->className(), "View");
        }
        if (c.type == 2) {
            EXPECT_EQ(field->rightView(), field->openSecureButton());
            EXPECT_EQ(field->rightViewMode(), platform::TextFieldViewMode::Always);
            EXPECT_EQ(field->rightView()->frame(), Rect(0, 0, 40, 48));
        } else {
            EXPECT_FALSE(field->rightView());
        }
        // The base look stays.
        EXPECT_EQ(field->clearButtonMode(), platform::TextFieldViewMode::WhileEditing);
        EXPECT_TRUE(field->enablesReturnKeyAutomatically());
        EXPECT_TRUE(field->clipsToBounds());
        EXPECT_EQ(field->borderStyle(), platform::TextBorderStyle::None);
        EXPECT_TRUE(PixelProbe::near(field->textColor(), Color::white(0.2)));
    }
}

TEST_F(LoginTextFieldTest, TheInviteCodePlaceholderFollowsTheInterfaceLanguageNotTheSystems) {
    struct Case {
        const char* interface;
        const char* text;
    };
    // The system stays on simplified Chinese for the whole loop. The zh row would pass by either
    // road, so it is the en and big5 rows that prove the interface language wins.
    platform::DeviceInfo::setPreferredLanguagesForTesting({"zh-Hans-CN"});
    for (const Case c : {Case{"zh", "请输入专属邀请码"}, Case{"en", "Enter your invite code"}, Case{"big5", "請輸入專屬邀請碼"}}) {
        SCOPED_TRACE(c.interface);
        useLanguage(c.interface);
        auto field = QV_LoginTextField::initWithFrame(Rect(0, 0, 300, 48));
        field->setFieldType(QV_LoginTextField::kFieldInviteCode);
        // The texts are spelled out instead of going through localized(), which would follow the
        // same language choice that is under test.
        EXPECT_EQ(field->placeholder(), c.text);
    }
}

TEST_F(LoginTextFieldTest, AnUnknownTypeOnlyStoresTheNumber) {
    auto field = QV_LoginTextField::initWithFrame(Rect(0, 0, 300, 48));
    // The constructor has already set a placeholder and a keyboard from the configuration, so
    // these two are compared with their earlier values and not with blanks. The return key and
    // side views are still at their defaults, because a known type has not been applied yet.
    const std::string placeholder = field->placeholder();
    const auto keyboard = field->keyboardType();
    field->setFieldType(7);
    EXPECT_EQ(field->fieldType(), 7u);
    EXPECT_EQ(field->placeholder(), placeholder);
    EXPECT_EQ(field->keyboardType(), keyboard);
    EXPECT_EQ(field->returnKeyType(), ReturnKeyType::Default);
    EXPECT_FALSE(field->leftView());
    EXPECT_FALSE(field->rightView());
    EXPECT_FALSE(field->isSecureTextEntry());
}

TEST_F(LoginTextFieldTest, ANewFieldTakesTheConfiguredRegistrationKind) {
    struct Case {
        std::optional<int> kind;
        const char* placeholderKey;
        KeyboardType keyboard;
    };
    // Only 1 selects the account kind. A missing value, 0 and the unlisted 2 all end at the phone
    // kind.
    for (const Case& c : {Case{std::nullopt, "ZP_InputPhone", KeyboardType::NumberPad},
                          Case{0, "ZP_InputPhone", KeyboardType::NumberPad},
                          Case{1, "ZP_InputUserAccount", KeyboardType::Default},
                          Case{2, "ZP_InputPhone", KeyboardType::NumberPad}}) {
        SCOPED_TRACE(c.kind.value_or(-1));
        ZPServer::sharedServer().config->regeditPhoneOrName = c.kind ? nlohmann::json(*c.kind) : nlohmann::json();
        auto field = QV_LoginTextField::initWithFrame(Rect(0, 0, 300, 48));
        EXPECT_EQ(field->placeholder(), localized(c.placeholderKey));
        // The static name and the field's own placeholder must come from the same decision, or
        // screens using one would disagree with the other.
        EXPECT_EQ(QV_LoginTextField::getAccountNameStr(), localized(c.placeholderKey));
        EXPECT_EQ(field->keyboardType(), c.keyboard);
    }
}

TEST_F(LoginTextFieldTest, TheCallingCodeButtonStartsWithTheSavedCode) {
    struct Case {
        std::optional<nlohmann::json> saved;
        const char* title;
    };
    // The saved code may be a string or a number: "44" gives "+44" and 852 gives "+852". No value,
    // and the texts "(null)", "<null>" and "NULL", count as unset and give "+86".
    for (const Case& c : {Case{nlohmann::json("44"), "+44"}, Case{nlohmann::json(852), "+852"},
                          Case{std::nullopt, "+86"}, Case{nlohmann::json("(null)"), "+86"},
                          Case{nlohmann::json("<null>"), "+86"}, Case{nlohmann::json("NULL"), "+86"}}) {
        SCOPED_TRACE(c.title);
        setSavedAreaCode(c.saved ? *c.saved : nlohmann::json());
        EXPECT_EQ(QV_LoginTextField::getAreaCodeStr(), c.title);
        auto field = QV_LoginTextField::initWithFrame(Rect(0, 0, 300, 48));
        field->setFieldType(QV_LoginTextField::kFieldPhone);
        EXPECT_EQ(field->areaCodeButton()->title(), c.title);
    }
    auto field = QV_LoginTextField::initWithFrame(Rect(0, 0, 300, 48));
    // getAreaString works from the button's current title and drops the plus, so "+852" becomes
    // "852". An empty title has no plus to drop and must give an empty string.
    field->areaCodeButton()->setTitle("+852");
    EXPECT_EQ(field->getAreaString(), "852");
    field->areaCodeButton()->setTitle("");
    EXPECT_EQ(field->getAreaString(), "");
    EXPECT_DOUBLE_EQ(UIControl_QV_Custom::custom_acceptEventInterval(*field->areaCodeButton()), 1);
}

TEST_F(LoginTextFieldTest, TheCallingCodeSitsLeftOfItsArrow) {
    auto field = showField(QV_LoginTextField::kFieldPhone);
    auto button = field->areaCodeButton();
    ASSERT_TRUE(button->image());
    const Rect title = button->titleLabel()->frameInWindow();
    const Rect arrow = button->imageView()->frameInWindow();
    EXPECT_GT(arrow.x(), title.maxX());
    // The gap is 4 points give or take 1.5, so anything from 2.5 to 5.5 passes and font rounding
    // does not break the test.
    EXPECT_NEAR(arrow.x() - title.maxX(), 4, 1.5);
    // Both stay inside the 60-point button.
    const Rect frame = button->frameInWindow();
    EXPECT_GE(title.x(), frame.x());
    EXPECT_LE(arrow.maxX(), frame.maxX() + 0.5);

    // Frames say where the arrow should be; the snapshot shows that it is drawn. The title ends
    // about 4 points before the arrow, so ink 4 points into the arrow's frame cannot come from the
    // digits.
    PixelProbe probe(window->snapshot());
    const Rect ink = probe.inkBounds(frame, Color::whiteColor(), 0.3);
    ASSERT_FALSE(ink.isEmpty());
    // The dark arrow's ink reaches into the image's place.
    EXPECT_GE(ink.maxX(), arrow.x() + 4);
    driver->writeSnapshot();
}

TEST_F(LoginTextFieldTest, TheEyeButtonShowsAndHidesThePassword) {
    auto field = showField(QV_LoginTextField::kFieldPassword);
    // The tap gives the field the focus, which typeText needs. From here text() holds the real
    // characters, while visibleText() is what the screen shows.
    ASSERT_TRUE(driver->tap(field));
    ASSERT_TRUE(driver->typeText("s3cret"));
    EXPECT_EQ(field->text(), "s3cret");
    EXPECT_NE(field->visibleText(), "s3cret");
    auto eye = field->openSecureButton();
    // The eye's two pictures ship with the app.
    for (auto state : {platform::ControlState::Normal, platform::ControlState::Selected}) {
        auto image = eye->image(state);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), platform::Size(20, 20));
    }
    EXPECT_NE(eye->image(platform::ControlState::Normal), eye->image(platform::ControlState::Selected));

    ASSERT_TRUE(driver->tap(eye));
    EXPECT_TRUE(eye->isSelected());
    EXPECT_FALSE(field->isSecureTextEntry());
    EXPECT_EQ(field->visibleText(), "s3cret");
    driver->layout();
    driver->writeSnapshot("shown");

    // The second tap must bring the mask back without losing the input: text() is still "s3cret".
    ASSERT_TRUE(driver->tap(eye));
    EXPECT_FALSE(eye->isSelected());
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_NE(field->visibleText(), "s3cret");
    EXPECT_EQ(field->text(), "s3cret");
}

TEST_F(LoginTextFieldTest, AButtonKeptLongerThanItsFieldDoesNothing) {
    auto field = QV_LoginTextField::initWithFrame(Rect(0, 0, 300, 48));
    field->setFieldType(QV_LoginTextField::kFieldPassword);
    auto eye = field->openSecureButton();
    auto area = field->areaCodeButton();
    // The two local pointers keep the buttons alive after the field is gone. Their actions are
    // sent directly because neither button is on a window to be tapped. The handlers must notice
    // the missing field: no selection change and no picker.
    field.reset();
    eye->sendActions(platform::ControlEvent::TouchUpInside);
    area->sendActions(platform::ControlEvent::TouchUpInside);
    driver->settle();
    EXPECT_FALSE(eye->isSelected());
    EXPECT_EQ(top(), home);
}

TEST_F(LoginTextFieldTest, ThePlaceholderIsLightGreyInTheRegularFont) {
    auto field = showField(QV_LoginTextField::kFieldAccount);
    PixelProbe probe(window->snapshot());
    const Rect frame = field->frameInWindow();
    const Rect text(frame.x() + 16, frame.y(), frame.width() - 16, frame.height());
    // The threshold is as low as 0.05 because 0.8 grey is just 0.2 away from white; the 0.3 used
    // for the dark arrow would miss it.
    const Rect ink = probe.inkBounds(text, Color::whiteColor(), 0.05);
    ASSERT_FALSE(ink.isEmpty());
    // The placeholder starts after the 16-point blank.
    EXPECT_GE(ink.x(), frame.x() + 16);
    // Its darkest pixels are the 0.8 grey, not the text's 0.2.
    EXPECT_EQ(probe.count(text, [](Color c) { return c.red < 0.6; }), 0);
    // Edge pixels blend towards white, so the count needs merely more than 10 pixels below 0.85.
    // It also keeps the zero count above from passing on an empty picture.
    EXPECT_GT(probe.count(text, [](Color c) { return c.red < 0.85; }), 10);
    driver->writeSnapshot();
}

TEST_F(LoginTextFieldTest, ThePhoneFieldPicksACountryAndReportsTheDigits) {
    // The start value differs from the country picked later, so "+44" at the end proves a change.
    setSavedAreaCode("86");
    auto field = showField(QV_LoginTextField::kFieldPhone);
    std::vector<std::string> reported;
    field->areaCodeBlock = [&](const std::string& code) { reported.push_back(code); };
    // The field takes the focus first; otherwise the later check that editing ended would pass
    // without anything having happened.
    ASSERT_TRUE(driver->tap(field));
    ASSERT_TRUE(driver->tap(field->areaCodeButton()));
    advance(platform::ViewController::kTransitionDuration);
    auto picker = topPicker();
    ASSERT_TRUE(picker);
    // Editing ended before the push.
    EXPECT_FALSE(field->isFirstResponder());
    // The delegate is compared as a ZPSelectorTarget pointer, the base type through which the
    // picker reports back.
    EXPECT_EQ(picker->qv_telAreaDelegate.lock().get(), static_cast<ZPSelectorTarget*>(field.get()));
    finishGrouping();

    ASSERT_TRUE(driver->tap(picker->seekTextField));
    ASSERT_TRUE(driver->typeText("英国"));
    driver->layout();
    // The search must leave the wanted country in the very first row. The cast gives null if that
    // row is absent or is another kind of cell.
    auto row = std::dynamic_pointer_cast<QV_ZPTelArea_QVCell>(picker->countyTable->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameLabel->text(), "英国");
    ASSERT_TRUE(driver->tap(row));
    advance(platform::ViewController::kTransitionDuration);
    driver->settle();

    EXPECT_EQ(top(), home);
    EXPECT_EQ(field->areaCodeButton()->title(), "+44");
    EXPECT_EQ(field->getAreaString(), "44");
    // Comparing the whole vector checks two things at once: the block ran exactly once, and it got
    // the digits without the plus.
    EXPECT_EQ(reported, std::vector<std::string>{"44"});
}

} // namespace
