/*
 * Draws text that a MatchParser has already laid out, puts the face pictures over it, and turns
 * touches on its links into delegate calls. The attributed_ flag chooses between this drawing and
 * the plain label's: setQv_match turns it on, setText turns it off. A press starts in touchesBegan
 * and finishes in touchesEnded or touchesCancelled, both of which go through endPress to undo the
 * link styling and give the recognisers back. Styling means having the record parse its text
 * again, so references into the matcher's links do not survive it. A long press separately puts up
 * a copy sheet.
 */
#include "QV_HBCoreLabel.h"

#include "AppDelegateState.h"
#include "AppInfo.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "Image.h"
#include "Log.h"
#include "LongPressGestureRecognizer.h"
#include "MatchParser.h"
#include "Pasteboard.h"
#include "QV_ZPConstant.h"
#include "Window.h"

#include <map>

namespace {

// The face pictures lie in the resources folder itself, one "<key>.png"
// per face, drawn for 16 points at scale 3. Decoded once per name; a
// missing one stays missing. Main thread only.
platform::ImageRef hbCoreLabelFaceImage(const std::string& name) {
    static std::map<std::string, platform::ImageRef> faces;
    const std::string folder = platform::AppInfo::resourcesFolder();
    // The key is the full path, so a change of resources folder gets its own entries. A null image
    // is cached too, which spares draw() from trying the disk again on each pass.
    const std::string key = folder + "/" + name;
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    platform::ImageRef image;
    if (auto path = platform::FileSystem::resolveInside(folder, name)) image = platform::Image::fromFile(*path, 3);
    faces.emplace(key, image);
    return image;
}

// Edges do not count: with a rectangle from x 10 to 20, a touch at exactly 10 or 20 misses, so a
// point on the border shared by two links hits neither.
bool hbCoreLabelStrictlyInside(const platform::Rect& r, platform::Point p) {
    return p.x > r.x() && p.y > r.y() && p.x < r.maxX() && p.y < r.maxY();
}

} // namespace

QV_HBCoreLabel::QV_HBCoreLabel(const platform::Rect& frame) : platform::Label(frame) {}
QV_HBCoreLabel::~QV_HBCoreLabel() {
    // A label let go while pressed gives its superview's recognisers back.
    for (const auto& weak : disabledRecognizers_)
        if (auto recognizer = weak.lock()) recognizer->setEnabled(true);
}

void QV_HBCoreLabel::setText(std::string text) {
    // The press ends while attributed_ and the matcher are still those it began with.
    if (touch_) endPress();
    attributed_ = false;
    platform::Label::setText(std::move(text));
    setNeedsDisplay();
}

void QV_HBCoreLabel::setQv_match(std::shared_ptr<MatchParser> match) {
    // Being handed the matcher it already has leaves a press in progress alone.
    if (match == qv_match_) return;
    // A reused row gets its new text while a link is pressed: the press
    // ends without a word.
    if (touch_) endPress();
    // Set even for a null matcher; draw() then paints just the view's own background, not the old
    // plain text.
    attributed_ = true;
    qv_match_ = std::move(match);
    setNeedsDisplay();
}

// ---- drawing

bool QV_HBCoreLabel::drawsLimited() const {
    // A limit of 0 means no limit, and a text that fits is not cut: with a limit of 6, 6 lines
    // draw in full and 7 are limited.
    if (!qv_linesLimit || !qv_match_) return false;
    const int32_t limit = qv_match_->numberOfLimitLines();
    return limit != 0 && limit < qv_match_->numberOfTotalLines();
}

void QV_HBCoreLabel::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    if (!attributed_) {
        platform::Label::draw(canvas, bounds);
        return;
    }
    platform::View::draw(canvas, bounds);
    if (!qv_match_ || !qv_match_->ctFrame()) return;
    const MatchParser& match = *qv_match_;
    const platform::TextLayout& frame = *match.ctFrame();
    const bool limited = drawsLimited();
    const int32_t limit = match.numberOfLimitLines();
    const platform::Point origin{bounds.x(), bounds.y()};

    canvas.save();
    // The first lines only: the limited height ends 3 points below the
    // last line kept.
    if (limited) {
        // A heightOflimit() of 63 gives a clip 60 points high; the max with 0 keeps a height under
        // 3 from turning negative. The width is the larger of label and layout, so long lines are
        // not cut at the side.
        canvas.clipToRect(platform::Rect(bounds.x(), bounds.y(), std::max<double>(bounds.width(), match.width),
                                         std::max(0.0, double(match.heightOflimit()) - 3)));
    }
    frame.draw(canvas, origin);
    // The pressed link is outlined as well.
    if (touch_ && !pressedRects_.empty()) {
        // The link rectangles become the clip, so the outline pass over the whole layout marks
        // just the pressed link, on every line it wraps to.
        canvas.beginPath();
        for (const platform::Rect& r : pressedRects_) canvas.addRect(r.offset(origin.x, origin.y));
        canvas.clipToPath();
        frame.drawOutline(canvas, origin, match.keyWorkColor, 1);
    }
    canvas.restore();

    for (const MatchParserImage& face : match.images) {
        if (!face.rect) continue;
        if (limited && face.line >= limit) continue;
        const platform::ImageRef image = hbCoreLabelFaceImage(face.image);
        if (!image) continue;
        canvas.drawImage(*image, face.rect->offset(origin.x, origin.y));
    }
}

