/*
 * Gives an image editor tool its default behaviour and the view work tools share: panels that
 * slide over the toolbar, a clipping view laid on the picture, and the drawing that merges that
 * view into a new image. The editor is held weakly, so each helper that needs it locks it per call
 * and copes when it is gone. A panel from makePanel is attached by slidePanelIn and detached by
 * slidePanelOut, while makeWorkingView attaches its view at once.
 */
#include "QV_KKImageToolBase.h"

#include "Canvas.h"
#include "ImageView.h"
#include "QV_KKImageEditorTheme.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "View.h"

QV_KKImageToolBase::QV_KKImageToolBase(const std::shared_ptr<QV_KKImageEditor_QVViewController>& editor_,
                                       const std::shared_ptr<QV_KKImageToolInfo>& info)
    : editor(editor_), toolInfo(info) {}

QV_KKImageToolBase::~QV_KKImageToolBase() = default;

std::string QV_KKImageToolBase::defaultTitle() { return kBaseTitle; }
platform::ImageRef QV_KKImageToolBase::defaultIconImage() { return nullptr; }
uint64_t QV_KKImageToolBase::orderNum() { return 0; }

const QV_KKToolClass& QV_KKImageToolBase::toolClass() {
    // Built once and kept for the program's life, so the class table can store its address. The
    // empty base name is what ends an ancestry walk.
    static const QV_KKToolClass row = qvKKToolClassOf<QV_KKImageToolBase>("QV_KKImageToolBase", "");
    return row;
}

void QV_KKImageToolBase::setup() {}
void QV_KKImageToolBase::cleanup() {}

// The completion runs before this returns. With the editor or its image view gone it gets a null
// image and still no error text, so a caller has to check the image too.
void QV_KKImageToolBase::executeWithCompletionBlock(Completion completion) {
    platform::ImageRef shown;
    if (auto e = editor.lock(); e && e->imageView) shown = e->imageView->image();
    if (completion) completion(shown, std::nullopt, nullptr);
}

double QV_KKImageToolBase::offscreenOffset(const platform::View& panel) const {
    auto e = editor.lock();
    if (!e) return 0;
    return e->view()->bounds().height() - panel.frame().y();
}

void QV_KKImageToolBase::slidePanelIn(const std::shared_ptr<platform::View>& panel) {
    auto e = editor.lock();
    if (!e || !panel) return;
    e->view()->addSubview(panel);
    // The panel must start displaced, or the animation to identity would have nothing to move.
    panel->setTransform(platform::AffineTransform::translation(0, offscreenOffset(*panel)));
    platform::View::animate(kPanelSlideDuration,
                            [panel] { panel->setTransform(platform::AffineTransform::identity()); });
}

void QV_KKImageToolBase::slidePanelOut(const std::shared_ptr<platform::View>& panel) {
    if (!panel) return;
    // Measured once, before the slide. With the editor gone it is 0, so the panel stays in place
    // but is still removed at the end.
    const double offset = offscreenOffset(*panel);
    platform::View::animate(
        kPanelSlideDuration, [panel, offset] { panel->setTransform(platform::AffineTransform::translation(0, offset)); },
        [panel](bool) { panel->removeFromSuperview(); });
}

std::shared_ptr<platform::View> QV_KKImageToolBase::makePanel(double height) {
    auto e = editor.lock();
    if (!e || !e->menuView) return nullptr;
    const platform::Size size = e->menuView->bounds().size;
    const platform::Point center = e->menuView->center();
    // Zero or less means the toolbar's height. The bottom edge stays fixed: a toolbar 80 high
    // centred at y 760 ends at 800, so a height of 200 puts the panel's top at 600.
    const double h = height > 0 ? height : size.height;
    const double bottom = center.y + size.height / 2;
    auto panel = std::make_shared<platform::View>(platform::Rect(center.x - size.width / 2, bottom - h, size.width, h));
    panel->setBackgroundColor(QV_KKImageEditorTheme::theme().toolbarColor);
    panel->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleTopMargin);
    return panel;
}

std::shared_ptr<platform::View> QV_KKImageToolBase::makeWorkingView() {
    auto e = editor.lock();
    if (!e || !e->imageView) return nullptr;
    auto root = e->view();
    // The image view's frame is in its superview's coordinates, so it is converted before being
    // used in the editor's view.
    const platform::Rect frame = e->imageView->superview()
                                     ? e->imageView->superview()->convertRectTo(e->imageView->frame(), root.get())
                                     : e->imageView->frame();
    auto working = std::make_shared<platform::View>(frame);
    working->setClipsToBounds(true);
    root->addSubview(working);
    return working;
}

platform::ImageRef QV_KKImageToolBase::renderOverlay(const platform::ImageRef& image, platform::View& workingView) {
    if (!image) return nullptr;
    const platform::Size size = image->size();
    platform::Canvas canvas(size, image->scale());
    canvas.drawImage(*image, platform::Rect(0, 0, size.width, size.height));
    const double width = workingView.bounds().width();
    // Guards the division below; a working view without width yields the picture with no overlay.
    if (width > 0) {
        // An image 1200 wide under a view 300 wide gives 4. Height uses the same factor, so both
        // need the same proportions.
        const double k = size.width / width;
        canvas.save();
        canvas.scaleBy(k, k);
        // The working view drawn at its own origin.
        const platform::Rect frame = workingView.frame();
        // Follows the scaling, so the offset is in view units: x 20 at factor 4 shifts by 80 in
        // the image.
        canvas.translate(-frame.x(), -frame.y());
        workingView.render(canvas);
        canvas.restore();
    }
    return canvas.makeImage();
}
