#pragma once

#include "Color.h"
#include "Control.h"
#include "Font.h"
#include "Geometry.h"
#include "Image.h"
#include "TextField.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPLabel.h"
#include "ZPSelector.h"

namespace platform {
class ViewController;
}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class AlertViewDelegate;
class Button;
class Label;
class View;
} // namespace platform

class QV_AlertView;
class QV_ConfirmView;

// The app's house style and its standard controls.
//
// The shared object (sharedUIFactory()) holds the style values screens lay
// themselves out with; nothing in the app changes them after start. The
// class operations make the standard labels, buttons and text fields, show
// the standard alert and confirmation boxes, look up the texts of those
// boxes and of the validators' prompts in the bundle's string tables
// (localized(), apart from the constants database's localized(key)), and
// validate names, phone numbers, addresses and ports.
//
// Controls: an argument that is empty (nullopt, an empty action) is not
// applied; images are the app's images by name (QV_SkinManage::imageNamed),
// a missing one gives no image and the control is made all the same;
// "stretchable" is resizableImageWithSize() with the cap size given. An
// action runs on touch-up-inside unless said otherwise.
//
// Main thread only.
class UIFactory {
public:
    static UIFactory& sharedUIFactory();
    // Every value back to its start.
    static void resetForTesting();

    // ---- cards and pages -----------------------------------------------------------------
    // Card and input borders of the form screens.
    platform::Color cardBorderColor = platform::Color::rgba(219 / 255.0, 224 / 255.0, 231 / 255.0);
    platform::Color cardBackgroundColor = platform::Color::whiteColor();
    double cardCornerRadius = 10;
    // Points.
    double cardBorderWithd = 0.5;
    platform::Color promptBackgroundColor = platform::Color::blackColor().withAlpha(0.7);
    platform::Color promptTextColor = platform::Color::whiteColor();
    // The page background of most screens, also the colour of the lines
    // between rows.
    platform::Color globalBgColor = platform::Color::rgba(245 / 255.0, 247 / 255.0, 250 / 255.0);
    // The side margin of cards and lists, in points.
    double globelEdgeInset = 10;

    // ---- header bars -------------------------------------------------------------------------
    platform::Color navigatorTitleColor = platform::Color::rgba(51 / 255.0, 51 / 255.0, 51 / 255.0);
    // "PingFangSC-Medium" 18, made on first read unless one was set first.
    const platform::Font& navigatorTitleFont();
    void setNavigatorTitleFont(platform::Font font) { navigatorTitleFont_ = std::move(font); }
    // The current skin's theme colour, white for skin 0; read from the skin
    // object on every call.
    platform::Color navigatorBgColor() const;

    // ---- badges, search boxes, avatars ---------------------------------------------------
    platform::Color inputBorderColor = platform::Color::rgba(235 / 255.0, 236 / 255.0, 239 / 255.0);
    platform::Color inputBackgroundColor = platform::Color::rgba(250 / 255.0, 251 / 255.0, 252 / 255.0);
    // The search box's placeholder and text.
    platform::Color inputDefaultTextColor = platform::Color::rgba(209 / 255.0, 214 / 255.0, 224 / 255.0);
    // The system font at 13, made on first read unless one was set first.
    const platform::Font& inputDefaultTextFont();
    void setInputDefaultTextFont(platform::Font font) { inputDefaultTextFont_ = std::move(font); }
    // The cancel button beside a search box.
    platform::Color cancelBtnBorderColor = platform::Color::rgba(238 / 255.0, 240 / 255.0, 245 / 255.0);
    platform::Color cancelBtnBackgroundColor = platform::Color::whiteColor();
    platform::Color cancelBtnTextColor = ZPHouseStyle::kCaptionGrey;
    // The system font at 12, made on first read unless one was set first.
    const platform::Font& cancelBtnFont();
    void setCancelBtnFont(platform::Font font) { cancelBtnFont_ = std::move(font); }
    // The corner radius of every avatar view.
    double headViewCornerRadius = 5;

    // ---- views ----------------------------------------------------------------------------
    // The card look: corner radius, clipping, border and card background.
    void setViewCardStyle(platform::View& view) const;
    // Cuts the field's text to its first `maxLength` UTF-16 units when it
    // is longer.
    void setTextFieldInputLengthLimit(platform::TextField& textField, unsigned maxLength) const;
    // Removes every subview, last first.
    void removeAllChild(platform::View& view) const;

