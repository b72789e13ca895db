/*
 * Builds the app's stock views (labels, text fields, buttons, separator lines, alerts) and holds
 * small helpers for localized strings, dates and input checks. The button makers share one path: a
 * button is created, its title, font and colour are applied when given, then
 * withFactoryBackgrounds sets the images that exist and attaches the action. Image names go
 * through QV_SkinManage, and a missing name or image leaves that state untouched. Alerts and the
 * name and phone checks take their texts from localized(), which reads the string table of the
 * language picked by localizedLanguage(). The shared instance holds the style values and the fonts
 * it creates on first use.
 */
#include "UIFactory.h"

#include "AppInfo.h"
#include "Button.h"
#include "DateFormatter.h"
#include "DeviceInfo.h"
#include "ImageView.h"
#include "Label.h"
#include "PropertyList.h"
#include "QV_AlertView.h"
#include "QV_ConfirmView.h"
#include "QV_SkinManage.h"
#include "RunLoop.h"
#include "Screen.h"
#include "UIControl+QV_Custom.h"
#include "UserDefaults.h"
#include "Utf16.h"
#include "View.h"
#include "ViewController.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

using platform::Button;
using platform::Color;
using platform::ControlState;
using platform::Font;
using platform::ImageRef;
using platform::Label;
using platform::Rect;
using platform::Size;
using platform::TextField;

namespace {

constexpr const char* kStringTableName = "Localizable.strings";
// Keys of the bundle's string tables (not of the constants database).
constexpr const char* kOkKey = "Ok";
// The confirm box passes this text where a plain alert passes the Ok text; Ok is then its
// additional button.
constexpr const char* kCancelKey = "Cancel";
// These two values double as the names of the .lproj folders, so they must match the resource
// folders as well as the prefix test on the device language.
constexpr const char* kChineseStrings = "zh-Hans";
constexpr const char* kEnglishStrings = "en";
// In points: one physical pixel on a screen of scale 2.
constexpr double kFactoryLineThickness = 0.5;
// The cap size of the buttons' background images made stretchable.
constexpr Size kButtonImageCaps{10, 10};
// In seconds. The throttle stamps refused taps too, so taps at 0, 0.5 and 1.2 s run the action
// once: the third comes only 0.7 s after the second.
constexpr double kImageButtonTapInterval = 1;

// Gives null for an absent name, which lets the makers pass optional names straight through
// without testing them first.
ImageRef factoryImage(const std::optional<std::string>& name) {
    return name ? QV_SkinManage::imageNamed(*name) : nullptr;
}

// A null from the lookup passes through resizableImageWithSize as null, so a missing picture ends
// as a skipped background rather than an error.
ImageRef stretchableFactoryImage(const std::optional<std::string>& name, Size caps = kButtonImageCaps) {
    return UIFactory::resizableImageWithSize(caps, factoryImage(name));
}

// An empty action registers nothing. Makers pass nullptr for it when the caller is expected to add
// its own targets later.
void addFactoryAction(Button& button, platform::Control::Action action,
                  platform::ControlEvent event = platform::ControlEvent::TouchUpInside) {
    if (action) button.addTarget(event, std::move(action));
}

// Title, font and normal title colour, each when given.
void applyButtonTitle(Button& button, const std::optional<std::string>& title, const std::optional<Font>& font,
                const std::optional<Color>& color) {
    // An absent value leaves what the button already has, so this can run on a button that was
    // partly set up before.
    if (title) button.setTitle(*title);
    if (color) button.setTitleColor(*color);
    if (font) button.titleLabel()->setFont(*font);
}

// A white system 15 title, as the action buttons have it.
void applyWhiteButtonTitle(Button& button, const std::optional<std::string>& title) {
    // Without a title the font and colour are left alone as well, so a title set later by the
    // caller does not get the white 15 point look from here.
    if (!title) return;
    applyButtonTitle(button, title, Font::systemFont(15), Color::whiteColor());
}

// The framed, clear button the framed makers start from.
std::shared_ptr<Button> framedFactoryButton(const Rect& frame, const std::optional<std::string>& title,
                                     const std::optional<Font>& font, const std::optional<Color>& color) {
    auto button = std::make_shared<Button>(frame);
    // The clear background lets the state images, which are drawn over it, show their own
    // transparent parts.
    button->setBackgroundColor(Color::clearColor());
    applyButtonTitle(*button, title, font, color);
    return button;
}

// A background image for one state; none is not applied.
struct FactoryBackground {
    // May be null; withFactoryBackgrounds then skips the entry and the state keeps the image it
    // had.
    ImageRef image;
    ControlState state;
};

// The button with those backgrounds and the action on `event`.
std::shared_ptr<Button> withFactoryBackgrounds(std::shared_ptr<Button> button,
                                        std::initializer_list<FactoryBackground> backgrounds,
                                        platform::Control::Action action,
                                        platform::ControlEvent event = platform::ControlEvent::TouchUpInside) {
    // Skipping null images matters when a finished button is passed in again to add one more
    // state: the backgrounds set earlier stay.
    for (const auto& background : backgrounds)
        if (background.image) button->setBackgroundImage(background.image, background.state);
    addFactoryAction(*button, std::move(action), event);
    return button;
}

// ---- validators -------------------------------------------------------------------------------

// The code points of a UTF-8 text (an invalid sequence reads as U+FFFD),
// each with the byte offset where it ends.
std::vector<std::pair<UChar32, size_t>> validatorCodePoints(const std::string& text) {
    std::vector<std::pair<UChar32, size_t>> out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The ICU macro below works with signed 32-bit offsets, hence the cast from size_t.
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past the sequence it read, so i is afterwards the end offset stored with
        // the code point. For "é1" (three bytes) the result is (U+00E9, 2) and (U+0031, 3). A
        // malformed sequence gives a negative c but still advances, so the loop ends.
        U8_NEXT(bytes, i, length, c);
        out.emplace_back(c < 0 ? 0xFFFD : c, static_cast<size_t>(i));
    }
    return out;
}