// ---- pressing a link

MatchParserLinkCallBack QV_HBCoreLabel::linkStyle(std::optional<size_t> pressedLocation) const {
    const platform::Font labelFont = font();
    const platform::Color linkColor = qv_match_ ? qv_match_->keyWorkColor : platform::Color::grayColor();
    // Font, colour and location are captured by value, so the callback does not depend on the
    // label or on a link entry. An empty location underlines nothing, which is how endPress gets
    // the normal look back.
    return [labelFont, linkColor, pressedLocation](platform::AttributedString& text, platform::TextRange range) {
        platform::TextAttributes a;
        a.font = labelFont;
        a.foregroundColor = linkColor;
        if (pressedLocation && *pressedLocation == range.location) {
            a.underline = platform::UnderlineStyle::Single;
            a.underlineColor = linkColor;
        }
        text.addAttributes(a, range);
    };
}

void QV_HBCoreLabel::setRecognizersEnabled(bool enabled) {
    if (!enabled) {
        disabledRecognizers_.clear();
        std::vector<platform::View*> owners{this};
        if (auto super = superview()) owners.push_back(super.get());
        for (platform::View* owner : owners) {
            for (const auto& recognizer : owner->gestureRecognizers()) {
                // Recognisers that were already off are not recorded, so the end of the press does
                // not switch on something another owner had disabled.
                if (!recognizer->isEnabled()) continue;
                recognizer->setEnabled(false);
                disabledRecognizers_.push_back(recognizer);
            }
        }
        return;
    }
    // Only the ones this press disabled come back.
    for (const auto& weak : disabledRecognizers_)
        if (auto recognizer = weak.lock()) recognizer->setEnabled(true);
    disabledRecognizers_.clear();
}

void QV_HBCoreLabel::touchesBegan(const std::vector<platform::Touch>& touches) {
    if (!attributed_ || !qv_match_ || touches.empty()) {
        platform::Label::touchesBegan(touches);
        return;
    }
    const platform::Point at = touches.front().locationIn(*this);
    // Link rectangles are relative to the layout's origin, which draw() places at the bounds'
    // origin, so that origin is subtracted before the test.
    const platform::Point p{at.x - bounds().x(), at.y - bounds().y()};
    const MatchParserLink* hit = nullptr;
    for (const MatchParserLink& link : qv_match_->links()) {
        for (const platform::Rect& r : link.rects) {
            if (hbCoreLabelStrictlyInside(r, p)) {
                hit = &link;
                break;
            }
        }
        if (hit) break;
    }
    if (!hit) {
        platform::Label::touchesBegan(touches);
        return;
    }
    // Everything needed later is copied out of the link now, before the record parses again.
    pressedLink_ = hit->string;
    pressedType_ = hit->lineType;
    const size_t location = hit->range.location;
    // Kept weakly, so a press does not hold the record alive, and endPress restyles the same
    // record that was styled here.
    pressedRecord_ = qv_match_->data;
    // The record parses its text into the matcher again: `hit` is gone
    // after this.
    if (auto record = pressedRecord_.lock()) record->updateMatch(linkStyle(location));
    pressedRects_.clear();
    // The new parse may have replaced the link list, so the pressed link is found again by its
    // start position, the one thing carried over.
    for (const MatchParserLink& link : qv_match_->links())
        if (link.range.location == location) pressedRects_ = link.rects;
    setRecognizersEnabled(false);
    touch_ = true;
    setNeedsDisplay();
}

