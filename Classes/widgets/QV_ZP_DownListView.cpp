/*
 * Builds a pop-up option list, places it beside a control and turns a tap on a row into one
 * callback. QV_downlistPopOption() settles the defaults, then the width, then builds the rows and
 * places the box; the order matters because each step reads what earlier ones settled. Rows carry
 * their index as the button tag, which the handlers use to find the title again. The view must
 * already be owned by a shared_ptr, since these steps call shared_from_this() and
 * weak_from_this().
 */
#include "QV_ZP_DownListView.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TextLayout.h"
#include "Window.h"

#include <algorithm>

using platform::Rect;

QV_ZP_DownListView::QV_ZP_DownListView(Rect frame) : View(frame) {
    setAlpha(0);
    setBackgroundColor(platform::Color::clearColor());
}

QV_ZP_DownListView::~QV_ZP_DownListView() { optionBlock = nullptr; }

std::shared_ptr<QV_ZP_DownListView> QV_ZP_DownListView::QV_downlistPopOption(OptionBlock block, const Rect& anchor,
                                                                             bool animate) {
    optionBlock = std::move(block);
    setupParams(animate);
    settleWidth();
    QV_setupBackgourndview(anchor);
    return std::static_pointer_cast<QV_ZP_DownListView>(shared_from_this());
}

void QV_ZP_DownListView::setupParams(bool animate) {
    if (qv_lineHeight == 0) qv_lineHeight = kDefaultLineHeight;
    if (qv_mutiple == 0) qv_mutiple = kDefaultMutiple;
    if (!animate) qv_animateTime = 0;
    else if (qv_animateTime == 0) qv_animateTime = kDefaultAnimateTime;
}

void QV_ZP_DownListView::settleWidth() {
    const double vw = bounds().width();
    if (maxWidth > 0) {
        // A preset is rewritten in place. With a view 375 wide and qv_mutiple 0.4 the target is
        // 150: a preset of 80 gives 130 < 150 and becomes 120, while a preset of 140 fails the
        // test and becomes 160.
        if (maxWidth + 50 < qv_mutiple * vw) maxWidth = vw * qv_mutiple - 30;
        else maxWidth += 20;
        return;
    }
    maxWidth = 0;
    const platform::Font font = platform::Font::systemFont(kTitleFontSize);
    for (size_t i = 0; i < qv_listContents.size(); ++i) {
        const double tw = platform::TextLayout::measure(qv_listContents[i], font, 0).width;
        if (!iconName(i).empty()) {
            // The title is compared with the room left beside the icon. From 0, a title 100 wide
            // gives 160; a following one 90 wide is not above 160 - 60, so the width stays.
            if (tw > maxWidth - 60) maxWidth = tw + 60;
        } else if (tw > maxWidth) {
            maxWidth = tw + 20;
        }
    }
}

std::string QV_ZP_DownListView::iconName(size_t index) const {
    return index < qv_listImages.size() ? qv_listImages[index] : std::string();
}

bool QV_ZP_DownListView::isOptionEnabled(size_t index) const {
    if (qv_listEnables.empty()) return true;
    return index < qv_listEnables.size() && qv_listEnables[index];
}

void QV_ZP_DownListView::QV_setupBackgourndview(const Rect& anchor) {
    // A second opening of the same view starts from an empty one.
    if (backgroundView) backgroundView->removeFromSuperview();
    if (arrowView_) arrowView_->removeFromSuperview();
    optionButtons_.clear();

    backgroundView = std::make_shared<platform::View>();
    backgroundView->setBackgroundColor(boxColor());
    backgroundView->setCornerRadius(5);
    backgroundView->setClipsToBounds(true);
    backgroundView->setBorderWidth(0.5);
    backgroundView->setBorderColor(lineColor());
    addSubview(backgroundView);
    QV_setupOptionButton();
    tochangeBackgroudViewFrame(anchor);
}

