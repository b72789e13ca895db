#pragma once

#include "View.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
} // namespace platform
class QV_HWTFCodeView;

// Told when the code view holds its full code.
class QV_HWTFCodeViewDelegate {
public:
    virtual ~QV_HWTFCodeViewDelegate() = default;
    virtual void codeViewInputFnish(QV_HWTFCodeView& view, const std::string& code) = 0;
};

// A code of a fixed number of characters, one per box: a large centred
// character over a thin underline. Typing goes to a hidden text field
// (number pad) under a mask that gives the field the focus when tapped;
// a longer text (a paste) is cut to the first itemCount characters, and a
// full code closes the keyboard and tells the delegate. Main thread only.
class QV_HWTFCodeView : public platform::View {
public:
    static constexpr double kFontSize = 41.5;
    static constexpr const char* kFontName = "PingFangSC-Regular";
    // The mask's colour, the face-to-face screen's background.
    static constexpr unsigned kMaskRgb = 0x181E1F;

    // initWithCount:margin: (box count, gap in points); builds the view.
    QV_HWTFCodeView(std::size_t count, double margin);
    ~QV_HWTFCodeView() override;

    std::weak_ptr<QV_HWTFCodeViewDelegate> delegate;
    std::size_t itemCount = 0;
    double itemMargin = 0;
    std::weak_ptr<platform::TextField> textField;
    std::weak_ptr<platform::Button> maskView;
    std::vector<std::shared_ptr<platform::Label>> labels;
    std::vector<std::shared_ptr<platform::View>> lines;

    // The text field's current text.
    std::string code() const;

    void layoutSubviews() override;
    // The focus asked for while the view was in no window is asked again
    // once it is in one (while the code is incomplete).
    void didMoveToWindow() override;
    // The text field's editing-changed action.
    void tfEditingChanged(platform::TextField& field);
    // Focuses the text field (the mask's touch-up).
    void clickMaskView();
    // Ends editing of the text field, then of the view.
    bool endEditing(bool force);

private:
    // The field and mask are held here; the public fields are weak, as the
    // view tree owns them.
    std::shared_ptr<platform::TextField> field_;
    std::shared_ptr<platform::Button> mask_;
};
