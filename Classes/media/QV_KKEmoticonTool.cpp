/*
 * Runs one sticker session in the editor. setup() takes the starting image, locks the zoom and
 * builds the picture row and the overlay; taps in the row add stickers to that overlay, and
 * applying renders it over the starting image. cleanup() releases the zoom and takes the overlay
 * and the row away. The callbacks hold the tool weakly, so a tap or a posted apply does not keep
 * it alive.
 */
#include "QV_KKEmoticonTool.h"

#include "ImageView.h"
#include "QV_KKEmoticonView.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_KKToolBarItem.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "ScrollView.h"

#include <algorithm>

using platform::Rect;

QV_KKEmoticonTool::~QV_KKEmoticonTool() = default;

const QV_KKToolClass& QV_KKEmoticonTool::toolClass() {
    static const QV_KKToolClass row = qvKKToolClassOf<QV_KKEmoticonTool>("QV_KKEmoticonTool");
    return row;
}

std::string QV_KKEmoticonTool::defaultTitle() { return localized("ZP_ImageEditAddImage"); }

platform::ImageRef QV_KKEmoticonTool::defaultIconImage() { return QV_SkinManage::imageNamed("ToolEmoicon"); }

uint64_t QV_KKEmoticonTool::orderNum() { return 3; }

const std::vector<std::string>& QV_KKEmoticonTool::emoticonNames() {
    static const std::vector<std::string> names = {"banzai_search", "1001", "1002", "1003", "1004", "1005",
                                                   "1006",          "1007", "1008", "1009", "1010"};
    return names;
}

void QV_KKEmoticonTool::setup() {
    auto ed = editor.lock();
    if (!ed) return;
    originalImage = ed->originalImage;
    ed->fixZoomScaleWithAnimated(true);
    // The row copies the toolbar's frame and colour; the editor calls setup() before it slides the
    // toolbar away, so the frame is still the resting one.
    menuScroll = std::make_shared<platform::ScrollView>(ed->menuView->frame());
    menuScroll->setBackgroundColor(ed->menuView->backgroundColor());
    menuScroll->setShowsHorizontalScrollIndicator(false);
    ed->view()->addSubview(menuScroll);
    workingView = makeWorkingView();
    setEmoticonMenu();
    slidePanelIn(menuScroll);
}

void QV_KKEmoticonTool::setEmoticonMenu() {
    double x = 0;
    const double h = menuScroll->bounds().height();
    std::weak_ptr<QV_KKEmoticonTool> weak = std::static_pointer_cast<QV_KKEmoticonTool>(shared_from_this());
    for (const auto& name : emoticonNames()) {
        auto picture = QV_SkinManage::imageNamed(name);
        // A skipped name does not advance x, so the row has no hole: ten pictures out of eleven
        // end at 700.
        if (!picture) continue;
        auto item = QV_KKToolBarItem::make(
            Rect(x, 0, kItemWidth, h),
            [weak](QV_KKToolBarItem& tapped) {
                if (auto self = weak.lock()) self->tappedEmoticonPanel(tapped);
            },
            nullptr);
        item->iconView->setImage(picture);
        item->setAccessibilityLabel(name);
        menuScroll->addSubview(item);
        x += kItemWidth;
    }
    // At least one point wider than the row, so there is something to scroll even when the
    // pictures do not fill it: eleven items make 770, and a 1024-point row gets a content width of
    // 1025.
    menuScroll->setContentSize({std::max(x, menuScroll->bounds().width() + 1), 0});
}

void QV_KKEmoticonTool::tappedEmoticonPanel(QV_KKToolBarItem& item) {
    if (!workingView || !item.iconView || !item.iconView->image()) return;
    auto sticker = QV_KKEmoticonView::initWithImage(
        item.iconView->image(), std::static_pointer_cast<QV_KKEmoticonTool>(shared_from_this()));
    sticker->setCenter(platform::Point{workingView->bounds().width() / 2, workingView->bounds().height() / 2});
    workingView->addSubview(sticker);
    QV_KKEmoticonView::setActiveEmoticonView(sticker);
}

void QV_KKEmoticonTool::executeWithCompletionBlock(Completion completion) {
    // Deactivated before rendering, so the buttons and the border do not end up in the picture.
    QV_KKEmoticonView::setActiveEmoticonView(nullptr);
    std::weak_ptr<QV_KKEmoticonTool> weak = std::static_pointer_cast<QV_KKEmoticonTool>(shared_from_this());
    platform::RunLoop::main().post([weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self || !completion) return;
        completion(self->workingView ? self->renderOverlay(self->originalImage, *self->workingView) : self->originalImage,
                   std::nullopt, nullptr);
    });
}

void QV_KKEmoticonTool::cleanup() {
    if (auto ed = editor.lock()) ed->resetZoomScaleWithAnimated(true);
    // The active sticker is shared by the whole process, so it is cleared here only if it belongs
    // to this tool.
    if (auto active = QV_KKEmoticonView::activeEmoticonView(); active && active->tool.lock().get() == this)
        QV_KKEmoticonView::setActiveEmoticonView(nullptr);
    if (workingView) workingView->removeFromSuperview();
    if (menuScroll) slidePanelOut(menuScroll);
}