void QV_ZP_DownListView::QV_setupOptionButton() {
    // Rows are stacked without gaps, so at a height of 40 row 2 starts at 80.
    // tochangeBackgroudViewFrame() sizes the box by the same height and count; change both
    // together.
    const double h = qv_lineHeight;
    for (size_t i = 0; i < qv_listContents.size(); ++i) {
        auto button = std::make_shared<platform::Button>(Rect(0, h * static_cast<double>(i), maxWidth, h));
        if (qv_color) button->setBackgroundColor(*qv_color);
        button->setTag(static_cast<int>(i));
        backgroundView->addSubview(button);
        const bool enabled = isOptionEnabled(i);
        addRowEvents(*button, enabled);
        QV_setupOptionContent(*button, !enabled);
        optionButtons_.push_back(button);
    }
}

void QV_ZP_DownListView::addRowEvents(platform::Button& button, bool enabled) {
    // The handlers hold the view weakly because the view owns the buttons that own them; a strong
    // pointer would form a cycle. While a handler runs, its locked pointer keeps the view alive,
    // even if the owner's block lets go of it.
    std::weak_ptr<View> weak = weak_from_this();
    auto row = [weak](void (QV_ZP_DownListView::*event)(platform::Button&)) {
        return [weak, event](platform::Control& control) {
            auto self = std::static_pointer_cast<QV_ZP_DownListView>(weak.lock());
            if (self) (self.get()->*event)(static_cast<platform::Button&>(control));
        };
    };
    button.addTarget(platform::ControlEvent::TouchUpInside,
                     row(enabled ? &QV_ZP_DownListView::QV_buttonSelectPressed : &QV_ZP_DownListView::QV_noPermission));
    button.addTarget(platform::ControlEvent::TouchDown, row(&QV_ZP_DownListView::QV_buttonSelectDown));
    button.addTarget(platform::ControlEvent::TouchUpOutside, row(&QV_ZP_DownListView::QV_buttonSelectOutside));
}

void QV_ZP_DownListView::QV_setupOptionContent(platform::Button& button, bool disabledLook) {
    const double h = qv_lineHeight;
    const auto index = static_cast<size_t>(button.tag());
    const std::string title = index < qv_listContents.size() ? qv_listContents[index] : std::string();
    std::shared_ptr<platform::Label> label;
    // The choice is made for the whole list, so a row without an icon of its own still has its
    // title at the same indent. At a height of 40 the icon spans 14 to 34 and the title starts at
    // 47.
    if (hasIcons()) {
        auto icon = std::make_shared<platform::ImageView>(Rect(14, 10, h - 20, h - 20));
        icon->setImage(QV_SkinManage::imageNamed(iconName(index)));
        button.addSubview(icon);
        // The box clips what reaches past its right edge.
        label = std::make_shared<platform::Label>(Rect(h + 7, 0, bounds().width() - (h - 14), h));
    } else {
        label = std::make_shared<platform::Label>(Rect(0, 0, maxWidth, h));
        label->setTextAlignment(platform::TextAlignment::Center);
    }
    label->setText(title);
    label->setFont(platform::Font::systemFont(kTitleFontSize));
    label->setTextColor(disabledLook ? platform::Color::grayColor()
                                     : textColor.value_or(platform::Color::whiteColor()));
    button.addSubview(label);
    if (index > 0) {
        auto line = std::make_shared<platform::View>(Rect(0, 0, maxWidth, 0.5));
        line->setBackgroundColor(lineColor().withAlpha(0.1));
        line->setUserInteractionEnabled(false);
        button.addSubview(line);
    }
}

