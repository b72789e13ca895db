#pragma once

#include "Image.h"
#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "ZPMediaNotifications.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class View;
} // namespace platform
class QV_KKImageToolBase;
class QV_KKToolBarItem;
struct QV_KKImageToolInfo;
struct QV_KKToolClass;

// Told the picture the person finished editing (after the editor closed).
class QV_KKImageEditor_QVViewControllerDelegate {
public:
    virtual ~QV_KKImageEditor_QVViewControllerDelegate() = default;
    virtual void imageDidFinishEdittingWithImage(const platform::ImageRef& image) = 0;
};

// The image editor: the picture full screen in a zooming scroll view, a
// toolbar of the tool classes (QV_KKImageToolRegistry) at the bottom, one
// tool at a time. A tool's "ZP_Finish" applies its result to the picture,
// its "ZP_Cencal" drops it; the editor's own right button closes the editor
// and hands the picture to the delegate, the left one closes it telling
// nothing. Presented modally in a navigation controller of its own
// (present()); the header is the editor's own see-through bar over the
// picture. Main thread only.
class QV_KKImageEditor_QVViewController : public TGBaseViewController,
                                          public platform::ScrollViewDelegate {
public:
    // Accessibility labels of the header buttons (the right one is also
    // finishButton while no tool is current).
    static constexpr const char* kFinishLabel = "imageEditor.finish";
    static constexpr const char* kCancelLabel = "imageEditor.cancel";
    static constexpr const char* kMenuLabel = "imageEditor.menu";
    static constexpr const char* kEditDoneNotification = zpmedia::kTextEditDone.text;
    static constexpr double kToolItemWidth = 55;
    static constexpr double kToolbarSlideDuration = 0.3;
    static constexpr double kToolItemFadeDuration = 0.3;
    static constexpr double kToolItemTappedAlpha = 0.2;
    static constexpr double kZoomLockFactor = 0.7;
    static constexpr double kHeaderTitleSize = 17;

    // A copy of `image` to edit; the delegate is held weakly.
    static std::shared_ptr<QV_KKImageEditor_QVViewController> initWithImage(
        platform::ImageRef image, std::weak_ptr<QV_KKImageEditor_QVViewControllerDelegate> delegate);

    QV_KKImageEditor_QVViewController();
    ~QV_KKImageEditor_QVViewController() override;

    // Class-level tool values of the editor itself: its record's title is
    // empty, no icon, order 0, and its subtools are every tool class.
    static std::string defaultTitle();
    static platform::ImageRef defaultIconImage();
    static uint64_t orderNum();
    static std::vector<std::shared_ptr<QV_KKImageToolInfo>> subtools();
    static const QV_KKToolClass& toolClass();

    // Over the top screen of the app's navigation stack, in a navigation
    // controller of its own, animated; false when there is no stack.
    bool present();
    // Over `presenter` the same way.
    void presentFrom(const std::shared_ptr<platform::ViewController>& presenter);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const override;

    // ---- for the tools
    // Shrinks the picture to 70 % of its fitted size and locks zooming there.
    void fixZoomScaleWithAnimated(bool animated);
    // The fitted size and normal zooming again.
    void resetZoomScaleWithAnimated(bool animated);
    // Fits the image view to its image in the scroll view.
    void resetImageViewFrame();
    // The header's buttons for the state: the tool-level pair while a tool
    // is current, else the editor-level pair.
    void updateNavigationItem();
    // The header's items (the text tool sets its own pair while typing).
    TGBaseViewController& navigationItem() { return *this; }
    // A header button titled `title` (white) that runs `action`.
    static std::shared_ptr<platform::Button> barButton(const std::string& title, std::function<void()> action);

    // ---- the toolbar and the tools
    void tappedToolMenuItem(QV_KKToolBarItem& item);
    void setCurrentTool(std::shared_ptr<QV_KKImageToolBase> tool);
    const std::shared_ptr<QV_KKImageToolBase>& currentTool() const { return currentTool_; }
    // The tool-level "ZP_Finish": the tool's result becomes the picture.
    // Ignored while a result is pending.
    void pushedDoneBtn();
    // The tool-level "ZP_Cencal": the picture as it was, no tool current.
    void pushedCancelBtn();
    // The editor-level right button: closes, then the delegate gets the
    // picture.
    void pushedFinishBtn();
    // The editor-level left button: closes, telling nothing.
    void pushedCloseBtn();
    void actionQuit() override;
    // Whether a tool's result is pending.
    bool isApplying() const { return applying_; }
    // The toolbar's items, left to right.
    const std::vector<std::shared_ptr<QV_KKToolBarItem>>& toolItems() const { return toolItems_; }
    // The gap between toolbar items for `count` records (the base's row
    // counted) on a toolbar `width` wide.
    static double toolbarGap(double width, size_t count);

    // ---- platform::ScrollViewDelegate
    std::shared_ptr<platform::View> viewForZooming(platform::ScrollView& scrollView) override;
    void scrollViewDidZoom(platform::ScrollView& scrollView) override;

    // The zooming scroll view (the editor's view owns it).
    std::shared_ptr<platform::ScrollView> scrollView;
    // The current picture: the input's copy, replaced by each applied result.
    platform::ImageRef originalImage;
    std::shared_ptr<platform::ImageView> imageView;
    std::shared_ptr<platform::View> menuView;
    std::weak_ptr<QV_KKImageEditor_QVViewControllerDelegate> delegate;
    std::shared_ptr<QV_KKImageToolInfo> toolInfo;
    // The header's right and left buttons as last set by the editor.
    std::shared_ptr<platform::Button> finishButton;
    std::shared_ptr<platform::Button> cancelButton;

private:
    void buildView();
    void setMenuView();
    void refreshImageView();
    void closeEditor(bool withResult);
    void setApplying(bool applying);

    std::shared_ptr<QV_KKImageToolBase> currentTool_;
    std::vector<std::shared_ptr<QV_KKToolBarItem>> toolItems_;
    bool applying_ = false;
    bool closing_ = false;
    bool built_ = false;
};
