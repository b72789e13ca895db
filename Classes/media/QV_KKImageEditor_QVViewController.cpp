#include "QV_KKImageEditor_QVViewController.h"

#include "Button.h"
#include "ImageView.h"
#include "Log.h"
#include "NavigationController.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"
#include "ZPNavigation.h"

QV_KKImageEditor_QVViewController::QV_KKImageEditor_QVViewController() : TGBaseViewController(kScreenDefaults) {}
QV_KKImageEditor_QVViewController::~QV_KKImageEditor_QVViewController() = default;

std::shared_ptr<QV_KKImageEditor_QVViewController> QV_KKImageEditor_QVViewController::initWithImage(
    platform::ImageRef image, std::weak_ptr<QV_KKImageEditor_QVViewControllerDelegate> delegate) {
    auto editor = std::make_shared<QV_KKImageEditor_QVViewController>();
    editor->image = std::move(image);
    editor->delegate = std::move(delegate);
    editor->createHeadAndFoot();
    editor->qv_tableBody->setBackgroundColor(platform::Color::blackColor());
    editor->imageView = std::make_shared<platform::ImageView>(editor->qv_tableBody->bounds());
    editor->imageView->setContentMode(platform::ImageContentMode::AspectFit);
    editor->imageView->setImage(editor->image);
    editor->qv_tableBody->addSubview(editor->imageView);

    auto finish = std::make_shared<platform::Button>(platform::Rect(0, 0, 65, 30));
    finish->setTitle(localized("ZP_Finish"));
    finish->setTitleColor(platform::Color::whiteColor());
    finish->setAccessibilityLabel(kFinishLabel);
    std::weak_ptr<QV_KKImageEditor_QVViewController> weak = editor;
    finish->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->finishEditing();
    });
    editor->finishButton = finish;
    editor->setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(finish));
    return editor;
}

bool QV_KKImageEditor_QVViewController::present() {
    const auto navigation = ZPNavigation::appNavigator();
    if (!navigation) {
        ZPLOG_INFO("image editor: no navigation stack; not shown");
        return false;
    }
    auto own = std::make_shared<platform::NavigationController>();
    own->pushViewController(std::static_pointer_cast<platform::ViewController>(shared_from_this()), false);
    auto presenter = navigation->topViewController();
    (presenter ? presenter : std::static_pointer_cast<platform::ViewController>(navigation))
        ->presentViewController(own, true);
    return true;
}

void QV_KKImageEditor_QVViewController::finishEditing() {
    if (finished_) return;
    finished_ = true;
    // Kept while the delegate runs and the editor closes.
    auto keep = shared_from_this();
    if (auto told = delegate.lock()) told->imageDidFinishEdittingWithImage(image);
    close();
}

void QV_KKImageEditor_QVViewController::actionQuit() {
    finished_ = true;
    close();
}

void QV_KKImageEditor_QVViewController::close() {
    if (presentingViewController() || navigationController()) {
        dismissViewController(true);
        return;
    }
    TGBaseViewController::actionQuit();
}
