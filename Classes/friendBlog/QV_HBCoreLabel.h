#pragma once

#include "Label.h"
#include "MatchParserDelegate.h"
#include "QV_ZPActionSheet_QVVC.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class GestureRecognizer;
} // namespace platform

class MatchParser;
class MatchParserDelegate;
class QV_HBCoreLabel;

// Told about a pressed link of a post's text. Every operation is optional.
class QV_HBCoreLabelDelegate {
public:
    virtual ~QV_HBCoreLabelDelegate() = default;
    // A web address.
    virtual void coreLabelLinkClick(QV_HBCoreLabel& label, const std::string& link) {
        (void)label;
        (void)link;
    }
    // A phone number, or a mobile number released on it.
    virtual void coreLabelPhoneClick(QV_HBCoreLabel& label, const std::string& link) {
        (void)label;
        (void)link;
    }
    // A mobile number in a touch that was cancelled; kept for hosts that
    // want it, never called for a cancelled touch (it fires no link).
    virtual void coreLabelMobieClick(QV_HBCoreLabel& label, const std::string& link) {
        (void)label;
        (void)link;
    }
};

// The label that draws a text the rich-text matcher has laid out (faces and
// coloured links): a pressed link is drawn outlined while pressed and told
// to the delegate on release; a cancelled touch (the table starting to
// scroll) fires nothing. A long press offers to copy the text as it was
// given to the matcher. Plain text set with setText draws as a label's.
// Main thread only.
class QV_HBCoreLabel : public platform::Label, public QV_ZPActionSheet_QVVCDelegate {
public:
    static constexpr double kCopyPressSeconds = 0.8;

    explicit QV_HBCoreLabel(const platform::Rect& frame = {});
    ~QV_HBCoreLabel() override;
    std::string className() const override { return "QV_HBCoreLabel"; }

    // Plain text: the label draws it, not the matcher.
    void setText(std::string text);
    const std::shared_ptr<MatchParser>& qv_match() const { return qv_match_; }
    // A different matcher: drawn instead of the plain text.
    void setQv_match(std::shared_ptr<MatchParser> match);
    // Draw only the matcher's limited number of lines.
    bool qv_linesLimit = false;
    std::weak_ptr<QV_HBCoreLabelDelegate> qv_delegate;
    // The copy sheet while it is shown.
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionVC;

    // The long-press copy, installed once.
    void QV_registerCopyAction();
    // The long press on this label: a light grey background, and the copy
    // sheet when the press begins.
    void longPressAction(platform::GestureRecognizer& recognizer);
    // The copy sheet's row (0: copy).
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;

    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;
    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

    // Whether the label draws the matcher (true) or its plain text.
    bool isAttributed() const { return attributed_; }
    // A link is pressed.
    bool isTouchingLink() const { return touch_; }

private:
    // Limited drawing applies (the line limit cuts the text).
    bool drawsLimited() const;
    // Gives every link the label's font and the link colour; the pressed
    // one (by location) is also underlined.
    MatchParserLinkCallBack linkStyle(std::optional<size_t> pressedLocation) const;
    // Off: the label's and its superview's enabled recognisers, kept; on:
    // those kept.
    void setRecognizersEnabled(bool enabled);
    // The pressed styling and the recognisers back (no link told).
    void endPress();

    std::shared_ptr<MatchParser> qv_match_;
    bool attributed_ = false;
    bool touch_ = false;
    bool copyEnableAlready_ = false;
    std::weak_ptr<MatchParserDelegate> pressedRecord_;
    std::string pressedLink_;
    std::string pressedType_;
    std::vector<platform::Rect> pressedRects_;
    std::vector<std::weak_ptr<platform::GestureRecognizer>> disabledRecognizers_;
};
