/*
 * Reskins the parts of a platform alert once it has been presented. show() takes the delegate role
 * for the alert itself, presents it through the base class and then calls willPresentAlertView(),
 * which skins the direct subviews and gives the role back. Button geometry is passed in as a
 * function: an instance uses its virtual skinnedButtonFrame(), which a subclass can override,
 * while the static one-argument applySkin() uses the plain 33-point rule.
 */
#include "QV_ConfirmView.h"

#include "Button.h"
#include "Canvas.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "UIFactory.h"

namespace {

// The paper pattern filling image views of the skinned alert.
constexpr const char* kPaperImage = "com_repeat_paper";
constexpr const char* kButtonNormalImage = "com_button1_normal";
constexpr const char* kButtonClickImage = "com_button1_click";

platform::Color buttonTitleColor() { return platform::Color::rgba(82 / 255.0, 30 / 255.0, 4 / 255.0); }

// The image tiled from the top-left corner over the bounds.
void drawTiled(platform::Canvas& canvas, const platform::Image& image, const platform::Rect& bounds) {
    const platform::Size tile = image.size();
    // The loops below step by the tile's size, so a zero width or height would keep them from
    // ending.
    if (tile.width <= 0 || tile.height <= 0) return;
    canvas.save();
    // Tiles may overhang the right and bottom edges: 50-point tiles over a width of 120 start at
    // 0, 50 and 100 and reach 150. The clip cuts off the last 30 points.
    canvas.clipToRect(bounds);
    for (double y = bounds.minY(); y < bounds.maxY(); y += tile.height)
        for (double x = bounds.minX(); x < bounds.maxX(); x += tile.width)
            canvas.drawImage(image, platform::Rect(platform::Point{x, y}, tile));
    canvas.restore();
}

// The app's button image stretched with 4-point side caps.
platform::ImageRef buttonImage(const char* name) {
    return UIFactory::resizableImageWithSize({4, 0}, QV_SkinManage::imageNamed(name));
}

void skinImageView(platform::ImageView& imageView) {
    imageView.setCornerRadius(QV_ConfirmView::kImageCornerRadius);
    imageView.setClipsToBounds(true);
    imageView.setImage(nullptr);
    platform::ImageRef paper = QV_SkinManage::imageNamed(kPaperImage);
    // Without the pattern the view keeps its rounded corners but shows no image, and an earlier
    // draw callback is removed.
    if (!paper) {
        imageView.onDraw = nullptr;
        return;
    }
    // The image handle is captured by value, as the local one is gone by the time the view draws.
    imageView.onDraw = [paper](platform::Canvas& canvas, const platform::Rect& bounds) {
        drawTiled(canvas, *paper, bounds);
    };
}

// A button of the confirmation: 33 points high, its bottom edge, x and
// width kept.
platform::Rect confirmButtonFrame(const platform::Rect& frame) {
    platform::Rect skinned = frame;
    // A frame at y 100 and 43 high moves to y 110, so its bottom stays at 143. One lower than 33
    // points moves up instead: 23 high at y 100 goes to y 90.
    skinned.origin.y += frame.height() - QV_ConfirmView::kButtonHeight;
    skinned.size.height = QV_ConfirmView::kButtonHeight;
    return skinned;
}

void skinButton(platform::Button& button, const platform::Rect& frame) {
    button.setFrame(frame);
    button.setBackgroundImage(buttonImage(kButtonNormalImage), platform::ControlState::Normal);
    button.setBackgroundImage(buttonImage(kButtonClickImage), platform::ControlState::Highlighted);
    button.titleLabel()->setFont(platform::Font::systemFont(QV_ConfirmView::kButtonFontSize));
    button.titleLabel()->clearShadow();
    for (auto state : {platform::ControlState::Normal, platform::ControlState::Highlighted})
        button.setTitleColor(buttonTitleColor(), state);
}

void skinLabel(platform::Label& label) {
    label.setTextColor(platform::Color::blackColor());
    label.clearShadow();
}

} // namespace

std::shared_ptr<QV_ConfirmView> QV_ConfirmView::make(std::string title, std::string message,
                                                     std::weak_ptr<platform::AlertViewDelegate> delegate,
                                                     std::string cancelButtonTitle,
                                                     std::vector<std::string> otherButtonTitles) {
    auto alert = std::make_shared<QV_ConfirmView>(std::move(title), std::move(message),
                                                  std::move(cancelButtonTitle), std::move(otherButtonTitles));
    alert->setDelegate(std::move(delegate));
    return alert;
}

QV_ConfirmView::QV_ConfirmView(std::string title, std::string message, std::string cancelButtonTitle,
                               std::vector<std::string> otherButtonTitles)
    : AlertView(std::move(title), std::move(message), std::move(cancelButtonTitle),
                std::move(otherButtonTitles)) {}

QV_ConfirmView::~QV_ConfirmView() = default;

void QV_ConfirmView::show() {
    if (isShown()) return;
    // The alert must already be owned by a shared_ptr, as make() arranges; otherwise
    // shared_from_this() throws.
    auto self = std::static_pointer_cast<QV_ConfirmView>(shared_from_this());
    // Read before setDelegate() overwrites it. The parked reference is a strong one, so the
    // caller's delegate cannot go away during the presentation.
    qv_delegate = delegate();
    setDelegate(std::weak_ptr<platform::AlertViewDelegate>(self));
    AlertView::show();
    // Comes after AlertView::show(), so that the skin goes onto the parts of the presented view.
    willPresentAlertView(*this);
}

void QV_ConfirmView::willPresentAlertView(platform::AlertView& alert) {
    if (auto view = alert.presentationView())
        applySkin(*view, [this](const platform::Rect& frame) { return skinnedButtonFrame(frame); });
    // The caller's delegate takes over; the alert holds it weakly again.
    setDelegate(qv_delegate);
    // Releasing the strong reference matters when the caller also owns the alert: the two would
    // otherwise keep each other alive.
    qv_delegate.reset();
}

platform::Rect QV_ConfirmView::skinnedButtonFrame(const platform::Rect& frame) const {
    return confirmButtonFrame(frame);
}

void QV_ConfirmView::applySkin(platform::View& alertView) { applySkin(alertView, confirmButtonFrame); }

void QV_ConfirmView::applySkin(platform::View& alertView,
                               const std::function<platform::Rect(const platform::Rect&)>& buttonFrame) {
    const auto parts = alertView.subviews();
    for (const auto& part : parts) {
        // The first matching type decides, and a part of another type falls through all three
        // tests untouched.
        if (auto imageView = std::dynamic_pointer_cast<platform::ImageView>(part)) {
            skinImageView(*imageView);
        } else if (auto button = std::dynamic_pointer_cast<platform::Button>(part)) {
            skinButton(*button, buttonFrame(button->frame()));
        } else if (auto label = std::dynamic_pointer_cast<platform::Label>(part)) {
            skinLabel(*label);
        }
    }
}

void QV_ConfirmView::alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
    // Set only between show() and the end of willPresentAlertView(). After that the alert calls
    // the caller's delegate directly, so nothing is reported twice.
    if (qv_delegate) qv_delegate->alertViewClickedButtonAtIndex(alert, buttonIndex);
}

void QV_ConfirmView::alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
    if (qv_delegate) qv_delegate->alertViewDidDismissWithButtonIndex(alert, buttonIndex);
}
