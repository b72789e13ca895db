#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class TextField;
} // namespace platform
class QV_ZPCommonInput_QVVC;

// Told when the button of the input screen is tapped; it reads the typed
// text from the screen's `name`.
class QV_ZPCommonInput_QVVCDelegate {
public:
    virtual ~QV_ZPCommonInput_QVVCDelegate() = default;
    virtual void commonInputVCBtnActionWithVC(QV_ZPCommonInput_QVVC& screen) = 0;
};

// A screen asking for one line of text: a header with the title and the
// back button, one white row with a caption on the left and the field on
// the right, and a wide button under it. The owner sets the texts and the
// delegate and pushes it; the view is built when it loads, and the field
// takes the keyboard when the screen has appeared. The button closes the
// screen and then tells the delegate. Main thread only.
class QV_ZPCommonInput_QVVC : public TGBaseViewController {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kButtonHeight = 44;
    // Taps on the button closer than this are dropped.
    static constexpr double kSearchTapInterval = 0.25;

    QV_ZPCommonInput_QVVC();
    ~QV_ZPCommonInput_QVVC() override;

    std::string titleStr;
    // The row's caption.
    std::string subTitle;
    // The field's placeholder.
    std::string tip;
    std::string btnTitle;
    std::weak_ptr<QV_ZPCommonInput_QVVCDelegate> delegate;

    // ---- built when the view loads
    std::shared_ptr<platform::TextField> name;
    std::shared_ptr<platform::ImageView> row;
    std::shared_ptr<platform::Button> button;

    // The button: closes the screen (actionQuit), then tells the delegate.
    void onSearch();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // A white row across the screen with the caption, a grey line at the
    // top and the bottom as asked, and the red mark of a required entry;
    // added to `parent`.
    std::shared_ptr<platform::ImageView> QV_createNoVekButton(const std::string& title, bool drawTop, bool drawBottom,
                                                              bool must, const std::shared_ptr<platform::View>& parent);

    bool focused_ = false;
};
