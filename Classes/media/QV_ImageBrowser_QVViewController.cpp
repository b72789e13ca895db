// The image browser: opening by type, the lazily made pages and the
// swiping between them, the long-press menu (read a QR code, edit, save)
// and closing.

#include "QV_ImageBrowser_QVViewController.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Application.h"
#include "ImageView.h"
#include "Log.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QrCodeReader.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "View.h"
#include "Window.h"
#include "ZPChatCellNotifications.h"
#include "ZPServer.h"

#include <cmath>

QV_ImageBrowser_QVViewController::QV_ImageBrowser_QVViewController() = default;

QV_ImageBrowser_QVViewController::~QV_ImageBrowser_QVViewController() = default;

std::shared_ptr<QV_ImageBrowser_QVViewController>
QV_ImageBrowser_QVViewController::show(const std::shared_ptr<platform::ViewController>& handleVC,
                                       std::weak_ptr<ImageBrowserVCDelegate> delegate, int type,
                                       std::vector<MsgRef> contentArray, int64_t index,
                                       const std::function<std::vector<std::string>()>& imagesBlock) {
    // Capturing imagesBlock by reference relies on the other show running the block before it
    // returns and not keeping it. The lambda's vector<Item> result also picks that overload, so
    // this does not call itself.
    return show(handleVC, std::move(delegate), type, std::move(contentArray), index, [&imagesBlock] {
        std::vector<Item> items;
        if (imagesBlock)
            for (auto& address : imagesBlock()) items.emplace_back(std::move(address));
        return items;
    });
}

std::shared_ptr<QV_ImageBrowser_QVViewController>
QV_ImageBrowser_QVViewController::show(const std::shared_ptr<platform::ViewController>& handleVC,
                                       std::weak_ptr<ImageBrowserVCDelegate> delegate, int type,
                                       std::vector<MsgRef> contentArray, int64_t index,
                                       const std::function<std::vector<Item>()>& imagesBlock) {
    std::vector<Item> images = imagesBlock ? imagesBlock() : std::vector<Item>();
    // The position is checked against the pictures, not against contentArray, which may have
    // another length. With 3 pictures, 2 is the last position taken and 3 is refused.
    if (!handleVC || images.empty() || index < 0 || index >= static_cast<int64_t>(images.size())) {
        ZPLOG_INFO("image browser: {} pictures, position {}: nothing to show", images.size(), index);
        return nullptr;
    }
    // The order matters: index goes in before setImagesArray, which scrolls to it and makes its
    // page at once, and type before present, which chooses by it. The browser must already be held
    // by a shared_ptr, as buildPager calls shared_from_this.
    auto browser = std::make_shared<QV_ImageBrowser_QVViewController>();
    browser->delegate = std::move(delegate);
    browser->contentArray = std::move(contentArray);
    browser->index = index;
    browser->setImagesArray(std::move(images));
    browser->type = type;
    browser->handleVC = handleVC;
    if (!browser->present(handleVC)) return nullptr;
    std::weak_ptr<QV_ImageBrowser_QVViewController> weak = browser;
    // A browser closed within the delay must not hide the bar afterwards, so the timer holds it
    // weakly and looks at closed_ first.
    platform::RunLoop::main().postAfter(kStatusBarDelay, [weak] {
        if (auto self = weak.lock(); self && !self->closed_) platform::Application::shared().setStatusBarHidden(true);
    });
    return browser;
}

bool QV_ImageBrowser_QVViewController::present(const std::shared_ptr<platform::ViewController>& opener) {
    auto self = shared_from_this();
    switch (type) {
    case kTypePush: {
        auto* navigation = opener->navigationController();
        if (!navigation) {
            ZPLOG_INFO("image browser: the opening screen is on no navigation stack");
            return false;
        }
        navigation->pushViewController(self, true);
        return true;
    }
    case kTypeChild: {
        // isViewLoaded is asked first so that view() is not called on an opener whose view is not
        // loaded.
        platform::Window* window = opener->isViewLoaded() ? opener->view()->window() : nullptr;
        if (!window) {
            ZPLOG_INFO("image browser: the opening screen is in no window");
            return false;
        }
        view()->setFrame(platform::Screen::bounds());
        // The view's parent is the window while the controller's parent is the opener, so close()
        // has to undo the two separately.
        window->addSubview(view());
        opener->addChildViewController(self);
        return true;
    }
    default:
        opener->presentViewController(self, true);
        return true;
    }
}

