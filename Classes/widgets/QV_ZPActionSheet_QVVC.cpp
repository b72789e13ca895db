#include "QV_ZPActionSheet_QVVC.h"

#include "Button.h"
#include "ImageView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"

#include <algorithm>
#include <limits>

// The sheet's own view: it starts the slide when it first stands in a
// window, and a touch that reaches it (the dimmed area, the band above
// Cancel: plain views pass their touches up) closes the sheet.
class QV_ZPActionSheet_QVVC::RootView : public platform::View {
public:
    RootView(const platform::Rect& frame, std::weak_ptr<QV_ZPActionSheet_QVVC> owner)
        : platform::View(frame), owner_(std::move(owner)) {}
    std::string className() const override { return "QV_ZPActionSheet_QVVC.view"; }

    void didMoveToWindow() override {
        if (!window()) return;
        if (auto sheet = owner_.lock()) sheet->slideIn();
    }
    void touchesBegan(const std::vector<platform::Touch>&) override {
        if (auto sheet = owner_.lock()) sheet->dismissViewController();
    }
    // Laid over a window without being presented, the sheet is still the
    // layer the back key closes.
    bool handleBack() override {
        auto sheet = owner_.lock();
        return sheet && sheet->handleBack();
    }
    void touchesMoved(const std::vector<platform::Touch>&) override {}
    void touchesEnded(const std::vector<platform::Touch>&) override {}
    void touchesCancelled(const std::vector<platform::Touch>&) override {}

private:
    std::weak_ptr<QV_ZPActionSheet_QVVC> owner_;
};

std::shared_ptr<QV_ZPActionSheet_QVVC> QV_ZPActionSheet_QVVC::initWithImages(std::vector<std::string> images,
                                                                             std::vector<std::string> names) {
    return std::make_shared<QV_ZPActionSheet_QVVC>(std::move(images), std::move(names));
}

QV_ZPActionSheet_QVVC::QV_ZPActionSheet_QVVC(std::vector<std::string> images, std::vector<std::string> names)
    : qv_names(std::move(names)), qv_images(std::move(images)) {}

QV_ZPActionSheet_QVVC::~QV_ZPActionSheet_QVVC() = default;

double QV_ZPActionSheet_QVVC::cancelHeight() {
    return platform::Screen::statusBarHeight() > 20 ? kTallCancelHeight : kCancelHeight;
}

// ---- building and showing

void QV_ZPActionSheet_QVVC::loadView() {
    setView(std::make_shared<RootView>(platform::Screen::bounds(),
                                       std::static_pointer_cast<QV_ZPActionSheet_QVVC>(shared_from_this())));
}

