#pragma once

#include "Color.h"
#include "Font.h"
#include "ViewController.h"
#include "ZPSelector.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class TextField;
class View;
} // namespace platform
class ZPLabel;

// A small modal dialog asking for one line of text: a white box 220 points
// wide just above the middle of a dimmed full-screen layer, with a title,
// the field and two tappable words, Cancel and the confirming word.
//
// The owner makes the dialog, sets didTouch (its method and itself) and any
// of the texts, the font and the colour, then calls init(), which builds
// the dialog from them (what is still unset takes its default then), and
// adds view() to the key window. The dialog keeps itself alive until it
// closes; the field takes the keyboard as soon as it is in the window.
// Confirming sends didTouch from the main run loop; the owner reads
// inputText. Main thread only.
class QV_ZPInput_QVVC : public platform::ViewController {
public:
    static constexpr double kBoxWidth = 220;
    static constexpr double kBoxHeight = 110;
    // The box's top edge, above the layer's vertical centre.
    static constexpr double kBoxRaise = 80;
    static constexpr double kTextWidth = 200;
    static constexpr double kWordHeight = 34;
    // A measured title this high or higher has more than one line and is
    // left-aligned.
    static constexpr double kOneLineHeight = 25;
    static constexpr const char* kTitleKey = "ZP_Reply";
    static constexpr const char* kHintKey = "Quvo_ZPInput_QuvoVC_InputReply";
    static constexpr const char* kButtonKey = "ZP_Send";
    static constexpr const char* kCancelKey = "ZP_Cencal";
    static constexpr const char* kEmptyKey = "ZPAlert_InputSomething";

    QV_ZPInput_QVVC();
    ~QV_ZPInput_QVVC() override;

    // ---- set before init(); unset ones default to the texts of the keys
    // above, a bold 15-point system font and black
    std::optional<std::string> inputTitle;
    std::optional<std::string> inputHint;
    std::optional<std::string> inputBtn;
    // The field's first text; after a confirmed entry, what was entered.
    std::string inputText;
    std::optional<platform::Font> titleFont;
    std::optional<platform::Color> titleColor;
    // The owner's method, sent with the dialog when the user confirms.
    ZPSelector<QV_ZPInput_QVVC> didTouch;

    // Builds the dialog.
    void init();

    // ---- built by init()
    std::shared_ptr<platform::TextField> value;
    std::shared_ptr<platform::View> box;
    std::shared_ptr<ZPLabel> titleLabel;
    std::shared_ptr<ZPLabel> cancelWord;
    std::shared_ptr<ZPLabel> confirmWord;
    // Keeps the dialog alive while it is shown; released when it closes.
    std::shared_ptr<QV_ZPInput_QVVC> pSelf;

    // The confirming word and the return key: with an empty field a toast
    // asks for text and the dialog stays; otherwise inputText takes the
    // field's text, didTouch is sent and the dialog closes.
    void onEnter();
    // Hides the keyboard, takes the view away and lets the dialog go.
    void onCancel();

    void loadView() override;
};