// Spaces and tabs (not line breaks), as the name check trims them.
bool isSpaceOrTab(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// U_MASK turns the category into one bit, tested against all letter, mark and number categories at
// once. Marks are included so that a letter written as base plus combining accent passes, as do
// the vowel signs of Indic scripts. The number group is wider than digits: a Roman numeral
// character or a fraction character counts too.
bool isLetterMarkOrDigit(UChar32 c) {
    const int32_t mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    return (U_MASK(u_charType(c)) & mask) != 0;
}

// Decimal digits of every script pass, not just 0 to 9, and validatedText returns them as typed.
// Code that needs ASCII digits has to convert them itself.
bool isDecimalDigit(UChar32 c) { return u_charType(c) == U_DECIMAL_DIGIT_NUMBER; }

// The trimmed text when it is made of `allowed` characters; else the alert
// with the empty or the invalid prompt.
std::optional<std::string> validatedText(const std::string& text, bool (*allowed)(UChar32), const char* emptyPrompt,
                                       const char* invalidPrompt) {
    const auto points = validatorCodePoints(text);
    // first and last index code points and form a half-open range; the two loops shrink it from
    // both ends and stop when it is empty.
    size_t first = 0, last = points.size();
    while (first < last && isSpaceOrTab(points[first].first)) ++first;
    while (last > first && isSpaceOrTab(points[last - 1].first)) --last;
    // The first < last test is needed because all_of is true for an empty range, so a text of
    // nothing but spaces would otherwise count as valid.
    const bool valid = first < last && std::all_of(points.begin() + static_cast<std::ptrdiff_t>(first),
                                                   points.begin() + static_cast<std::ptrdiff_t>(last),
                                                   [allowed](const auto& point) { return allowed(point.first); });
    if (valid) {
        // A code point starts where the one before it ends, so the byte range is rebuilt from the
        // stored end offsets. For " Li " the ends are 1, 2, 3, 4 with first 1 and last 3: begin is
        // 1, the length is 3 - 1 = 2, and the result is "Li".
        const size_t begin = first == 0 ? 0 : points[first - 1].second;
        return text.substr(begin, points[last - 1].second - begin);
    }
    // The choice of prompt looks at the untrimmed text: a text of spaces alone is not empty and
    // gets the invalid prompt. The check therefore has a visible effect, an alert, whenever it
    // returns nothing.
    UIFactory::showAlert(UIFactory::localized(text.empty() ? emptyPrompt : invalidPrompt));
    return std::nullopt;
}

// Only the stored language counts here: English gives "en", and any other value or none at all
// gives "zh". Unlike localizedLanguage(), it does not look at the device's language.
std::string factoryDateLocale() {
    const auto language = platform::UserDefaults::standard().string("kDefaultLanguage");
    return language && *language == "English" ? "en" : "zh";
}

} // namespace

