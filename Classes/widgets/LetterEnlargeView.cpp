/*
 * Builds a picture view with a text label over its left part. initWithFrame() sizes the label once
 * from the given frame, 40 wide for a width of 50, and nothing here resizes it later.
 */
#include "LetterEnlargeView.h"

#include "Label.h"
#include "QV_SkinManage.h"

std::shared_ptr<LetterEnlargeView> LetterEnlargeView::initWithFrame(const platform::Rect& frame) {
    auto view = std::make_shared<LetterEnlargeView>(frame);
    view->letterLabel_ = std::make_shared<platform::Label>(
        platform::Rect(0, 0, frame.width() * kLetterWidthShare, frame.height()));
    view->letterLabel_->setTextColor(platform::Color::whiteColor());
    view->letterLabel_->setFont(platform::Font::systemFont(kLetterFontSize));
    view->letterLabel_->setTextAlignment(platform::TextAlignment::Center);
    view->addSubview(view->letterLabel_);
    return view;
}

LetterEnlargeView::LetterEnlargeView(const platform::Rect& frame) : ImageView(frame) {
    setImage(QV_SkinManage::imageNamed(kImageName));
}

LetterEnlargeView::~LetterEnlargeView() = default;

void LetterEnlargeView::setLetter(const std::string& letter) {
    letter_ = letter;
    // A view made by the constructor alone has no label, so it only remembers the letter.
    if (letterLabel_) letterLabel_->setText(letter);
}
