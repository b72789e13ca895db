#include "QV_ZPActionSheet_QVVC.h"

#include "Button.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"

namespace {

std::shared_ptr<platform::Button> actionSheetRow(const platform::Rect& frame, const std::string& title,
                                                 const platform::ImageRef& icon) {
    auto row = std::make_shared<platform::Button>(frame);
    row->setBackgroundColor(platform::Color::whiteColor());
    row->setBackgroundImage(platform::Image::solidColor(QV_ZPActionSheet_QVVC::gapColor(), {1, 1}),
                            platform::ControlState::Highlighted);
    row->setTitle(title);
    row->setTitleColor(QV_ZPActionSheet_QVVC::rowTextColor());
    row->titleLabel()->setFont(platform::Font::systemFont(16));
    if (icon) {
        row->setImage(icon->resized({QV_ZPActionSheet_QVVC::kIconSize, QV_ZPActionSheet_QVVC::kIconSize}));
        row->setTitleEdgeInsets({0, 8, 0, 0});
    }
    return row;
}

} // namespace

std::shared_ptr<QV_ZPActionSheet_QVVC> QV_ZPActionSheet_QVVC::initWithImages(std::vector<std::string> images,
                                                                             std::vector<std::string> names) {
    return std::make_shared<QV_ZPActionSheet_QVVC>(std::move(images), std::move(names));
}

QV_ZPActionSheet_QVVC::QV_ZPActionSheet_QVVC(std::vector<std::string> images, std::vector<std::string> names)
    : images_(std::move(images)), names_(std::move(names)) {}

QV_ZPActionSheet_QVVC::~QV_ZPActionSheet_QVVC() = default;

platform::Rect QV_ZPActionSheet_QVVC::panelFrame(bool shown) const {
    const double height = static_cast<double>(names_.size()) * kRowHeight + kCancelGap + kRowHeight +
                          platform::Screen::current().safeAreaInsets.bottom;
    const double screenHeight = platform::Screen::height();
    return {0, shown ? screenHeight - height : screenHeight, platform::Screen::width(), height};
}

void QV_ZPActionSheet_QVVC::loadView() {
    auto root = makeRootView(platform::Screen::bounds());
    setView(root);
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto sheetOf = [weak] { return std::static_pointer_cast<QV_ZPActionSheet_QVVC>(weak.lock()); };

    // The backdrop: a tap on it cancels.
    auto backdrop = std::make_shared<platform::Button>(root->bounds());
    backdrop->setBackgroundColor(backdropColor());
    backdrop->setAccessibilityLabel("QV_ZPActionSheet_QVVC.backdrop");
    backdrop->addTarget(platform::ControlEvent::TouchUpInside, [sheetOf](platform::Control&) {
        if (auto self = sheetOf()) self->cancelAction();
    });
    root->addSubview(backdrop);

    const double width = platform::Screen::width();
    panel = std::make_shared<platform::View>(panelFrame(false));
    panel->setBackgroundColor(gapColor());
    root->addSubview(panel);
    rowButtons.clear();
    for (size_t i = 0; i < names_.size(); ++i) {
        const std::string icon = i < images_.size() ? images_[i] : std::string();
        auto row = actionSheetRow(platform::Rect(0, static_cast<double>(i) * kRowHeight, width, kRowHeight),
                                  names_[i], icon.empty() ? nullptr : QV_SkinManage::imageNamed(icon));
        const int index = static_cast<int>(i);
        row->addTarget(platform::ControlEvent::TouchUpInside, [sheetOf, index](platform::Control&) {
            if (auto self = sheetOf()) self->didSelectRow(index);
        });
        panel->addSubview(row);
        rowButtons.push_back(row);
        if (i > 0) {
            auto rule = std::make_shared<platform::View>(
                platform::Rect(0, static_cast<double>(i) * kRowHeight, width, kRuleHeight));
            rule->setBackgroundColor(gapColor());
            rule->setUserInteractionEnabled(false);
            panel->addSubview(rule);
        }
    }
    const double cancelTop = static_cast<double>(names_.size()) * kRowHeight + kCancelGap;
    // White down to the screen's foot, below Cancel.
    auto foot = std::make_shared<platform::View>(
        platform::Rect(0, cancelTop, width, panel->bounds().height() - cancelTop));
    foot->setBackgroundColor(platform::Color::whiteColor());
    panel->addSubview(foot);
    cancelButton = actionSheetRow(platform::Rect(0, cancelTop, width, kRowHeight), localized(kCancelKey), nullptr);
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [sheetOf](platform::Control&) {
        if (auto self = sheetOf()) self->cancelAction();
    });
    panel->addSubview(cancelButton);

    backdrop->setAlpha(0);
    platform::View::animate(kSlideDuration, 0, {platform::AnimationCurve::EaseOut}, [this, backdrop] {
        backdrop->setAlpha(1);
        panel->setFrame(panelFrame(true));
    });
}

void QV_ZPActionSheet_QVVC::didSelectRow(int index) {
    if (index < 0 || static_cast<size_t>(index) >= names_.size()) return;
    close(index);
}

void QV_ZPActionSheet_QVVC::cancelAction() { close(-1); }

void QV_ZPActionSheet_QVVC::close(int index) {
    if (closing_ || !isViewLoaded()) return;
    closing_ = true;
    auto self = std::static_pointer_cast<QV_ZPActionSheet_QVVC>(shared_from_this());
    auto root = view();
    platform::View::animate(
        kSlideDuration, 0, {platform::AnimationCurve::EaseIn},
        [this, root] {
            for (const auto& sub : root->subviews())
                if (sub != panel) sub->setAlpha(0);
            panel->setFrame(panelFrame(false));
        },
        [self, root, index](bool) {
            root->removeFromSuperview();
            if (index < 0) return;
            platform::RunLoop::main().postAfter(kReportDelay, [self, index] {
                if (auto d = self->delegate.lock()) d->actionSheet(*self, index);
            });
        });
}
