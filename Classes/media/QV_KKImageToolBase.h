#pragma once

#include "Image.h"
#include "QV_KKImageToolRegistry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class View;
} // namespace platform

class QV_KKImageEditor_QVViewController;

// The base of the image editor's tools. The editor makes a tool when its
// toolbar item is tapped, runs setup() as it becomes current and cleanup()
// when it stops being current; the tool-level "ZP_Finish" asks for the
// result through executeWithCompletionBlock(). The base itself is a tool
// class with no button ("toolTitle"), whose result is the image shown.
// Main thread only.
class QV_KKImageToolBase : public std::enable_shared_from_this<QV_KKImageToolBase> {
public:
    // The result image (or null), an error text (or none), extra values
    // (always null here). A tool may call it later on the main loop.
    using Completion =
        std::function<void(platform::ImageRef image, std::optional<std::string> error, std::shared_ptr<void> userInfo)>;

    // The slides of the tool panels.
    static constexpr double kPanelSlideDuration = 0.3;
    static constexpr const char* kBaseTitle = "toolTitle";

    QV_KKImageToolBase(const std::shared_ptr<QV_KKImageEditor_QVViewController>& editor,
                       const std::shared_ptr<QV_KKImageToolInfo>& info);
    virtual ~QV_KKImageToolBase();
    QV_KKImageToolBase(const QV_KKImageToolBase&) = delete;
    QV_KKImageToolBase& operator=(const QV_KKImageToolBase&) = delete;

    // Class-level values: "toolTitle", no icon, order 0.
    static std::string defaultTitle();
    static platform::ImageRef defaultIconImage();
    static uint64_t orderNum();
    static const QV_KKToolClass& toolClass();

    // Builds the tool's views (nothing here).
    virtual void setup();
    // Takes them away (nothing here).
    virtual void cleanup();
    // The image in the editor's image view, at once, no error.
    virtual void executeWithCompletionBlock(Completion completion);

    std::weak_ptr<QV_KKImageEditor_QVViewController> editor;
    std::weak_ptr<QV_KKImageToolInfo> toolInfo;

protected:
    // The tool panels' way in: from just below the editor's bottom edge to
    // where the panel stands, over 0.3 s. The panel is added to the editor's
    // view first.
    void slidePanelIn(const std::shared_ptr<platform::View>& panel);
    // ... and out the same way, the panel removed when the slide ends.
    void slidePanelOut(const std::shared_ptr<platform::View>& panel);
    // A panel with the toolbar's frame (as it stands, slide left out) and
    // colour, `height` points high at the bottom when given; not added.
    std::shared_ptr<platform::View> makePanel(double height = 0);
    // A clipping view over the image view (its frame in the editor view's
    // coordinates), added to the editor's view.
    std::shared_ptr<platform::View> makeWorkingView();
    // `image` with the working view drawn over it, at the image's own size
    // and scale: the working view scaled by image width / its width.
    platform::ImageRef renderOverlay(const platform::ImageRef& image, platform::View& workingView);
    // The translation that puts `panel` just below the editor's bottom edge.
    double offscreenOffset(const platform::View& panel) const;
};

// The table row of a tool class `Tool` (its class values and its factory),
// for the class's toolClass(): `static const QV_KKToolClass row =
// qvKKToolClassOf<Tool>("Tool"); return row;`.
template <class Tool>
QV_KKToolClass qvKKToolClassOf(const char* className, const char* baseClassName = "QV_KKImageToolBase") {
    return {className, baseClassName, &Tool::defaultTitle, &Tool::defaultIconImage, &Tool::orderNum,
            [](const std::shared_ptr<QV_KKImageEditor_QVViewController>& e,
               const std::shared_ptr<QV_KKImageToolInfo>& i) -> std::shared_ptr<QV_KKImageToolBase> {
                return std::make_shared<Tool>(e, i);
            }};
}
