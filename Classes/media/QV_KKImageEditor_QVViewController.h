#pragma once

#include "Image.h"
#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
} // namespace platform

// Told the picture the person finished editing.
class QV_KKImageEditor_QVViewControllerDelegate {
public:
    virtual ~QV_KKImageEditor_QVViewControllerDelegate() = default;
    virtual void imageDidFinishEdittingWithImage(const platform::ImageRef& image) = 0;
};

// The image editor, so far in its least form: the picture over black,
// fitted to the body, a back button that closes it with nothing told, and
// "ZP_Finish" in the header that hands the picture to the delegate and
// closes the editor. It is presented modally, in a navigation controller of
// its own (present() does it over the top screen).
//
// initWithImage(image, delegate), then present(). Main thread only.
class QV_KKImageEditor_QVViewController : public TGBaseViewController {
public:
    static constexpr const char* kFinishLabel = "imageEditor.finish";

    static std::shared_ptr<QV_KKImageEditor_QVViewController> initWithImage(
        platform::ImageRef image, std::weak_ptr<QV_KKImageEditor_QVViewControllerDelegate> delegate);

    QV_KKImageEditor_QVViewController();
    ~QV_KKImageEditor_QVViewController() override;

    // Over the top screen of the app's navigation stack, in a navigation
    // controller of its own, animated; false when there is no stack.
    bool present();
    // The finish button: the delegate gets the picture, the editor closes.
    void finishEditing();
    void actionQuit() override;

    platform::ImageRef image;
    std::weak_ptr<QV_KKImageEditor_QVViewControllerDelegate> delegate;
    std::shared_ptr<platform::ImageView> imageView;
    std::shared_ptr<platform::Button> finishButton;

private:
    void close();
    bool finished_ = false;
};