    // ---- labels -------------------------------------------------------------------------------
    static std::shared_ptr<platform::Label> QV_create_QVLabelWithText(const platform::Rect& frame,
                                                                      const std::string& text);
    static std::shared_ptr<platform::Label> QV_create_QVLabelWithTextBackgroundColor(
        const platform::Rect& frame, const std::string& text, std::optional<platform::Color> backgroundColor);
    static std::shared_ptr<platform::Label> QV_create_QVClearBackgroundLabelWith(const platform::Rect& frame,
                                                                                 const std::string& text);
    // Without a font the label keeps the platform's.
    static std::shared_ptr<platform::Label> QV_create_QVLabelWithTextFontTextColorBackgroundColor(
        const platform::Rect& frame, const std::string& text, std::optional<platform::Font> font,
        std::optional<platform::Color> textColor, std::optional<platform::Color> backgroundColor);

    // ---- text fields ---------------------------------------------------------------------------
    // The frame alone without a delegate; with one also the return key,
    // secure entry, placeholder, font, text colour 51/51/51, the content
    // centred vertically, the return key only with text and the clear
    // button while editing.
    static std::shared_ptr<platform::TextField> QV_create_QVTextFieldWith(
        const platform::Rect& frame, std::optional<platform::TextFieldDelegate> delegate,
        platform::ReturnKeyType returnKeyType, bool secureTextEntry, const std::string& placeholder,
        std::optional<platform::Font> font);
    // The field above with the return key Next, then a rounded-rect border,
    // the clear button while editing, the keyboard and the text colour.
    static std::shared_ptr<platform::TextField> QV_create_QVTextFieldWithRect(
        const platform::Rect& frame, platform::KeyboardType keyboardType, bool secure,
        const std::string& placeholder, std::optional<platform::Font> font, std::optional<platform::Color> color,
        std::optional<platform::TextFieldDelegate> delegate);
    // The lists' search field: the placeholder in the input placeholder
    // colour, the input font, text 51/51/51 on the input background, a
    // 0.5-point input border rounded by 15, the magnifier "icon_search"
    // centred in a 30-point left view always shown, the clear button while
    // editing, no border style, the return key Google.
    static std::shared_ptr<platform::TextField> QV_create_QVSearchField(const platform::Rect& frame,
                                                                      const std::string& placeholder);

