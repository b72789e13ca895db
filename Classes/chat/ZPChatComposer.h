#pragma once

#include "ZPChatPart.h"

#include <functional>
#include <memory>

namespace platform {
class Button;
class Image;
class Label;
class TapGestureRecognizer;
class TextView;
class View;
} // namespace platform
class QV_ZPSelectImageView;

// The footer: the input bar (voice switch, text input, emoji and more keys,
// hold-to-talk), the more panel in the keyboard's place, the editing state
// and the footer's place over the keyboard, the reply quote in the input
// and the microphone question before a recording.
//
// The footer follows the input: the input grows with its text up to
// kMaxInputHeight and scrolls beyond; the footer is the input's height plus
// kInputMargins and sits lifted by deltaHeight (a keyboard or a panel).
// With a tall status bar a footer at the very bottom keeps clear of the
// home-indicator area (kHomeIndicatorLift). Main thread only.
class ZPChatComposer : public ZPChatPart {
public:
    static constexpr double kInputBarHeight = 58;
    static constexpr double kKeySide = 32;
    static constexpr double kMaxInputHeight = 66;
    static constexpr double kInputMargins = 16;
    static constexpr double kHomeIndicatorLift = 35;
    static constexpr double kRecentPhotoShown = 5;
    // From the footer's build to the multi-select bar's.
    static constexpr double kSelectMoreBarDelay = 1;

    using ZPChatPart::ZPChatPart;

    // Builds the input bar into the footer (again when the rights changed).
    void createFooterSubViews();
    // The more panel, configured for this chat (with the screen's actions).
    void buildMorePanel();
    // The more key.
    void shareMore();
    // From a panel back to the system keyboard.
    void textViewBtnAction();
    // The "new line" menu item.
    void selfMenu();
    // Ends editing; with `scroll` the table goes to its last row.
    bool hideKeyboard(bool scroll);
    void doBeginEdit();
    void doEndEdit();
    // Lays the input, the footer and the table out for the input's text.
    void setTableFooterFrame(platform::TextView& textView);
    // With a tall status bar, a footer at the bottom moves above the home
    // indicator (after every change of the footer's frame).
    void keepFooterAboveHomeIndicator();
    void textViewDidChange(platform::TextView& textView);
    // The voice/keyboard switch.
    void recordSwitch();
    // Whether a recording may start: `answer` runs at once when the
    // microphone permission is known, else once the person has answered.
    void canRecord(std::function<void(bool)> answer);
    // Shows the reply quote (hisReplyMsg) in the input.
    void getTextViewWatermark();
    // Leaves reply mode.
    void onBackForRecordBtnLeft();
    // The saved draft comes back into the input.
    void restoreDraft();
    // What goes into the saved draft when the chat closes.
    void saveDraft();
    // Whether the input shows the reply quote (its grey text colour).
    bool isShowingQuote() const { return showingQuote_; }
    // Typing over the quote: the input empties and takes black text; the
    // reply itself stays pending.
    void clearQuote();

    std::shared_ptr<platform::View> inputBar;
    std::shared_ptr<platform::Button> shareMoreBtn;
    std::shared_ptr<platform::Button> recordBtnLeft;
    std::shared_ptr<platform::Button> btnFace;
    std::shared_ptr<platform::TextView> messageText;
    std::shared_ptr<platform::Button> textViewBtn;
    std::shared_ptr<platform::Label> talkTimeLabel;
    // While the input is locked (a mute), a tap on it says why: the
    // label's text as a toast.
    std::shared_ptr<platform::TapGestureRecognizer> lockedTap;
    std::shared_ptr<platform::Button> recordBtn;
    std::shared_ptr<QV_ZPSelectImageView> selectImageView;
    // The recent photo on offer.
    std::shared_ptr<const platform::Image> screenImage;

private:
    // A group's mute-all (for a plain member) or my invisible role locks
    // the input at its building; the label on it says why.
    void applySpeakingRights();
    // The table and the footer as they rest when nothing is edited.
    void layOutResting();
    void offerRecentPhoto();
    bool showingQuote_ = false;
    // doEndEdit is running (resigning the input asks it again).
    bool endingEdit_ = false;
};