void QV_ImageBrowser_QVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(platform::Color::blackColor());
    // A tap on the black around a picture closes the browser too; a tap on
    // the picture is its page's (which tells of single taps only once a
    // double tap has failed).
    std::weak_ptr<QV_ImageBrowser_QVViewController> weak =
        std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this());
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // With no current page, or a page whose picture has no image yet, a tap anywhere counts.
    // Otherwise only a touch outside the picture's bounds does, measured in the picture's own
    // coordinates. A browser that is gone refuses.
    tap->shouldBegin = [weak](platform::GestureRecognizer& r) {
        auto self = weak.lock();
        if (!self || !self->currentPhotoView) return bool(self);
        const auto& picture = self->currentPhotoView->imageView();
        return !picture->image() || !picture->bounds().contains(r.locationInView(picture.get()));
    };
    tap->addTarget([weak](platform::GestureRecognizer& r) {
        auto self = weak.lock();
        if (self && r.state() == platform::GestureRecognizer::State::Ended) self->close();
    });
    root->addGestureRecognizer(tap);
}

void QV_ImageBrowser_QVViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!menuAfterEdit_) return;
    // Cleared before the menu opens, so one finished edit brings it back once and the next
    // appearance finds the flag false.
    menuAfterEdit_ = false;
    showActionSheet();
}

void QV_ImageBrowser_QVViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Captures nothing of the browser, so the bar comes back even if the browser has been freed by
    // then.
    platform::RunLoop::main().postAfter(kStatusBarDelay,
                                        [] { platform::Application::shared().setStatusBarHidden(false); });
}

// ---- the pager

void QV_ImageBrowser_QVViewController::setImagesArray(std::vector<Item> images) {
    imagesArray_ = std::move(images);
    buildPager();
}

// Pictures that are not addresses are skipped, so positions can shift: an image followed by "a"
// and "b" gives "a" at 0, though it is at 1 in imagesArray_.
std::vector<std::string> QV_ImageBrowser_QVViewController::imageAddresses() const {
    std::vector<std::string> addresses;
    for (const auto& item : imagesArray_)
        if (const auto* address = std::get_if<std::string>(&item)) addresses.push_back(*address);
    return addresses;
}

// Can run again for a new set of pictures: the scroll view is kept, the old pages are taken off
// and the slots start out null. Just the page at index is made here; the others wait for
// scrollViewDidScroll.
void QV_ImageBrowser_QVViewController::buildPager() {
    auto root = view();
    if (!scrollView) {
        scrollView = std::make_shared<platform::ScrollView>(platform::Screen::bounds());
        scrollView->setPagingEnabled(true);
        scrollView->setShowsHorizontalScrollIndicator(false);
        scrollView->setShowsVerticalScrollIndicator(false);
        scrollView->setDelegate(std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this()));
        root->addSubview(scrollView);
    }
    for (const auto& page : subViewArray)
        if (page) page->removeFromSuperview();
    currentPhotoView.reset();
    // Offsets here use the screen's width, while loadPhote places pages by the scroll view's own
    // width. The two must agree, or pages and paging stops drift apart.
    const double width = platform::Screen::width();
    const auto count = static_cast<double>(imagesArray_.size());
    // Sideways only.
    scrollView->setContentSize({width * count, 0});
    // loadPhote checks its position against imagesArray_ but writes into subViewArray, so both
    // must have the same length before a page is made.
    subViewArray.assign(imagesArray_.size(), nullptr);
    // On a screen 400 wide with 5 pictures, index 2 gives an offset of 800 in a content 2000 wide.
    // Should this already cause a scroll callback that makes the page, the call below finds the
    // slot filled and returns.
    scrollView->setContentOffset({width * static_cast<double>(index), 0});
    loadPhote(index);
}

// A newly made page also becomes currentPhotoView, so call this only for the position being shown:
// making a neighbour in advance would point the menu at the wrong picture. An existing page
// returns early and leaves currentPhotoView alone.
void QV_ImageBrowser_QVViewController::loadPhote(int64_t i) {
    if (i < 0 || i >= static_cast<int64_t>(imagesArray_.size())) return;
    auto& slot = subViewArray[static_cast<size_t>(i)];
    if (slot) return;
    const platform::Rect frame(scrollView->frame().width() * static_cast<double>(i), 0, view()->bounds().width(),
                               view()->bounds().height());
    // The first picture's kind decides how every page is made.
    const Item& item = imagesArray_[static_cast<size_t>(i)];
    std::shared_ptr<QV_PhotoView> page;
    // In a list that starts with an image, an address further on leaves page null, and the other
    // way round; a list that starts with monostate gets no pages. front() is valid because i has
    // passed the range check, so the list is not empty.
    if (std::holds_alternative<platform::ImageRef>(imagesArray_.front())) {
        if (const auto* image = std::get_if<platform::ImageRef>(&item))
            page = QV_PhotoView::initWithFrameWithPhotoImage(frame, *image);
    } else if (std::holds_alternative<std::string>(imagesArray_.front())) {
        if (const auto* address = std::get_if<std::string>(&item))
            page = QV_PhotoView::initWithFrameWithPhotoUrl(frame, *address);
    }
    // The slot stays null, so each later scroll callback at this position tries again and logs
    // again.
    if (!page) {
        ZPLOG_INFO("image browser: picture {} is of no kind a page shows", i);
        return;
    }
    page->delegate = std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this());
    scrollView->insertSubview(page, 0);
    slot = page;
    currentPhotoView = page;
}