    // ---- buttons (no frame unless one is passed) ------------------------------------------
    // Widens a framed button leftwards, keeping its right edge, until its
    // title in its font fits with `padding` on each side; a button wide
    // enough already keeps its frame. For the header's small pill buttons,
    // sized for two Chinese characters.
    static void widenToTitle(platform::Button& button, double padding = 8);
    // The standard action button: white system 15 title on the skin-tinted
    // "navBarBackground", stretchable 10 x 10.
    static std::shared_ptr<platform::Button> QV_create_QVCommonButton(const std::optional<std::string>& title,
                                                                      platform::Control::Action action);
    // A white system 15 title, no background.
    static std::shared_ptr<platform::Button> QV_create_QVLogOutButton(const std::optional<std::string>& title,
                                                                      platform::Control::Action action);
    // Normal and highlighted background images, stretchable 10 x 10.
    static std::shared_ptr<platform::Button> QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlight(
        const std::optional<std::string>& title, std::optional<platform::Font> titleFont,
        std::optional<platform::Color> titleColor, const std::optional<std::string>& normal,
        const std::optional<std::string>& highlight);
    // The same; the selected background only together with a highlighted
    // one (without a highlight image neither is set).
    static std::shared_ptr<platform::Button> QV_create_QVButtonWithTitleTitleFontTitleColorNormalHighlightSelected(
        const std::optional<std::string>& title, std::optional<platform::Font> titleFont,
        std::optional<platform::Color> titleColor, const std::optional<std::string>& normal,
        const std::optional<std::string>& highlight, const std::optional<std::string>& selected);
    // Foreground images, clear background; taps closer than 1 s to the
    // previous one are dropped.
    static std::shared_ptr<platform::Button> QV_create_QVButtonWithImageHighlightTargetSelector(
        const std::optional<std::string>& image, const std::optional<std::string>& highlight,
        platform::Control::Action action);
    // Normal and selected background images, clear background.
    static std::shared_ptr<platform::Button> QV_create_QVButtonWithImageSelectedTargetSelector(
        const std::optional<std::string>& image, const std::optional<std::string>& selected,
        platform::Control::Action action);
    // Framed, clear background; background images as they are.
    static std::shared_ptr<platform::Button>
    QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalSelectedSelectorTarget(
        const platform::Rect& frame, const std::optional<std::string>& title, std::optional<platform::Font> titleFont,
        std::optional<platform::Color> titleColor, const std::optional<std::string>& normal,
        const std::optional<std::string>& selected, platform::Control::Action action);
    static std::shared_ptr<platform::Button>
    QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightSelectorTarget(
        const platform::Rect& frame, const std::optional<std::string>& title, std::optional<platform::Font> titleFont,
        std::optional<platform::Color> titleColor, const std::optional<std::string>& normal,
        const std::optional<std::string>& highlight, platform::Control::Action action);
    // Both images stretchable with the cap size `fixed`.
    static std::shared_ptr<platform::Button>
    QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightFixedSelectorTarget(
        const platform::Rect& frame, const std::optional<std::string>& title, std::optional<platform::Font> titleFont,
        std::optional<platform::Color> titleColor, const std::optional<std::string>& normal,
        const std::optional<std::string>& highlight, platform::Size fixed, platform::Control::Action action);
    // Three background images; the action runs on touch-down.
    static std::shared_ptr<platform::Button>
    QV_create_QVButtonWithRectTitleTitleFontTitleColorNormalHighlightSelectedSelectorTarget(
        const platform::Rect& frame, const std::optional<std::string>& title, std::optional<platform::Font> titleFont,
        std::optional<platform::Color> titleColor, const std::optional<std::string>& normal,
        const std::optional<std::string>& highlight, const std::optional<std::string>& selected,
        platform::Control::Action action);
    // Check boxes: "com_checkbox1_normal" / "com_checkbox1_select", and
    // "select_none" / "select_default" (normal / selected backgrounds).
    static std::shared_ptr<platform::Button> QV_create_QVCheckButtonWithRect(const platform::Rect& frame,
                                                                             platform::Control::Action action);
    static std::shared_ptr<platform::Button> QV_create_QVCheckButtonWithRect1(const platform::Rect& frame,
                                                                              platform::Control::Action action);
    // Radio buttons with a caption: a 25 x 25 button at the frame's origin
    // with the two backgrounds, and beside it (x + 30, width - 30, full
    // height) a touchable caption in system 16 points; both are added to
    // `thisView`, and a tap on either sends `method` to `target` (held
    // weakly). Returns the button. The short form uses "com_radiobox_normal"
    // and "com_radiobox_select".
    template <class Target, class Owner>
    static std::shared_ptr<platform::Button>
    QV_create_QVRadioButtonWithRectNormalImageSelectedImageLabelTextTextColorSelectorTargetThisView(
        const platform::Rect& frame, const std::string& normalImage, const std::string& selectedImage,
        const std::string& labelText, platform::Color textColor, void (Owner::*method)(),
        const std::shared_ptr<Target>& target, platform::View& thisView) {
        std::weak_ptr<Owner> weak = std::shared_ptr<Owner>(target);
        auto button = makeRadioButton(frame, normalImage, selectedImage, [weak, method](platform::Control&) {
            if (auto receiver = weak.lock()) ((*receiver).*method)();
        });
        thisView.addSubview(button);
        auto caption = makeRadioCaption(frame, labelText, textColor);
        caption->setDidTouch(ZPSelector<ZPLabel>(target, method));
        thisView.addSubview(caption);
        return button;
    }
    template <class Target, class Owner>
    static std::shared_ptr<platform::Button> QV_create_QVRadioButtonWithRectLabelTextTextColorSelectorTargetThisView(
        const platform::Rect& frame, const std::string& labelText, platform::Color textColor,
        void (Owner::*method)(), const std::shared_ptr<Target>& target, platform::View& thisView) {
        return QV_create_QVRadioButtonWithRectNormalImageSelectedImageLabelTextTextColorSelectorTargetThisView(
            frame, "com_radiobox_normal", "com_radiobox_select", labelText, textColor, method, target, thisView);
    }
    // A screen leaving to the right: its view slides to x = screen width
    // in 0.2 s (ease in and out), and 0.5 s after that doQuit() takes it off
    // its superview. The controller is held weakly meanwhile.
    static void onGotoBack(const std::shared_ptr<platform::ViewController>& controller);
    static void doQuit(platform::ViewController& controller);
    // The two halves of a radio button (above).
    static std::shared_ptr<platform::Button> makeRadioButton(const platform::Rect& frame,
                                                             const std::string& normalImage,
                                                             const std::string& selectedImage,
                                                             platform::Control::Action action);
    static std::shared_ptr<ZPLabel> makeRadioCaption(const platform::Rect& frame, const std::string& text,
                                                     platform::Color textColor);
    // The header button: (5, 5, 70, 30), system 13 title on "enter".
    static std::shared_ptr<platform::Button> QV_create_QVTopButton(const std::optional<std::string>& title,
                                                                   platform::Control::Action action);