void QV_ZPActionSheet_QVVC::viewDidLoad() {
    auto root = view();
    root->setTag(static_cast<int>(
        std::clamp<int64_t>(qv_tag, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    root->setBackgroundColor(platform::Color::blackColor().withAlpha(0));
    if (qv_images.empty() && qv_names.empty()) return;
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    qv_baseView = std::make_shared<platform::View>(platform::Rect(0, height, width, height));
    root->addSubview(qv_baseView);
    QV_setupViews();
}

void QV_ZPActionSheet_QVVC::QV_setupViews() {
    if (!qv_baseView) return;
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    const double cancel = cancelHeight();
    QV_create_QVButtonWithFrame(platform::Rect(0, height - cancel, width, cancel), kCancelTag);
    for (size_t i = 0; i < qv_names.size(); ++i) {
        const double top = height - cancel - kRowHeight * static_cast<double>(i + 1) - kCancelGap;
        QV_create_QVButtonWithFrame(platform::Rect(0, top, width, kRowHeight), static_cast<int>(i));
    }
}

std::shared_ptr<platform::Button> QV_ZPActionSheet_QVVC::QV_create_QVButtonWithFrame(const platform::Rect& frame,
                                                                                     int index) {
    const bool isCancel = index == kCancelTag;
    if (!qv_baseView || (!isCancel && (index < 0 || static_cast<size_t>(index) >= qv_names.size()))) return nullptr;
    auto row = std::make_shared<platform::Button>(frame);
    row->setTitle(isCancel ? localized(kCancelKey) : qv_names[static_cast<size_t>(index)]);
    if (!isCancel && static_cast<size_t>(index) < qv_images.size()) {
        if (auto icon = QV_SkinManage::imageNamed(qv_images[static_cast<size_t>(index)])) {
            const platform::EdgeInsets insets{kIconInset, 0, kIconInset, kIconInset};
            // Scaled to fit inside the insets (a button only clamps its
            // image to the whole row).
            const platform::Size room(frame.width() - insets.left - insets.right,
                                      frame.height() - insets.top - insets.bottom);
            const platform::Size size = icon->size();
            const double scale =
                std::min({1.0, room.width / std::max(size.width, 1e-9), room.height / std::max(size.height, 1e-9)});
            if (scale < 1) icon = icon->resized({size.width * scale, size.height * scale});
            row->setImage(icon);
            row->imageView()->setContentMode(platform::ImageContentMode::AspectFit);
            row->setImageEdgeInsets(insets);
        }
    }
    row->setBackgroundColor(qv_backGroundColor);
    row->setTitleColor(platform::Color::blackColor());
    row->setTag(index);
    qv_baseView->addSubview(row);
    std::weak_ptr<QV_ZPActionSheet_QVVC> weak = std::static_pointer_cast<QV_ZPActionSheet_QVVC>(shared_from_this());
    row->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
        auto sheet = weak.lock();
        auto* button = dynamic_cast<platform::Button*>(&control);
        if (sheet && button) sheet->QV_didButton(*button);
    });
    const double width = platform::Screen::width();
    if (isCancel) {
        if (platform::Screen::statusBarHeight() > 20)
            row->setTitleEdgeInsets({-kCancelTitleRaise, 0, kCancelTitleRaise, 0});
        auto band = std::make_shared<platform::View>(platform::Rect(0, frame.y() - kCancelGap, width, kCancelGap));
        band->setBackgroundColor(lineColor());
        qv_baseView->addSubview(band);
    } else {
        auto rule = std::make_shared<platform::View>(platform::Rect(0, kRowHeight - kRuleHeight, width, kRuleHeight));
        rule->setBackgroundColor(lineColor());
        rule->setUserInteractionEnabled(false);
        row->addSubview(rule);
    }
    return row;
}

void QV_ZPActionSheet_QVVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    slideIn();
}

void QV_ZPActionSheet_QVVC::slideIn() {
    if (slidIn_ || closing_ || !isViewLoaded()) return;
    slidIn_ = true;
    auto root = view();
    auto base = qv_baseView;
    platform::View::animate(kSlideDuration, [root, base] {
        root->setBackgroundColor(platform::Color::blackColor().withAlpha(kDimmedAlpha));
        if (base) base->setFrame(platform::Rect(0, 0, platform::Screen::width(), platform::Screen::height()));
    });
}

// ---- choosing and closing

void QV_ZPActionSheet_QVVC::QV_didButton(platform::Button& button) {
    if (closing_) return;
    dismissViewController();
    const int index = button.tag();
    if (index < 0 || index == kCancelTag || delegate.expired()) return;
    auto self = std::static_pointer_cast<QV_ZPActionSheet_QVVC>(shared_from_this());
    platform::RunLoop::main().postAfter(kReportDelay, [self, index] {
        if (auto d = self->delegate.lock()) d->actionSheet(*self, index);
    });
}

void QV_ZPActionSheet_QVVC::dismissViewController() {
    if (closing_ || !isViewLoaded()) return;
    closing_ = true;
    auto self = std::static_pointer_cast<QV_ZPActionSheet_QVVC>(shared_from_this());
    auto root = view();
    auto base = qv_baseView;
    platform::View::animate(
        kSlideDuration,
        [root, base] {
            root->setBackgroundColor(platform::Color::blackColor().withAlpha(0));
            if (base)
                base->setFrame(platform::Rect(0, platform::Screen::height(), platform::Screen::width(),
                                              platform::Screen::height()));
        },
        [self, root](bool) {
            self->dismissViewController(true);
            root->removeFromSuperview();
            if (auto closed = std::move(self->qv_closed)) closed();
        });
}