UIFactory& UIFactory::sharedUIFactory() {
    // Allocated once and never deleted, so the instance stays usable while other static objects
    // are being destroyed at exit.
    static UIFactory* instance = new UIFactory();
    return *instance;
}

// Assigns a fresh factory over the existing object, so references to the shared instance stay
// valid while its fields return to their initial values. References to the cached fonts should not
// be kept across this call.
void UIFactory::resetForTesting() { sharedUIFactory() = UIFactory(); }

// The font is created at the first call and kept; later calls return a reference to the same one.
// The two font getters below work the same way.
const Font& UIFactory::navigatorTitleFont() {
    if (!navigatorTitleFont_) navigatorTitleFont_ = Font::named("PingFangSC-Medium", 18);
    return *navigatorTitleFont_;
}

const Font& UIFactory::inputDefaultTextFont() {
    if (!inputDefaultTextFont_) inputDefaultTextFont_ = Font::systemFont(13);
    return *inputDefaultTextFont_;
}

const Font& UIFactory::cancelBtnFont() {
    if (!cancelBtnFont_) cancelBtnFont_ = Font::systemFont(12);
    return *cancelBtnFont_;
}

// Skin 0 is the default one and gives white. The skin is read at each call, so a bar coloured
// earlier has to ask again after a skin change.
Color UIFactory::navigatorBgColor() const {
    const auto& skin = QV_SkinManage::sharedInstance();
    return skin.themeIndex() != 0 ? skin.themeColor() : Color::whiteColor();
}

// ---- views -----------------------------------------------------------------------------------

void UIFactory::setViewCardStyle(platform::View& view) const {
    view.setCornerRadius(cardCornerRadius);
    // Clipping makes the rounded corners apply to the subviews too; without it a child reaching
    // into a corner would be drawn square over it.
    view.setClipsToBounds(true);
    view.setBorderWidth(cardBorderWithd);
    view.setBorderColor(cardBorderColor);
    view.setBackgroundColor(cardBackgroundColor);
}

// The limit counts UTF-16 units, not visible characters: a character outside the basic plane, such
// as most emoji, takes two. With a limit of 4, "abcde" becomes "abcd". A text within the limit
// returns early and is not set again.
void UIFactory::setTextFieldInputLengthLimit(TextField& textField, unsigned maxLength) const {
    if (platform::utf16Length(textField.text()) <= maxLength) return;
    textField.setText(platform::utf16Substring(textField.text(), platform::TextRange{0, maxLength}));
}

// The list is read anew on each pass because every removal changes it; iterating over it while
// removing would invalidate the iteration.
void UIFactory::removeAllChild(platform::View& view) const {
    while (!view.subviews().empty()) view.subviews().back()->removeFromSuperview();
}

// ---- labels ---------------------------------------------------------------------------------

std::shared_ptr<Label> UIFactory::QV_create_QVLabelWithText(const Rect& frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    return label;
}

std::shared_ptr<Label> UIFactory::QV_create_QVLabelWithTextBackgroundColor(const Rect& frame,
                                                                         const std::string& text,
                                                                         std::optional<Color> backgroundColor) {
    auto label = QV_create_QVLabelWithText(frame, text);
    // The optional is handed on even when empty, whereas the longer label maker below leaves the
    // label's background untouched in that case.
    label->setBackgroundColor(backgroundColor);
    return label;
}

std::shared_ptr<Label> UIFactory::QV_create_QVClearBackgroundLabelWith(const Rect& frame, const std::string& text) {
    return QV_create_QVLabelWithTextBackgroundColor(frame, text, Color::clearColor());
}

std::shared_ptr<Label> UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
    const Rect& frame, const std::string& text, std::optional<Font> font, std::optional<Color> textColor,
    std::optional<Color> backgroundColor) {
    auto label = QV_create_QVLabelWithText(frame, text);
    // The font, text colour and background are independent: each one left out keeps the label's
    // own default.
    if (font) label->setFont(std::move(*font));
    if (textColor) label->setTextColor(*textColor);
    if (backgroundColor) label->setBackgroundColor(backgroundColor);
    return label;
}

// ---- text fields ------------------------------------------------------------------------------