// Shared end of a press for release, cancel and a change of text. It leaves pressedLink_ and
// pressedType_ alone, because touchesEnded still needs them afterwards.
void QV_HBCoreLabel::endPress() {
    touch_ = false;
    if (auto record = pressedRecord_.lock()) record->updateMatch(linkStyle(std::nullopt));
    pressedRecord_.reset();
    pressedRects_.clear();
    setRecognizersEnabled(true);
    setNeedsDisplay();
}

void QV_HBCoreLabel::touchesEnded(const std::vector<platform::Touch>& touches) {
    if (!touch_) {
        platform::Label::touchesEnded(touches);
        return;
    }
    // Styling and recognisers are restored before the delegate hears of the link, so whatever the
    // delegate does meets a label at rest.
    endPress();
    // The strings move into locals, so the call below does not rely on members the delegate's work
    // might change.
    const std::string link = std::move(pressedLink_);
    const std::string type = std::move(pressedType_);
    pressedLink_.clear();
    pressedType_.clear();
    auto delegate = qv_delegate.lock();
    if (!delegate) return;
    if (type == MatchParserLinkTypeUrl) {
        delegate->coreLabelLinkClick(*this, link);
    } else if (type == MatchParserLinkTypePhone || type == MatchParserLinkTypeMobie) {
        delegate->coreLabelPhoneClick(*this, link);
    }
}

void QV_HBCoreLabel::touchesCancelled(const std::vector<platform::Touch>& touches) {
    if (!touch_) {
        platform::Label::touchesCancelled(touches);
        return;
    }
    // The table started to scroll, or the system took the touch: the
    // styling and the recognisers come back, and no link fires.
    endPress();
    pressedLink_.clear();
    pressedType_.clear();
}

// ---- copying

void QV_HBCoreLabel::QV_registerCopyAction() {
    // Done ahead of the early return, so a repeated call still turns interaction back on.
    setUserInteractionEnabled(true);
    if (copyEnableAlready_) return;
    copyEnableAlready_ = true;
    // The label must already be owned by a shared_ptr; otherwise this weak pointer is empty and
    // the long press does nothing.
    std::weak_ptr<platform::View> weak = weak_from_this();
    auto action = [weak](platform::GestureRecognizer& recognizer) {
        auto self = std::dynamic_pointer_cast<QV_HBCoreLabel>(weak.lock());
        if (self) self->longPressAction(recognizer);
    };
    // An existing long-press recogniser is shared instead of adding a second, and it keeps its own
    // press duration.
    for (const auto& recognizer : gestureRecognizers()) {
        if (dynamic_cast<platform::LongPressGestureRecognizer*>(recognizer.get())) {
            recognizer->addTarget(std::move(action));
            return;
        }
    }
    auto press = std::make_shared<platform::LongPressGestureRecognizer>();
    press->minimumPressDuration = kCopyPressSeconds;
    press->addTarget(std::move(action));
    addGestureRecognizer(press);
}

void QV_HBCoreLabel::longPressAction(platform::GestureRecognizer& recognizer) {
    if (recognizer.view() != this) return;
    setBackgroundColor(platform::Color::lightGrayColor());
    // The recogniser reports further states during one press; opening the sheet on Began alone
    // gives one sheet per press.
    if (recognizer.state() != platform::GestureRecognizer::State::Began) return;
    std::shared_ptr<platform::View> host = AppDelegateState::window();
    if (!host) {
        if (platform::Window* key = platform::Window::keyWindow()) host = key->shared_from_this();
    }
    if (!host) {
        ZPLOG_WARN("feed label: no window for the copy sheet");
        setBackgroundColor(platform::Color::clearColor());
        return;
    }
    actionVC = QV_ZPActionSheet_QVVC::initWithImages({}, {localized("ZP_Copy")});
    actionVC->delegate = std::dynamic_pointer_cast<QV_HBCoreLabel>(shared_from_this());
    // Cancel reports nothing: the grey goes when the sheet does.
    std::weak_ptr<platform::View> weakLabel = weak_from_this();
    actionVC->qv_closed = [weakLabel] {
        if (auto label = weakLabel.lock()) label->setBackgroundColor(platform::Color::clearColor());
    };
    host->addSubview(actionVC->view());
}

void QV_HBCoreLabel::actionSheet(QV_ZPActionSheet_QVVC&, int index) {
    setBackgroundColor(platform::Color::clearColor());
    // Copies the matcher's source text, not what is drawn, so a text cut by the line limit is
    // copied whole.
    if (index == 0 && qv_match_) platform::Pasteboard::general().setString(qv_match_->source());
    actionVC.reset();
}
