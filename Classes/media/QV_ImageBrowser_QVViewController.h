#pragma once

#include "ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
}
class HBImageViewList;
class QV_ZPMessageObject;

// What the image browser tells the screen that opened it.
class ImageBrowserVCDelegate {
public:
    virtual ~ImageBrowserVCDelegate() = default;
    // The text of a QR code read in the picture shown.
    virtual void QV_imageBrowserVCQRCodeAction(const std::string& text) = 0;
    // The browser has closed.
    virtual void QV_dismissImageBrowserVC() = 0;
};

// The full-screen image browser of the chat's pictures, so far in its least
// form: the widgets' pager (HBImageViewList, one zooming page per picture
// address) opened at one picture; a single tap closes it. A page's
// long-press sheet saves the picture and, when the platform's reader finds
// a QR code in it (platform::QrCodeReader), offers to read it: its text goes
// to the delegate (QV_qrCodeRead). Main thread only.
class QV_ImageBrowser_QVViewController : public platform::ViewController {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    // How the browser comes up over the presenting screen.
    enum Type : int {
        kTypePush = 0,  // pushed on the presenting screen's navigation stack
        kTypeModal = 1, // presented over the window
        kTypeZoom = 2,  // presented at once, without the sliding animation
    };

    QV_ImageBrowser_QVViewController();
    ~QV_ImageBrowser_QVViewController() override;

    // Opens the browser over `presenting` at position `index` of the
    // picture addresses `imagesBlock` answers (one per message of
    // `contentArray`, in the same order). Nothing opens (null) when the
    // list is empty, the index is outside it, or there is nothing to
    // present on.
    static std::shared_ptr<QV_ImageBrowser_QVViewController>
    show(const std::shared_ptr<platform::ViewController>& presenting, std::weak_ptr<ImageBrowserVCDelegate> delegate,
         int type, std::vector<MsgRef> contentArray, int64_t index,
         const std::function<std::vector<std::string>()>& imagesBlock);

    std::weak_ptr<ImageBrowserVCDelegate> delegate;
    int type = kTypeModal;
    std::vector<MsgRef> contentArray;
    std::vector<std::string> images;
    int64_t index = 0;
    std::shared_ptr<HBImageViewList> imageList;

    // The page shown now.
    int64_t currentIndex() const;
    // A QR code's text read in the picture shown: to the delegate.
    // A QR code read in the shown picture: the browser closes a second later
    // and the delegate gets the text.
    static constexpr double kQrCodeHandOverSeconds = 1;
    void QV_qrCodeRead(const std::string& text);
    // Closes the browser: popped or dismissed, the delegate told, and
    // zpchatcells::kImageDidTouchEndNotification posted with the message shown.
    void close();

protected:
    void viewDidLoad() override;

private:
    void tappedOnce(platform::ImageView&);
    bool closed_ = false;
};
