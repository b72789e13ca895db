#pragma once

#include "TGBaseViewController.h"
#include "TextInput.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextView;
}

// A full-screen editor of one text: a group announcement (with the
// strong-reminder check box the announcement list reads) or, with isLimit,
// a name of at most limitLen UTF-16 units (30 when not set). Return or the
// header's confirm button hands a non-empty text back: `value` is set and
// didSelect is called on the main run loop, while the delegate lives, with
// the screen; the screen then closes either way. An empty text gives a
// toast and the screen stays. Going back returns nothing.
//
// Create it with std::make_shared, set value, the title, isLimit /
// limitLen, delegate and didSelect, call init(), then push it. Main thread
// only.
class QV_ZPInputValue_QVVC : public TGBaseViewController {
public:
    static constexpr int kDefaultLimit = 30;
    // A limit message is not repeated within this time.
    static constexpr double kLimitToastSeconds = 1;
    static constexpr double kCardTop = 16;
    static constexpr double kCardHeight = 230;
    static constexpr double kTextInset = 8;
    static constexpr double kBoxGap = 20;
    static constexpr double kBoxHeight = 24;
    static constexpr double kHeaderButtonRadius = 14;
    static constexpr const char* kBoxOffImage = "selected_fause";
    static constexpr const char* kBoxOnImage = "selected_true";

    QV_ZPInputValue_QVVC();
    ~QV_ZPInputValue_QVVC() override;

    // The small red header button of the group editors (white title,
    // rounded corners) running `action`.
    static std::shared_ptr<platform::Button> makeHeaderButton(const std::string& title, std::function<void()> action);

    // ---- set by the opener
    std::weak_ptr<void> delegate;
    std::function<void(QV_ZPInputValue_QVVC& screen)> didSelect;
    // The initial text; the confirmed text on return.
    std::string value;
    bool isLimit = false;
    // 0 or less: kDefaultLimit (set on the first limited change).
    int limitLen = 0;

    // ---- read back by the delegate
    // The strong-reminder box, off at the start.
    bool allowForceNotice = false;
    // A limit message was shown within the last kLimitToastSeconds.
    bool isShow = false;

    void init();
    // Whether the proposed change of the text goes in (Return confirms
    // instead).
    bool shouldChangeText(platform::TextRange range, const std::string& replacement);
    // The confirm button and Return.
    void onConfirm();
    // The strong-reminder box's tap.
    void onCheck();

    std::shared_ptr<platform::View> card;
    std::shared_ptr<platform::TextView> textView;
    std::shared_ptr<platform::Label> textDefaultLabel;
    std::shared_ptr<platform::Button> confirmButton;
    std::shared_ptr<platform::Button> checkButton;
};
