#pragma once

#include "Image.h"
#include "QV_KKImageToolBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ScrollView;
class View;
} // namespace platform

class QV_KKToolBarItem;

// The editor's sticker tool: a sideways-scrolling row of the app's sticker
// pictures; a tap places that sticker in the middle of the image, where it
// is moved, scaled, turned and deleted (QV_KKEmoticonView). On apply the
// stickers are drawn into the image at its own size. Main thread only.
class QV_KKEmoticonTool : public QV_KKImageToolBase {
public:
    static constexpr double kItemWidth = 70;

    using QV_KKImageToolBase::QV_KKImageToolBase;
    ~QV_KKEmoticonTool() override;

    static const QV_KKToolClass& toolClass();
    static std::string defaultTitle();
    static platform::ImageRef defaultIconImage();
    static uint64_t orderNum();
    // The row's picture names, in order (a name with no picture is left out).
    static const std::vector<std::string>& emoticonNames();

    void setup() override;
    void cleanup() override;
    // No sticker active, then the stickers over the starting image on the
    // next turn of the main loop.
    void executeWithCompletionBlock(Completion completion) override;

    void setEmoticonMenu();
    void tappedEmoticonPanel(QV_KKToolBarItem& item);

    platform::ImageRef originalImage;
    std::shared_ptr<platform::View> workingView;
    std::shared_ptr<platform::ScrollView> menuScroll;
};