std::shared_ptr<TextField> UIFactory::QV_create_QVTextFieldWith(
    const Rect& frame, std::optional<platform::TextFieldDelegate> delegate, platform::ReturnKeyType returnKeyType,
    bool secureTextEntry, const std::string& placeholder, std::optional<Font> font) {
    auto field = std::make_shared<TextField>(frame);
    // Without a delegate the field is returned with its frame alone; return key, secure entry,
    // placeholder, font and colour are applied only past this point.
    if (!delegate) return field;
    field->delegate() = std::move(*delegate);
    field->setReturnKeyType(returnKeyType);
    field->setSecureTextEntry(secureTextEntry);
    field->setPlaceholder(placeholder);
    if (font) field->setFont(std::move(*font));
    // 51 / 255 is 0.2 per channel, a dark grey.
    field->setTextColor(Color::rgba(51 / 255.0, 51 / 255.0, 51 / 255.0));
    field->setContentVerticalAlignment(platform::ControlContentVerticalAlignment::Center);
    // The return key stays disabled while the field is empty, so the delegate is not asked to
    // submit an empty text from it.
    field->setEnablesReturnKeyAutomatically(true);
    field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    // The desktop keyboard neither capitalises nor corrects.
    return field;
}

std::shared_ptr<TextField> UIFactory::QV_create_QVSearchField(const platform::Rect& frame,
                                                            const std::string& placeholder) {
    // This maker is static, so the input colours and the font come from the shared instance.
    UIFactory& ui = sharedUIFactory();
    auto field = std::make_shared<TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setPlaceholderColor(ui.inputDefaultTextColor);
    field->setBackgroundColor(ui.inputBackgroundColor);
    field->setFont(ui.inputDefaultTextFont());
    field->setTextColor(platform::Color::white(0.2));
    field->setBorderWidth(0.5);
    field->setBorderColor(ui.inputBorderColor);
    // Half of 30: a field 30 points high gets semicircular ends, and the icon's 30 by 30 box fits
    // the left one.
    field->setCornerRadius(15);
    auto left = std::make_shared<platform::View>(platform::Rect(0, 0, 30, 30));
    auto glass = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed("icon_search"));
    // The 14 by 14 size stands in when the skin has no such image, so the frame below stays well
    // defined.
    const platform::Size g = glass->image() ? glass->image()->size() : platform::Size(14, 14);
    // Centres the icon in the box: a 14 point image sits at (30 - 14) / 2 = 8 on both axes.
    glass->setFrame(platform::Rect((30 - g.width) / 2, (30 - g.height) / 2, g.width, g.height));
    left->addSubview(glass);
    field->setLeftView(left);
    field->setLeftViewMode(platform::TextFieldViewMode::Always);
    field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    // The system frame is off because the field draws its own border and corners, set above.
    field->setBorderStyle(platform::TextBorderStyle::None);
    field->setReturnKeyType(platform::ReturnKeyType::Google);
    return field;
}

std::shared_ptr<TextField> UIFactory::QV_create_QVTextFieldWithRect(
    const Rect& frame, platform::KeyboardType keyboardType, bool secure, const std::string& placeholder,
    std::optional<Font> font, std::optional<Color> color, std::optional<platform::TextFieldDelegate> delegate) {
    // The shared maker runs first so that the settings below win over it: a given colour replaces
    // its dark grey. They also apply when there is no delegate and the maker returned a plain
    // field.
    auto field = QV_create_QVTextFieldWith(frame, std::move(delegate), platform::ReturnKeyType::Next, secure,
                                           placeholder, std::move(font));
    field->setBorderStyle(platform::TextBorderStyle::RoundedRect);
    field->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    field->setKeyboardType(keyboardType);
    if (color) field->setTextColor(*color);
    return field;
}

// ---- buttons ---------------------------------------------------------------------------------

void UIFactory::widenToTitle(Button& button, double padding) {
    const Rect frame = button.frame();
    // Rounded up to a whole point so that the title is not truncated by a fraction. The padding
    // counts once for each side.
    const double wanted = std::ceil(button.titleLabel()->intrinsicContentSize().width + 2 * padding);
    // The button is only ever widened; a shorter title leaves the frame as it is.
    if (wanted <= frame.width()) return;
    // The right edge stays put and the button grows to the left. At x 300 and width 60, a title of
    // 70.2 with padding 8 needs 86.2, so 87: the new x is 360 - 87 = 273. Set the title and font
    // before calling, as the width is measured from them.
    button.setFrame(Rect(frame.maxX() - wanted, frame.y(), wanted, frame.height()));
}