void QV_ImageBrowser_QVViewController::scrollViewDidScroll(platform::ScrollView& pager) {
    const double w = pager.frame().width();
    if (w <= 0) return;
    const double x = pager.contentOffset().x;
    // Rounds to the nearest page, halves going up. With w = 400, x = 199 gives floor(-0.0025) + 1
    // = 0 and x = 200 gives 0 + 1 = 1. Pulled back to x = -250 it gives -2 + 1 = -1, which the
    // next line drops.
    const auto i = static_cast<int64_t>(std::floor((x - w / 2) / w)) + 1;
    if (i < 0 || i >= static_cast<int64_t>(subViewArray.size())) return;
    const auto& slot = subViewArray[static_cast<size_t>(i)];
    // The slot of a page not made yet is null, so currentPhotoView goes null here until loadPhote
    // below fills it. If no page can be made it stays null, and the menu then has no picture to
    // work on.
    if (slot != currentPhotoView) {
        if (currentPhotoView) currentPhotoView->scrollView()->setZoomScale(1, true);
        currentPhotoView = slot;
    }
    loadPhote(i);
}

// Null slots are passed over, or a null currentPhotoView would match the first page not made yet.
// Without a current page the answer is the opening position, which swiping does not change.
int64_t QV_ImageBrowser_QVViewController::currentIndex() const {
    for (size_t i = 0; i < subViewArray.size(); ++i)
        if (subViewArray[i] && subViewArray[i] == currentPhotoView) return static_cast<int64_t>(i);
    return index;
}

// ---- the long-press menu

platform::ImageRef QV_ImageBrowser_QVViewController::currentImage() const {
    // Null both when there is no page and when the page has no image yet; readQRCode and
    // openEditor check for it.
    return currentPhotoView ? currentPhotoView->imageView()->image() : nullptr;
}

// The picture handed over is not used: each menu row asks currentImage() when it is chosen.
void QV_ImageBrowser_QVViewController::longPressQV_PhotoView(const platform::ImageRef&) { showActionSheet(); }

void QV_ImageBrowser_QVViewController::showActionSheet() {
    // The order of the titles must match kRowReadQRCode, kRowEdit and kRowSave (0, 1, 2), since
    // actionSheet is told only the row's number.
    actionSheetVC = QV_ZPActionSheet_QVVC::initWithImages(
        {}, {localized("ZP_IdentifyTheQrCode"), localized("ZP_ImageEditTitle"), localized("ImageBrowser_save")});
    actionSheetVC->delegate = std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this());
    presentViewController(actionSheetVC, false);
}

void QV_ImageBrowser_QVViewController::actionSheet(QV_ZPActionSheet_QVVC&, int row) {
    switch (row) {
    case kRowReadQRCode:
        readQRCode();
        break;
    case kRowEdit:
        openEditor();
        break;
    case kRowSave:
        saveImageToPhotos(currentImage());
        break;
    default:
        break;
    }
}

// Having no picture and finding no code in one are told apart by different messages. Only a code
// that was read goes on to handOverQRCode.
void QV_ImageBrowser_QVViewController::readQRCode() {
    const platform::ImageRef image = currentImage();
    if (!image) {
        auto alert = platform::AlertController::make(localized("ZP_ScanResults"), localized("ZP_Haven'tQrCode"));
        alert->addAction({localized("ZP_Confirm"), platform::AlertActionStyle::Default, {}});
        alert->show();
        return;
    }
    const auto text = platform::QrCodeReader::read(image);
    if (!text) {
        AppDelegateHooks::shared().showAlert(localized("ZP_NoQrCode"));
        return;
    }
    handOverQRCode(*text);
}

