#pragma once

#include "Image.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_PhotoView.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "ScrollView.h"
#include "ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class QV_ZPMessageObject;

// What the image browser tells the screen that opened it.
class ImageBrowserVCDelegate {
public:
    virtual ~ImageBrowserVCDelegate() = default;
    // The text of a QR code read in the picture shown (the browser has
    // closed by then).
    virtual void QV_imageBrowserVCQRCodeAction(const std::string& text) = 0;
    // The browser is closing.
    virtual void QV_dismissImageBrowserVC() = 0;
    // A screen that does not take QR codes says so: a code read in its
    // browser then changes nothing and the browser stays open.
    virtual bool handlesQRCodes() const { return true; }
};

// The full-screen image browser: black, one zooming page (QV_PhotoView) per
// picture, swiped sideways. Pages are made when they are first shown: the
// opening one, then each one swiped to; a page swiped away goes back to
// zoom 1. A tap closes the browser; a long press on a page offers to read a
// QR code in its picture (the text goes to the delegate a second later, on
// the run loop's clock, and the browser closes), to edit the picture (the
// edit shows on the page only: nothing is saved or sent) or to save it to
// the photo album. The status bar hides half a second after opening and
// shows half a second after the browser's view starts to disappear. Main
// thread only.
class QV_ImageBrowser_QVViewController : public platform::ViewController,
                                         public platform::ScrollViewDelegate,
                                         public QV_PhotoViewDelegate,
                                         public QV_ZPActionSheet_QVVCDelegate,
                                         public QV_KKImageEditor_QVViewControllerDelegate {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    // A picture: an image, or its address (a web address or a file path);
    // anything else (monostate) gets no page.
    using Item = std::variant<std::monostate, platform::ImageRef, std::string>;

    // How the browser comes up over the screen that opens it.
    enum Type : int {
        kTypePush = 0,  // pushed on its navigation stack, animated; popped on closing
        kTypeModal = 1, // presented over it, animated; dismissed on closing, after the
                        // viewed notice (zpchatcells::kImageDidTouchEndNotification)
        kTypeChild = 2, // the view laid over its window, the browser its child
    };

    static constexpr double kStatusBarDelay = 0.5;
    // A QR code read: the browser closes and the delegate gets the text
    // this long after.
    static constexpr double kQrCodeHandOverSeconds = 1;
    // The long-press menu's rows.
    static constexpr int kRowReadQRCode = 0;
    static constexpr int kRowEdit = 1;
    static constexpr int kRowSave = 2;

    QV_ImageBrowser_QVViewController();
    ~QV_ImageBrowser_QVViewController() override;

    // Opens a browser over `handleVC` at position `index` of the pictures
    // `imagesBlock` answers; null (nothing shown) for no pictures, a
    // position outside them, or nowhere to show it.
    static std::shared_ptr<QV_ImageBrowser_QVViewController>
    show(const std::shared_ptr<platform::ViewController>& handleVC, std::weak_ptr<ImageBrowserVCDelegate> delegate,
         int type, std::vector<MsgRef> contentArray, int64_t index,
         const std::function<std::vector<Item>()>& imagesBlock);
    // The same for picture addresses.
    static std::shared_ptr<QV_ImageBrowser_QVViewController>
    show(const std::shared_ptr<platform::ViewController>& handleVC, std::weak_ptr<ImageBrowserVCDelegate> delegate,
         int type, std::vector<MsgRef> contentArray, int64_t index,
         const std::function<std::vector<std::string>()>& imagesBlock);

    // One slot per picture: null until its page is made.
    std::vector<std::shared_ptr<QV_PhotoView>> subViewArray;
    std::weak_ptr<ImageBrowserVCDelegate> delegate;
    // The records behind the pictures; the one at `index` goes with the
    // viewed notice.
    std::vector<MsgRef> contentArray;
    std::shared_ptr<platform::ScrollView> scrollView;
    std::weak_ptr<platform::ViewController> handleVC;
    int type = kTypeModal;
    int64_t index = 0;
    // The page shown now.
    std::shared_ptr<QV_PhotoView> currentPhotoView;

    const std::vector<Item>& imagesArray() const { return imagesArray_; }
    // Sets the pictures and builds the pager at `index`.
    void setImagesArray(std::vector<Item> images);
    // The addresses among the pictures, in order (for the openers' checks).
    std::vector<std::string> imageAddresses() const;
    // The position of the page shown now.
    int64_t currentIndex() const;
    // The long-press menu last shown.
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionSheetVC;
    // The editor last opened from the menu.
    std::shared_ptr<QV_KKImageEditor_QVViewController> editorVC;

    // Makes page i unless it exists (or i is outside the pictures).
    void loadPhote(int64_t i);
    // Opens the long-press menu over the browser.
    void showActionSheet();
    // Menu row 0: reads the QR code in the shown picture.
    void readQRCode();
    // Menu row 2.
    void saveImageToPhotos(const platform::ImageRef& image);
    // Closes the browser as its type says (see Type).
    void close();
    // The back key closes the browser as a tap does (the long-press menu
    // and the editor over it close first, being on top).
    bool handleBack() override {
        close();
        return true;
    }

    // ---- QV_PhotoViewDelegate
    void tapHiddenQV_PhotoView() override { close(); }
    void longPressQV_PhotoView(const platform::ImageRef& image) override;
    // ---- QV_ZPActionSheet_QVVCDelegate
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int row) override;
    // ---- the editor's result: shown on the page, then the menu again
    void imageDidFinishEdittingWithImage(const platform::ImageRef& image) override;
    // ---- the pager: the page whose middle is nearest becomes current
    void scrollViewDidScroll(platform::ScrollView& pager) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    bool present(const std::shared_ptr<platform::ViewController>& opener);
    void buildPager();
    void openEditor();
    void handOverQRCode(const std::string& text);
    // The picture on the page shown now (null while none).
    platform::ImageRef currentImage() const;

    std::vector<Item> imagesArray_;
    bool closed_ = false;
    // The editor answered while still over the browser: the menu opens
    // again once the browser shows.
    bool menuAfterEdit_ = false;
};
