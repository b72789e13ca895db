#include "QV_HBCoreLabel.h"

#include "MatchParser.h"

QV_HBCoreLabel::QV_HBCoreLabel(const platform::Rect& frame) : platform::Label(frame) {}
QV_HBCoreLabel::~QV_HBCoreLabel() = default;

void QV_HBCoreLabel::setText(std::string text) {
    attributed_ = false;
    platform::Label::setText(std::move(text));
}

void QV_HBCoreLabel::setQv_match(std::shared_ptr<MatchParser> match) {
    if (match == qv_match_) return;
    attributed_ = true;
    qv_match_ = std::move(match);
    setNeedsDisplay();
}

void QV_HBCoreLabel::QV_registerCopyAction() { copyEnableAlready_ = true; }
void QV_HBCoreLabel::actionSheet(QV_ZPActionSheet_QVVC&, int) {}
void QV_HBCoreLabel::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    if (!attributed_) platform::Label::draw(canvas, bounds);
}
void QV_HBCoreLabel::touchesBegan(const std::vector<platform::Touch>& touches) { platform::Label::touchesBegan(touches); }
void QV_HBCoreLabel::touchesEnded(const std::vector<platform::Touch>& touches) {
    touch_ = false;
    pressedRecord_.reset();
    pressedLink_.clear();
    pressedType_.clear();
    platform::Label::touchesEnded(touches);
}
void QV_HBCoreLabel::touchesCancelled(const std::vector<platform::Touch>& touches) {
    platform::Label::touchesCancelled(touches);
}