std::shared_ptr<Button> UIFactory::QV_create_QVCommonButton(const std::optional<std::string>& title,
                                                            platform::Control::Action action) {
    // Created without a frame; the caller places it.
    auto button = std::make_shared<Button>();
    applyWhiteButtonTitle(*button, title);
    // The same tinted image serves the normal and the highlighted state, so a press does not swap
    // the background. It is tinted when the button is made, so a later skin change does not reach
    // a button already built.
    const ImageRef background = resizableImageWithSize(
        kButtonImageCaps, QV_SkinManage::sharedInstance().themeTintImage(QV_SkinManage::kNavBarBackground));
    return withFactoryBackgrounds(button, {{background, ControlState::Normal}, {background, ControlState::Highlighted}},
                           std::move(action));
}

std::shared_ptr<Button> UIFactory::QV_create_QVLogOutButton(const std::optional<std::string>& title,
                                                            platform::Control::Action action) {
    auto button = std::make_shared<Button>();
    applyWhiteButtonTitle(*button, title);
    addFactoryAction(*button, std::move(action));
    return button;
}

std::shared_ptr<Button> UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
    const std::optional<std::string>& title, std::optional<Font> titleFont, std::optional<Color> titleColor,
    const std::optional<std::string>& normal, const std::optional<std::string>& highlight) {
    // No action is attached here; the caller adds its own targets to the returned button.
    auto button = std::make_shared<Button>();
    applyButtonTitle(*button, title, titleFont, titleColor);
    return withFactoryBackgrounds(button,
                           {{stretchableFactoryImage(normal), ControlState::Normal},
                            {stretchableFactoryImage(highlight), ControlState::Highlighted}},
                           nullptr);
}

std::shared_ptr<Button> UIFactory::QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlightSelected(
    const std::optional<std::string>& title, std::optional<Font> titleFont, std::optional<Color> titleColor,
    const std::optional<std::string>& normal, const std::optional<std::string>& highlight,
    const std::optional<std::string>& selected) {
    auto button = QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(title, std::move(titleFont),
                                                                                titleColor, normal, highlight);
    if (highlight) return withFactoryBackgrounds(button, {{stretchableFactoryImage(selected), ControlState::Selected}}, nullptr);
    return button;
}

std::shared_ptr<Button> UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
    const std::optional<std::string>& image, const std::optional<std::string>& highlight,
    platform::Control::Action action) {
    auto button = std::make_shared<Button>();
    button->setBackgroundColor(Color::clearColor());
    // These are foreground images, not backgrounds, so they are not stretched by caps and the
    // skin's picture is used as it is.
    if (auto normal = factoryImage(image)) button->setImage(normal, ControlState::Normal);
    if (auto pressed = factoryImage(highlight)) button->setImage(pressed, ControlState::Highlighted);
    // The button is already owned by a shared_ptr here, which lets the throttle record an owner
    // and tell this button from a later one at the same address.
    UIControl_QV_Custom::setCustom_acceptEventInterval(*button, kImageButtonTapInterval);
    addFactoryAction(*button, std::move(action));
    return button;
}

std::shared_ptr<Button> UIFactory::QV_create_QVButtonWithImageSelectedTargetSelector(
    const std::optional<std::string>& image, const std::optional<std::string>& selected,
    platform::Control::Action action) {
    // The maker only supplies the picture for the selected state; it does not switch the state on
    // a tap, nor do the check and radio makers below.
    auto button = std::make_shared<Button>();
    button->setBackgroundColor(Color::clearColor());
    return withFactoryBackgrounds(
        button, {{factoryImage(image), ControlState::Normal}, {factoryImage(selected), ControlState::Selected}},
        std::move(action));
}

std::shared_ptr<Button> UIFactory::QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalSelectedSelectorTarget(
    const Rect& frame, const std::optional<std::string>& title, std::optional<Font> titleFont,
    std::optional<Color> titleColor, const std::optional<std::string>& normal,
    const std::optional<std::string>& selected, platform::Control::Action action) {
    // The backgrounds here are the plain skin images without caps, so they suit a frame of the
    // picture's own size.
    return withFactoryBackgrounds(
        framedFactoryButton(frame, title, titleFont, titleColor),
        {{factoryImage(normal), ControlState::Normal}, {factoryImage(selected), ControlState::Selected}},
        std::move(action));
}

