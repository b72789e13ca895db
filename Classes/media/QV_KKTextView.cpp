/*
 * Puts a piece of text over the edited picture as a bordered label with a delete button, which can
 * be selected, dragged and deleted. initWithTool builds the parts and leaves the view inactive and
 * without a size; setLableText then measures the text and sizes the label and the view around it.
 * Taps, drags and the delete button all go through setActiveTextView, which hands the choice of
 * the active view to the shared overlay helpers. The tool and its editor are reached through weak
 * pointers, so each use copes with their being gone.
 */
#include "QV_KKTextView.h"

#include "Button.h"
#include "ImageView.h"
#include "TypedNotification.h"
#include "PanGestureRecognizer.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_KKOverlayItem.h"
#include "QV_KKTextTool.h"
#include "RunLoop.h"
#include "TapGestureRecognizer.h"
#include "TextLayout.h"
#include "ZPMediaNotifications.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::GestureRecognizer;
using platform::Point;
using platform::Rect;
using platform::Size;

// ---- the label

double QV_KKTextLable::heightForWidth(double width) const {
    // Empty text gives 0 without the insets, so an empty label takes no height at all.
    if (text().empty()) return 0;
    platform::TextLayout::Options options;
    const platform::EdgeInsets insets = textInsets();
    // With insets of 10 on both sides a width of 300 wraps at 280; a width of 20 or less still
    // gives the layout a positive 1.
    options.maxWidth = std::max(1.0, width - insets.left - insets.right);
    options.font = font();
    options.lineBreakMode = lineBreakMode();
    // Rounded up so that a fractional text height does not cut the last line.
    return std::ceil(platform::TextLayout(text(), options).size().height) + insets.top + insets.bottom;
}

// ---- the label view

QV_KKTextView::QV_KKTextView() = default;

QV_KKTextView::~QV_KKTextView() = default;

std::shared_ptr<QV_KKTextView> QV_KKTextView::initWithTool(const std::shared_ptr<QV_KKTextTool>& tool, Color color) {
    auto view = std::make_shared<QV_KKTextView>();
    view->tool = tool;
    view->textColor = color;
    // build() calls shared_from_this(), so it has to wait until make_shared owns the view; the
    // constructor could not do it.
    view->build();
    return view;
}

void QV_KKTextView::build() {
    label = std::make_shared<QV_KKTextLable>(Rect(kDeleteSide / 2, kDeleteSide / 2, 0, 0));
    label->setBackgroundColor(Color::clearColor());
    label->setClipsToBounds(true);
    label->setBorderColor(Color::darkGrayColor());
    label->setBorderWidth(1);
    label->setCornerRadius(3);
    label->setFont(platform::Font::systemFont(kFontSize));
    label->setNumberOfLines(0);
    label->setLineBreakMode(platform::LineBreakMode::CharWrap);
    label->setTextInsets(platform::EdgeInsets{0, 10, 0, 10});
    label->setTextColor(textColor);
    label->setUserInteractionEnabled(true);
    addSubview(label);

    // The view owns the label and the button that hold these handlers; a strong pointer in them
    // would keep the view alive for good.
    std::weak_ptr<QV_KKTextView> weak = std::static_pointer_cast<QV_KKTextView>(shared_from_this());
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](GestureRecognizer& g) {
        if (g.state() != GestureRecognizer::State::Recognized) return;
        if (auto self = weak.lock()) self->viewDidTap();
    });
    label->addGestureRecognizer(tap);
    QV_KKOverlayAddPan(*label, [weak](GestureRecognizer& g) {
        if (auto self = weak.lock()) self->viewDidPan(g);
    });
    deleteButton = QV_KKOverlayDeleteButton(kDeleteSide, kDeleteLabel, [weak] {
        if (auto self = weak.lock()) self->pushedDeleteBtn();
    });
    addSubview(deleteButton);
    // Comes last because setAvtive touches both the label and the button.
    setAvtive(false);
}

void QV_KKTextView::setLableText(const std::string& text) {
    // The label keeps its former text here, so getLableText still returns that after the view is
    // removed.
    if (text.empty()) {
        removeFromSuperview();
        return;
    }
    label->setText(text);
    label->setTextColor(textColor);
    double imageWidth = 0;
    if (auto t = tool.lock())
        if (auto editor = t->editor.lock(); editor && editor->imageView) imageWidth = editor->imageView->frame().width();
    // An image 375 wide gives a label of 330 and a view of 362. With the tool, the editor or its
    // image view gone, imageWidth stays 0 and so does the label's width.
    const double width = std::max(0.0, imageWidth - 45);
    // Measured at the width it is drawn with, inside the insets.
    const double height = label->heightForWidth(width);
    label->setFrame(Rect(kDeleteSide / 2, kDeleteSide / 2, width, height));
    // Read before the resize and put back after it, so new text stays where the old one was
    // dragged to.
    const Point c = center();
    setBounds(Rect(0, 0, width + kDeleteSide, height + kDeleteSide));
    setCenter(c);
    deleteButton->setCenter(label->frame().origin);
}

std::string QV_KKTextView::getLableText() const { return label ? label->text() : std::string(); }

void QV_KKTextView::setAvtive(bool active) {
    deleteButton->setHidden(!active);
    label->setBorderColor(active ? Color::darkGrayColor() : Color::clearColor());
}

// The button's hidden flag is the only record of the active state; code that hides or shows the
// button changes what this returns. Before build() it is false.
bool QV_KKTextView::isActive() const { return deleteButton && !deleteButton->isHidden(); }

std::shared_ptr<QV_KKTextView> QV_KKTextView::activeTextView() { return QV_KKOverlayActiveItem<QV_KKTextView>(); }

void QV_KKTextView::setActiveTextView(const std::shared_ptr<QV_KKTextView>& view) { QV_KKOverlaySetActive(view); }

void QV_KKTextView::viewDidTap() {
    auto self = std::static_pointer_cast<QV_KKTextView>(shared_from_this());
    // Tested before setActiveTextView below, otherwise the first tap would already count as a tap
    // on an active label.
    if (isActive()) {
        if (auto t = tool.lock()) t->selectedTextView = self;
        std::weak_ptr<QV_KKTextView> weak = self;
        // The weak pointer means that a view released before the next turn posts nothing.
        platform::RunLoop::main().post([weak] {
            if (auto tapped = weak.lock())
                platform::post(zpmedia::kTextViewActiveViewDidTap, std::static_pointer_cast<const void>(tapped));
        });
    }
    setActiveTextView(self);
}

void QV_KKTextView::viewDidPan(GestureRecognizer& gesture) {
    setActiveTextView(std::static_pointer_cast<QV_KKTextView>(shared_from_this()));
    QV_KKOverlayFollowPan(*this, initialPoint, gesture);
}

// The neighbour is looked up while this view still sits among its siblings, so the removal must
// come second. The button's handler holds a strong pointer during the call, which keeps the view
// valid until it returns.
void QV_KKTextView::pushedDeleteBtn() {
    setActiveTextView(QV_KKOverlayNeighbour(std::static_pointer_cast<QV_KKTextView>(shared_from_this())));
    removeFromSuperview();
}