void QV_ImageBrowser_QVViewController::handOverQRCode(const std::string& text) {
    auto listener = delegate.lock();
    // A screen that takes no codes leaves the browser open.
    if (!listener || !listener->handlesQRCodes()) return;
    // What the code opens (a profile, a page, a payment) comes up over the
    // opening screen, not under the browser.
    std::weak_ptr<QV_ImageBrowser_QVViewController> weak =
        std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this());
    platform::RunLoop::main().postAfter(kQrCodeHandOverSeconds, [weak, text] {
        // Everything is looked up again, as the browser may have been closed or freed during the
        // delay, and then the text is dropped. The delegate is locked before close() so that it
        // outlives the closing, and it hears QV_dismissImageBrowserVC before it gets the text.
        auto self = weak.lock();
        if (!self || self->closed_) return;
        auto told = self->delegate.lock();
        self->close();
        if (told) told->QV_imageBrowserVCQRCodeAction(text);
    });
}

void QV_ImageBrowser_QVViewController::openEditor() {
    const platform::ImageRef image = currentImage();
    if (!image) return;
    // The browser is the editor's delegate, so the result comes back through
    // imageDidFinishEdittingWithImage.
    editorVC = QV_KKImageEditor_QVViewController::initWithImage(
        image, std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this()));
    // Presented over the browser, in a navigation controller of its own.
    auto own = std::make_shared<platform::NavigationController>();
    own->setNavigationBarHidden(true); // the editor draws its own header
    own->pushViewController(editorVC, false);
    presentViewController(own, true);
}

// A null result leaves the page as it was, but the menu still returns. If something is still
// presented over the browser, viewDidAppear opens the menu later.
void QV_ImageBrowser_QVViewController::imageDidFinishEdittingWithImage(const platform::ImageRef& image) {
    // Shown on the page only; saving or sending it is the person's next step.
    if (currentPhotoView && image) currentPhotoView->showImage(image);
    // The menu comes back over the browser: now when the editor has gone,
    // else once the browser shows again.
    if (presentedViewController()) menuAfterEdit_ = true;
    else showActionSheet();
}

void QV_ImageBrowser_QVViewController::saveImageToPhotos(const platform::ImageRef& image) {
    // The callback uses nothing of the browser, so the message can appear after it has closed.
    platform::PhotoLibrary::saveImage(image, [](const platform::PhotoLibrary::SaveResult& result) {
        const bool saved = result.error == platform::PhotoLibrary::SaveError::None;
        ZPServer::sharedServer().showMsg(localized(saved ? "ImageBrowser_saveSuccess" : "ImageBrowser_saveFaild"));
    });
}

// ---- closing

void QV_ImageBrowser_QVViewController::close() {
    // A tap, the back key and a QR code can all end here, so the flag lets one call through. It is
    // set before the delegate is told, which makes a close() from inside that callback return at
    // once.
    if (closed_) return;
    closed_ = true;
    // Popping, dismissing or leaving the parent may drop the last other owner; this reference
    // keeps the object alive until the function ends.
    auto keep = shared_from_this();
    // Told while the pages still exist, so a listener asking currentIndex() gets the page shown.
    // After the clear below it would get the opening position.
    if (auto listener = delegate.lock()) listener->QV_dismissImageBrowserVC();
    for (auto& page : subViewArray)
        if (page) page->removeFromSuperview();
    // With no slots left, scrollViewDidScroll finds every position out of range and makes no page
    // during the closing.
    subViewArray.clear();
    switch (type) {
    case kTypePush:
        if (auto* navigation = navigationController()) navigation->popViewController(true);
        break;
    case kTypeModal: {
        // This is the record of the opening position, not of a page swiped to. contentArray is
        // checked by its own length, since show() does not compare it with the pictures; a missing
        // or null record means no notice.
        const MsgRef shown = index >= 0 && index < static_cast<int64_t>(contentArray.size())
                                 ? contentArray[static_cast<size_t>(index)]
                                 : nullptr;
        if (shown) platform::post(zpchatcells::kImageDidTouchEndNotification, shown);
        dismissViewController(true);
        if (scrollView) scrollView->removeFromSuperview();
        scrollView.reset();
        currentPhotoView.reset();
        break;
    }
    case kTypeChild:
        // Taken off the window without a disappearance of its own.
        view()->removeFromSuperview();
        removeFromParentViewController();
        // Started here because this way of closing does not count on viewWillDisappear to bring
        // the bar back.
        platform::RunLoop::main().postAfter(kStatusBarDelay,
                                            [] { platform::Application::shared().setStatusBarHidden(false); });
        break;
    default:
        break;
    }
}