std::shared_ptr<Button> UIFactory::QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightSelectorTarget(
    const Rect& frame, const std::optional<std::string>& title, std::optional<Font> titleFont,
    std::optional<Color> titleColor, const std::optional<std::string>& normal,
    const std::optional<std::string>& highlight, platform::Control::Action action) {
    return withFactoryBackgrounds(
        framedFactoryButton(frame, title, titleFont, titleColor),
        {{factoryImage(normal), ControlState::Normal}, {factoryImage(highlight), ControlState::Highlighted}},
        std::move(action));
}

std::shared_ptr<Button>
UIFactory::QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightFixedSelectorTarget(
    const Rect& frame, const std::optional<std::string>& title, std::optional<Font> titleFont,
    std::optional<Color> titleColor, const std::optional<std::string>& normal,
    const std::optional<std::string>& highlight, Size fixed, platform::Control::Action action) {
    // The caller's caps replace the default 10 by 10, for pictures whose corners are larger or
    // smaller than that.
    return withFactoryBackgrounds(framedFactoryButton(frame, title, titleFont, titleColor),
                           {{stretchableFactoryImage(normal, fixed), ControlState::Normal},
                            {stretchableFactoryImage(highlight, fixed), ControlState::Highlighted}},
                           std::move(action));
}

std::shared_ptr<Button>
UIFactory::QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightSelectedSelectorTarget(
    const Rect& frame, const std::optional<std::string>& title, std::optional<Font> titleFont,
    std::optional<Color> titleColor, const std::optional<std::string>& normal,
    const std::optional<std::string>& highlight, const std::optional<std::string>& selected,
    platform::Control::Action action) {
    // The action runs on TouchDown, as the finger lands, while the other makers wait for the
    // release inside the button.
    return withFactoryBackgrounds(framedFactoryButton(frame, title, titleFont, titleColor),
                           {{factoryImage(normal), ControlState::Normal},
                            {factoryImage(highlight), ControlState::Highlighted},
                            {factoryImage(selected), ControlState::Selected}},
                           std::move(action), platform::ControlEvent::TouchDown);
}

std::shared_ptr<Button> UIFactory::QV_create_QVCheckButtonWithRect(const Rect& frame,
                                                                   platform::Control::Action action) {
    return withFactoryBackgrounds(std::make_shared<Button>(frame),
                           {{factoryImage("com_checkbox1_normal"), ControlState::Normal},
                            {factoryImage("com_checkbox1_select"), ControlState::Selected}},
                           std::move(action));
}

std::shared_ptr<Button> UIFactory::QV_create_QVCheckButtonWithRect1(const Rect& frame,
                                                                    platform::Control::Action action) {
    return withFactoryBackgrounds(std::make_shared<Button>(frame),
                           {{factoryImage("select_none"), ControlState::Normal},
                            {factoryImage("select_default"), ControlState::Selected}},
                           std::move(action));
}

void UIFactory::onGotoBack(const std::shared_ptr<platform::ViewController>& controller) {
    if (!controller) return;
    auto view = controller->view();
    // One full screen width to the right at y 0, with the size unchanged, so the view ends just
    // outside the visible area.
    const Rect gone(platform::Screen::bounds().width(), 0, view->frame().width(), view->frame().height());
    // The delayed steps hold the controller weakly, so the pending removal does not keep a closed
    // screen alive. The animation holds the view itself, which it needs for the slide.
    std::weak_ptr<platform::ViewController> weak = controller;
    platform::View::animate(
        0.2, 0, platform::AnimationOptions{}, [view, gone] { view->setFrame(gone); },
        [weak](bool) {
            // The removal waits another half second after the slide has ended. If the controller
            // has gone by then, there is nothing left to do.
            platform::RunLoop::main().postAfter(0.5, [weak] {
                if (auto screen = weak.lock()) doQuit(*screen);
            });
        });
}

// Takes the view out of its superview and nothing more: no navigation stack is changed.
void UIFactory::doQuit(platform::ViewController& controller) { controller.view()->removeFromSuperview(); }

