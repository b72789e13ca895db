#pragma once

#include "Color.h"
#include "Image.h"
#include "QV_KKImageToolBase.h"
#include "RunLoop.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class TextView;
class View;
} // namespace platform

class QV_KKTextView;

// The editor's text tool. It opens a full-width text entry over the image
// with the keyboard and a bar of seven colour dots above it; saving the
// entry places a label of that colour in the middle of the image. Labels
// are dragged, edited by a second tap and deleted by their corner button;
// on apply they are drawn into the image at its own size. One start of the
// tool makes at most one new label. Closing the entry posts
// zpmedia::kTextEditDone. Main thread only.
class QV_KKTextTool : public QV_KKImageToolBase {
public:
    static constexpr double kEntryDelay = 0.1;
    static constexpr double kEntrySlide = 600;
    static constexpr double kEntryFontSize = 30;
    static constexpr double kColorBarHeight = 44;
    static constexpr const char* kSaveLabel = "textTool.save";
    static constexpr const char* kCancelLabel = "textTool.cancel";

    using QV_KKImageToolBase::QV_KKImageToolBase;
    ~QV_KKTextTool() override;

    static const QV_KKToolClass& toolClass();
    static std::string defaultTitle();
    static platform::ImageRef defaultIconImage();
    static uint64_t orderNum();

    void setup() override;
    void cleanup() override;
    // No label active, then the labels over the starting image on the next
    // turn of the main loop.
    void executeWithCompletionBlock(Completion completion) override;

    // Opens the entry with `text` (over the editor's view, taking the
    // keyboard).
    void showTextEditView(const std::string& text);
    // The entry's Finish and Cancel in the editor's header.
    void setNavigationItem();
    // The colour dots for a new label, above the keyboard.
    void createColorButtonWithArray(const std::vector<platform::Color>& colors);
    // Finish (or return): the edited label takes the text (empty removes
    // it), or a non-empty text makes a new label.
    void textSaveBtn();
    // Cancel: the entry closes, nothing changes.
    void textCancelBtn();
    void colorButtonTapped(int index);

    platform::ImageRef originalImage;
    std::shared_ptr<platform::View> workingView;
    std::shared_ptr<platform::View> textMenuView;
    std::shared_ptr<platform::TextView> textEditView;
    std::shared_ptr<QV_KKTextView> selectedTextView;
    std::shared_ptr<platform::View> colorView;
    std::shared_ptr<platform::Button> lastButton;
    platform::Color textColor;
    std::vector<platform::Color> colors;
    double keyBoardH = 0;

private:
    void closeTextEditView();
    void placeColorView();
    double entryTop() const;

    platform::TimerToken entryTimer_;
};
