#include "QV_ZPCollectionView.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPServerDataLoading.h"
#include "Screen.h"

using platform::Rect;

namespace {

constexpr const char* kEmptyGridImageName = "no_data_for_the_time_being";
constexpr platform::Size kEmptyGridImageSize{56, 108};
constexpr double kEmptyGridTipHeight = 30;
constexpr double kEmptyGridTipGap = 10;
constexpr platform::Size kEmptyGridReloadSize{120, 40};
constexpr double kEmptyGridReloadGap = 20;
constexpr double kEmptyGridReloadCornerRadius = 5;

} // namespace

std::shared_ptr<QV_ZPCollectionView> QV_ZPCollectionView::initWithFrame(const Rect& frame) {
    return std::make_shared<QV_ZPCollectionView>(frame);
}

std::shared_ptr<QV_ZPCollectionView> QV_ZPCollectionView::initWithFrameCollectionViewLayout(
    const Rect& frame, platform::CollectionViewFlowLayout layout) {
    return std::make_shared<QV_ZPCollectionView>(frame, std::move(layout));
}

QV_ZPCollectionView::QV_ZPCollectionView(Rect frame, platform::CollectionViewFlowLayout layout)
    : CollectionView(frame, std::move(layout)) {
    setAlwaysBounceVertical(true);
}

QV_ZPCollectionView::~QV_ZPCollectionView() = default;

void QV_ZPCollectionView::qv_showEmptyImage(uint64_t kind) {
    const double screenWidth = platform::Screen::width();
    if (!emptyImg_) {
        emptyImg_ = std::make_shared<platform::ImageView>(
            Rect((screenWidth - kEmptyGridImageSize.width) / 2, bounds().height() / 5, kEmptyGridImageSize.width,
                 kEmptyGridImageSize.height));
        emptyImg_->setImage(QV_SkinManage::imageNamed(kEmptyGridImageName));
        addSubview(emptyImg_);
    }
    if (!tipLabel_) {
        const Rect picture = emptyImg_->frame();
        tipLabel_ = std::make_shared<platform::Label>(
            Rect(picture.midX() - screenWidth / 2, picture.maxY() + kEmptyGridTipGap, screenWidth, kEmptyGridTipHeight));
        tipLabel_->setFont(platform::Font::systemFont(16));
        tipLabel_->setTextAlignment(platform::TextAlignment::Center);
        addSubview(tipLabel_);
    }
    if (kind == kNetworkError) tipLabel_->setText(localized("ZP_NetWorkError"));
    else if (kind == kNoData) tipLabel_->setText(localized("ZP_NoData"));
    if (!reloadBtn_) {
        reloadBtn_ = std::make_shared<platform::Button>(Rect((screenWidth - kEmptyGridReloadSize.width) / 2,
                                                             tipLabel_->frame().maxY() + kEmptyGridReloadGap,
                                                             kEmptyGridReloadSize.width, kEmptyGridReloadSize.height));
        reloadBtn_->setTitle(localized("ZP_LoadAgain"));
        reloadBtn_->setBackgroundColor(platform::Color::rgba(72 / 255.0, 209 / 255.0, 204 / 255.0));
        reloadBtn_->setCornerRadius(kEmptyGridReloadCornerRadius);
        reloadBtn_->setClipsToBounds(true);
        // The delegate of this moment, held weakly.
        std::weak_ptr<QV_ZPServerDataLoading> loader =
            std::dynamic_pointer_cast<QV_ZPServerDataLoading>(delegate());
        reloadBtn_->addTarget(platform::ControlEvent::TouchUpInside, [loader](platform::Control&) {
            if (auto screen = loader.lock()) screen->QV_getServerData();
        });
        addSubview(reloadBtn_);
    }
    setEmptyTextSuppressed(true);
}

void QV_ZPCollectionView::qv_hideEmptyImage() {
    if (emptyImg_) emptyImg_->removeFromSuperview();
    if (tipLabel_) tipLabel_->removeFromSuperview();
    if (reloadBtn_) reloadBtn_->removeFromSuperview();
    emptyImg_.reset();
    tipLabel_.reset();
    reloadBtn_.reset();
    setEmptyTextSuppressed(false);
}

bool QV_ZPCollectionView::saysItIsEmpty() {
    return (tipLabel_ && !tipLabel_->text().empty() && tipLabel_->superview()) || CollectionView::saysItIsEmpty();
}