void QV_ZP_DownListView::tochangeBackgroudViewFrame(const Rect& anchor) {
    const double vw = bounds().width();
    const double screenHeight = platform::Screen::height();
    const double bh = qv_lineHeight * static_cast<double>(qv_listContents.size());

    const double above = anchor.y() - bh - kBoxMargin;
    double y = above;
    if (showType != kShowAbove) {
        const double below = anchor.maxY() + kBoxMargin;
        // Storing the fallback in showType lets the arrow pick its side from the same field. For a
        // control at y 100, 30 high, three rows of 40 give below = 140, and 140 + 120 fits a
        // screen 667 high, so the box opens there.
        if (below + bh > screenHeight) showType = kShowAbove;
        else y = below;
    }
    // Centres the box on the control, then corrects the sides. A control at x 300, 40 wide, with a
    // box of 120 gives 260; 260 + 120 + 10 exceeds a view 375 wide, so x becomes 245. The right
    // side is checked last and wins when both margins cannot be kept.
    double x = std::max(kBoxMargin, anchor.x() - (maxWidth * 0.5 - anchor.width() * 0.5));
    if (x + maxWidth + kBoxMargin > vw) x = vw - maxWidth - kBoxMargin;
    backgroundView->setFrame(Rect(x, y, maxWidth, bh));

    const bool opensAbove = showType == kShowAbove;
    arrowView_ = std::make_shared<platform::ImageView>(
        QV_SkinManage::imageNamed(opensAbove ? kArrowDownImage : kArrowUpImage));
    // The arrow stays centred on the control even when the box was shifted. Above, it overlaps the
    // box's last 6 points and ends 1 above the control: -10 - 6 + 15 = -1.
    arrowView_->setFrame(Rect(anchor.x() + anchor.width() * 0.5 - kArrowWidth / 2,
                              opensAbove ? y + bh - 6 : y - kArrowHeight, kArrowWidth, kArrowHeight));
    addSubview(arrowView_);

    if (platform::Window* window = platform::Window::keyWindow()) window->addSubview(shared_from_this());
}

void QV_ZP_DownListView::show() {
    View::animate(qv_animateTime, [this] { setAlpha(1); });
}

void QV_ZP_DownListView::touchesBegan(const std::vector<platform::Touch>&) { QV_tapGesturePressed(); }

void QV_ZP_DownListView::QV_tapGesturePressed() {
    if (closing_) return;
    closing_ = true;
    // The window keeps the view while it fades.
    std::weak_ptr<View> weak = weak_from_this();
    const double seconds = qv_animateTime;
    // Fading to 1 first lets a list closed while still fading in finish appearing; the fade out
    // starts only in the completion, so the two take 0.4 seconds at the default time.
    View::animate(seconds, [this] { setAlpha(1); },
                  [weak, seconds](bool) {
                      auto self = weak.lock();
                      if (!self) return;
                      View::animate(seconds, [&self] { self->setAlpha(0); }, [weak](bool) {
                          if (auto gone = weak.lock()) gone->removeFromSuperview();
                      });
                  });
}

void QV_ZP_DownListView::QV_buttonSelectPressed(platform::Button& button) {
    if (closing_) return;
    const auto index = static_cast<size_t>(button.tag());
    // The block runs before the list closes. The index is checked again because qv_listContents is
    // public and may have become shorter since the rows were built.
    if (optionBlock && index < qv_listContents.size()) optionBlock(button.tag(), qv_listContents[index]);
    button.setBackgroundColor(platform::Color::whiteColor());
    QV_tapGesturePressed();
}

void QV_ZP_DownListView::QV_noPermission(platform::Button&) {
    if (closing_) return;
    AppDelegateHooks::shared().showAlert(localized(kPermissionDeniedKey));
    QV_tapGesturePressed();
}

void QV_ZP_DownListView::QV_buttonSelectDown(platform::Button& button) {
    if (closing_) return;
    button.setBackgroundColor(platform::Color::lightGrayColor().withAlpha(0.5));
}

void QV_ZP_DownListView::QV_buttonSelectOutside(platform::Button& button) {
    if (closing_) return;
    // The list stays open after a finger slides off a row, so the user can still choose another.
    button.setBackgroundColor(platform::Color::whiteColor());
}
