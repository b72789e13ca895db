/*
 * Builds the recording overlay once in the constructor and afterwards only moves the level image
 * up and down inside the clipped well. The recorder is centred in the given frame and the hint
 * sits along its bottom edge.
 */
#include "QV_VolumeView.h"

#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Window.h"

QV_VolumeView::QV_VolumeView(platform::Rect frame) : platform::View(frame) {
    setBackgroundColor(platform::Color::clearColor());
    setCornerRadius(kCornerRadius);
    setClipsToBounds(true);
    const auto size = bounds().size;

    // A sibling of the recorder and the hint, not their parent, so its alpha dims the black alone.
    backdrop = std::make_shared<platform::View>(bounds());
    backdrop->setBackgroundColor(platform::Color::blackColor());
    backdrop->setAlpha(kBackdropAlpha);
    addSubview(backdrop);

    volume = std::make_shared<QV_ZPImageView>(platform::Rect(0, 0, kRecorderWidth, kRecorderHeight));
    volume->setCenter(platform::Point{size.width / 2, size.height / 2});
    volume->setImage(QV_SkinManage::imageNamed(kRecorderImage));
    addSubview(volume);

    well = std::make_shared<platform::ImageView>(platform::Rect(kWellX, kWellY, kWellWidth, kWellHeight));
    well->setImage(QV_SkinManage::imageNamed(kWellImage));
    well->setCornerRadius(kWellCornerRadius);
    well->setClipsToBounds(true);
    volume->addSubview(well);

    input = std::make_shared<QV_ZPImageView>(platform::Rect(kLevelX, levelY(0), kLevelWidth, kLevelHeight));
    input->setImage(QV_SkinManage::imageNamed(kLevelImage));
    well->addSubview(input);

    hint = std::make_shared<platform::Label>(platform::Rect(0, size.height - kHintHeight, size.width, kHintHeight));
    hint->setText(localized("QV_VolumeView_CancelSend"));
    hint->setTextColor(platform::Color::whiteColor());
    hint->setFont(platform::Font::systemFont(kHintFontSize));
    hint->setTextAlignment(platform::TextAlignment::Center);
    hint->setNumberOfLines(0);
    addSubview(hint);
}

QV_VolumeView::~QV_VolumeView() = default;

// Louder means a smaller top: 0 gives 65, 0.5 gives 30 and 1 gives -5. In a well 66 high, silence
// leaves one point of the image in view. Values outside 0 to 1 are not clamped.
double QV_VolumeView::levelY(double v) {
    return static_cast<double>((1.0f - static_cast<float>(v)) * static_cast<float>(kLevelHeight) - 5.0f);
}

void QV_VolumeView::setQv_volume(double v) {
    volume_ = v;
    input->setFrame(platform::Rect(kLevelX, levelY(v), kLevelWidth, kLevelHeight));
}

// Needs a view owned by a shared_ptr, because shared_from_this() hands it to the window.
void QV_VolumeView::qv_show() {
    auto* window = platform::Window::keyWindow();
    if (!window) return;
    window->addSubview(shared_from_this());
}

void QV_VolumeView::qv_hide() { removeFromSuperview(); }