std::shared_ptr<Button> UIFactory::makeRadioButton(const Rect& frame, const std::string& normalImage,
                                                   const std::string& selectedImage,
                                                   platform::Control::Action action) {
    // Only the position of the frame is used; the size is fixed at 25 by 25. The same frame can be
    // given to makeRadioCaption, which lays its text out beside the button.
    return withFactoryBackgrounds(std::make_shared<Button>(Rect(frame.x(), frame.y(), 25, 25)),
                                  {{factoryImage(normalImage), ControlState::Normal},
                                   {factoryImage(selectedImage), ControlState::Selected}},
                                  std::move(action));
}

std::shared_ptr<ZPLabel> UIFactory::makeRadioCaption(const Rect& frame, const std::string& text, Color textColor) {
    // Starts 30 points in, past the 25 point button and a gap of 5, and gives up the same 30 in
    // width so the right edge stays. For a frame at x 10 and width 200 the caption is at x 40 and
    // 170 wide.
    auto caption = std::make_shared<ZPLabel>(Rect(frame.x() + 30, frame.y(), frame.width() - 30, frame.height()));
    caption->setBackgroundColor(Color::clearColor());
    caption->setText(text);
    caption->setTextColor(textColor);
    caption->setFont(Font::systemFont(16));
    return caption;
}

std::shared_ptr<Button> UIFactory::QV_create_QVTopButton(const std::optional<std::string>& title,
                                                         platform::Control::Action action) {
    return QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightSelectorTarget(
        Rect(5, 5, 70, 30), title, Font::systemFont(13), std::nullopt, "enter", std::nullopt, std::move(action));
}

// ---- lines and images -------------------------------------------------------------------------

std::shared_ptr<platform::View> UIFactory::createLineParent(Color color, platform::View& parent) {
    // The width is read once from the parent's bounds, so the parent needs its final size before
    // this call. The line lies along the top edge; a caller wanting it elsewhere moves the
    // returned view.
    auto line = std::make_shared<platform::View>(Rect(0, 0, parent.bounds().width(), kFactoryLineThickness));
    line->setBackgroundColor(color);
    parent.addSubview(line);
    return line;
}

std::shared_ptr<platform::View> UIFactory::createLine(platform::View& parent) {
    return createLineParent(Color::white(0.9), parent);
}

ImageRef UIFactory::resizableImageWithSize(Size size, const ImageRef& image) {
    if (!image) return nullptr;
    // Insets go top, left, bottom, right, so the height caps the top and bottom and the width caps
    // the sides. With 10 by 10, a 10 point rim keeps its size on every side and the middle
    // stretches.
    return image->stretchable(platform::EdgeInsets{size.height, size.width, size.height, size.width});
}

// ---- alerts ------------------------------------------------------------------------------------

std::shared_ptr<QV_AlertView> UIFactory::showAlert(const std::string& message) {
    // With no delegate nobody hears the dismissal; use showAlertTagDelegate when the answer
    // matters.
    return showAlertTagDelegate(message, 0, {});
}

std::shared_ptr<QV_AlertView> UIFactory::showAlertTagDelegate(const std::string& message, unsigned tag,
                                                              std::weak_ptr<platform::AlertViewDelegate> delegate) {
    auto alert = QV_AlertView::make("", message, std::move(delegate), localized(kOkKey), {});
    // The tag is set before the alert is shown, so a delegate shared by several alerts can tell
    // them apart from the start.
    alert->setTag(static_cast<int>(tag));
    alert->show();
    return alert;
}

std::shared_ptr<QV_ConfirmView> UIFactory::showConfirm(const std::string& message, int tag,
                                                       std::weak_ptr<platform::AlertViewDelegate> delegate) {
    auto confirm = QV_ConfirmView::make("", message, std::move(delegate), localized(kCancelKey), {localized(kOkKey)});
    confirm->setTag(tag);
    confirm->show();
    return confirm;
}

// ---- language and dates ------------------------------------------------------------------------

std::string UIFactory::localizedLanguage() {
    auto& defaults = platform::UserDefaults::standard();
    // The mere presence of this key decides, whatever its value: once it is stored, the app's own
    // language setting is used and the device's is no longer consulted.
    if (defaults.string("kDefaultIsFirstLaunch")) {
        const auto language = defaults.string("kDefaultLanguage");
        // A stored language other than "English", or a missing one, gives Chinese, while the
        // device branch below falls back to English.
        return language && *language == "English" ? kEnglishStrings : kChineseStrings;
    }
    // Simplified Chinese with or without a region ("zh-Hans-CN" from a
    // zh_CN locale); every other language, Traditional Chinese included,
    // reads the English table.
    const std::string preferred = platform::DeviceInfo::preferredLanguage();
    const std::string simplified = kChineseStrings;
    // The added hyphen makes the prefix end at a subtag boundary: "zh-Hans-CN" matches,
    // "zh-Hant-TW" does not.
    const bool chinese = preferred == simplified || preferred.starts_with(simplified + "-");
    return chinese ? kChineseStrings : kEnglishStrings;
}