    // ---- lines and images ----------------------------------------------------------------------
    // A line at (0, 0) as wide as the parent and 0.5 high, added to it.
    static std::shared_ptr<platform::View> createLineParent(platform::Color color, platform::View& parent);
    // The same in a 0.9 grey.
    static std::shared_ptr<platform::View> createLine(platform::View& parent);
    // The image stretchable with caps of size.width on the left and right
    // and size.height at the top and bottom; null for null.
    static platform::ImageRef resizableImageWithSize(platform::Size size, const platform::ImageRef& image);

    // ---- alerts (button texts from localized()) ------------------------------------------
    // An untitled QV_AlertView with the message and one "Ok" button.
    static std::shared_ptr<QV_AlertView> showAlert(const std::string& message);
    // The same with the delegate and the tag.
    static std::shared_ptr<QV_AlertView> showAlertTagDelegate(const std::string& message, unsigned tag,
                                                              std::weak_ptr<platform::AlertViewDelegate> delegate);
    // An untitled QV_ConfirmView: "Cancel" (index 0) and "Ok" (index 1).
    static std::shared_ptr<QV_ConfirmView> showConfirm(const std::string& message, int tag,
                                                       std::weak_ptr<platform::AlertViewDelegate> delegate);

    // ---- language and dates ---------------------------------------------------------------
    // The key's text in the bundle's string table of the chosen language:
    // <resources>/<language>.lproj/Localizable.strings (a property list),
    // the key itself when the table lacks it. The language: once the
    // defaults hold "kDefaultIsFirstLaunch", "en" when "kDefaultLanguage"
    // is "English", else "zh-Hans"; before that "zh-Hans" when the device's
    // most preferred language is Simplified Chinese ("zh-Hans", with or
    // without a region), else "en" (Traditional Chinese included).
    static std::string localized(const std::string& key);
    // The language folder localized() reads ("en" or "zh-Hans").
    static std::string localizedLanguage();
    // A date (seconds since 1970) as text and back, by an ICU pattern in
    // the device's zone, with the locale "en" when the defaults'
    // "kDefaultLanguage" is "English", else "zh". Parsing gives nullopt for
    // a text that does not match the pattern.
    static std::string stringFromDate(double secondsSince1970, const std::string& format);
    static std::optional<double> dateFromString(const std::string& text, const std::string& format);

    // ---- validators ----------------------------------------------------------------------------
    // Not empty and accepted by inet_aton.
    static bool isValidIPAddress(const std::string& text);
    // checkIntValueRange() with 1 and 65535.
    static bool isValidPortAddress(const std::string& text);
    // One integer (spaces around it allowed, nothing else) within [min, max].
    static bool checkIntValueRange(const std::string& text, int32_t min, int32_t max);
    // The name trimmed of spaces and tabs when what is left is letters,
    // marks and digits of any script; otherwise an alert with the prompt
    // "ContactInputNamePrompt" (empty input) or
    // "ContactInputValidNamePrompt", and nullopt.
    static std::optional<std::string> checkValidName(const std::string& text);
    // The same with decimal digits only ("ContactInputPhonePrompt",
    // "ContactInputValidPhonePrompt").
    static std::optional<std::string> checkValidPhoneNumber(const std::string& text);

    // ---- unread badges ---------------------------------------------------------
    // Width and height of an unread badge, in points.
    double badgeWidthHeight = 17;
    platform::Color badgeBgColor = platform::Color::fromRgb(0xFF5651); // 255, 86, 81

    UIFactory(const UIFactory&) = delete;
    UIFactory& operator=(const UIFactory&) = delete;

private:
    UIFactory() = default;
    UIFactory(UIFactory&&) = default;
    UIFactory& operator=(UIFactory&&) = default;

    std::optional<platform::Font> navigatorTitleFont_;
    std::optional<platform::Font> inputDefaultTextFont_;
    std::optional<platform::Font> cancelBtnFont_;
};