std::string UIFactory::localized(const std::string& key) {
    // Gives for example "zh-Hans.lproj/Localizable.strings". The language is worked out and the
    // table requested at each call, so a changed setting takes effect with the next text, while
    // views already built keep their old one.
    const std::string path = platform::AppInfo::resourcePath(localizedLanguage() + ".lproj/" + kStringTableName);
    const auto table = platform::PropertyList::readFile(path);
    if (table && table->is_object()) {
        const auto it = table->find(key);
        if (it != table->end() && it->is_string()) return it->get<std::string>();
    }
    // A missing file, a missing key or a value that is not a string ends here, so the user sees
    // the key itself instead of an empty text.
    return key;
}

std::string UIFactory::stringFromDate(double secondsSince1970, const std::string& format) {
    // The locale decides the words in the output, such as month and weekday names. dateFromString
    // uses the same one, so a text with such names reads back only while the stored language is
    // unchanged.
    return platform::DateFormatter::formatted(secondsSince1970, format, {}, factoryDateLocale());
}

std::optional<double> UIFactory::dateFromString(const std::string& text, const std::string& format) {
    return platform::DateFormatter::parsed(text, format, {}, factoryDateLocale());
}

// ---- validators ---------------------------------------------------------------------------------

bool UIFactory::isValidIPAddress(const std::string& text) {
    in_addr address{};
    // inet_aton reads IPv4 only, so an IPv6 address is refused. It takes more than four dotted
    // decimals, though: "10.1" is accepted and means 10.0.0.1. The parsed address is dropped; only
    // success counts.
    return !text.empty() && ::inet_aton(text.c_str(), &address) != 0;
}

// Port 0 is refused. The rules of checkIntValueRange apply, so " 80 " and "+80" pass as well.
bool UIFactory::isValidPortAddress(const std::string& text) { return checkIntValueRange(text, 1, 65535); }

bool UIFactory::checkIntValueRange(const std::string& text, int32_t min, int32_t max) {
    // One integer with white space around it; a value past the 32-bit range
    // reads as the nearest end of it.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    bool negative = false;
    // One sign at most is consumed, and the increment steps past it. A second sign is then caught
    // by the digit test.
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) negative = text[begin++] == '-';
    // Covers an empty text, white space alone and a sign with no digits after it.
    if (begin == end) return false;
    // Needed because from_chars stops quietly at the first character it cannot use: "12a" would
    // otherwise be read as 12.
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(begin), text.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    uint64_t magnitude = 0;
    const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, magnitude);
    (void)stop;
    // Computed in 64 bits because the negative limit, 2147483648, does not fit in an int32_t.
    const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                   : std::numeric_limits<int32_t>::max();
    // On overflow from_chars reports an error and leaves the magnitude at 0, so the error has to
    // be tested too or a huge number would read as 0. "3000000000" is capped to 2147483647, and
    // "-3000000000" to 2147483648, negated below.
    const int64_t capped = error == std::errc() && magnitude < static_cast<uint64_t>(limit)
                               ? static_cast<int64_t>(magnitude)
                               : limit;
    const int64_t value = negative ? -capped : capped;
    // Both ends are included. Because of the capping, a number too large for 32 bits still passes
    // when max is the largest int32_t.
    return value >= min && value <= max;
}

std::optional<std::string> UIFactory::checkValidName(const std::string& text) {
    // Spaces are trimmed at the ends only, so a name with a space, hyphen or dot inside it is
    // refused with the invalid prompt.
    return validatedText(text, isLetterMarkOrDigit, "ContactInputNamePrompt", "ContactInputValidNamePrompt");
}

std::optional<std::string> UIFactory::checkValidPhoneNumber(const std::string& text) {
    // Digits alone are accepted: a leading plus, hyphens or inner spaces cause a refusal. The
    // length is not checked.
    return validatedText(text, isDecimalDigit, "ContactInputPhonePrompt", "ContactInputValidPhonePrompt");
}
