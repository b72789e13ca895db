#include "QV_ImageBrowser_QVViewController.h"

#include "HBImageScroller.h"
#include "HBImageViewList.h"
#include "Image.h"
#include "ImageView.h"
#include "Log.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "QV_ZPMessageObject.h"
#include "RunLoop.h"
#include "PercentEncoding.h"
#include "View.h"
#include "ZIDadaRequestCache.h"
#include "ZPChatCellNotifications.h"

namespace {

// A picture on this device (an absolute path, percent-encoded as every
// address is) goes to the memory cache under its address, so that its page
// shows it at once instead of asking the downloader.
void imageBrowserCacheLocalPicture(const std::string& address) {
    if (address.empty() || address.front() != '/') return;
    auto& cache = ZIDadaRequestCache::shareCache();
    if (cache.getBitmapFromMemory(address)) return;
    const std::string path = platform::PercentEncoding::decode(address).value_or(address);
    if (auto image = platform::Image::fromFile(path, 0, platform::kFullViewBound))
        cache.storeBitmapToMemory(image, address);
    else
        ZPLOG_INFO("image browser: a picture of this device does not decode");
}

} // namespace

QV_ImageBrowser_QVViewController::QV_ImageBrowser_QVViewController() = default;

QV_ImageBrowser_QVViewController::~QV_ImageBrowser_QVViewController() = default;

std::shared_ptr<QV_ImageBrowser_QVViewController>
QV_ImageBrowser_QVViewController::show(const std::shared_ptr<platform::ViewController>& presenting,
                                       std::weak_ptr<ImageBrowserVCDelegate> delegate, int type,
                                       std::vector<MsgRef> contentArray, int64_t index,
                                       const std::function<std::vector<std::string>()>& imagesBlock) {
    std::vector<std::string> images = imagesBlock ? imagesBlock() : std::vector<std::string>();
    if (!presenting || images.empty() || index < 0 || index >= static_cast<int64_t>(images.size())) {
        ZPLOG_INFO("image browser: {} pictures, position {}: nothing to show", images.size(), index);
        return nullptr;
    }
    auto browser = std::make_shared<QV_ImageBrowser_QVViewController>();
    browser->delegate = std::move(delegate);
    browser->type = type;
    browser->contentArray = std::move(contentArray);
    browser->images = std::move(images);
    browser->index = index;
    if (type == kTypePush) {
        auto* navigation = presenting->navigationController();
        if (!navigation) {
            ZPLOG_INFO("image browser: the presenting screen is on no navigation stack");
            return nullptr;
        }
        navigation->pushViewController(browser, true);
    } else {
        presenting->presentViewController(browser, type == kTypeModal);
    }
    return browser;
}

void QV_ImageBrowser_QVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(platform::Color::blackColor());
    imageList = HBImageViewList::initWithFrame(root->bounds());
    root->addSubview(imageList);
    for (const auto& address : images) imageBrowserCacheLocalPicture(address);
    imageList->QV_addImagesURL(images);
    imageList->QV_setIndex(static_cast<int32_t>(index));
    auto self = std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this());
    imageList->QV_addTarget({self, &QV_ImageBrowser_QVViewController::tappedOnce});
    // A page's long-press sheet reads a QR code in its picture for us.
    std::weak_ptr<QV_ImageBrowser_QVViewController> weak = self;
    for (const auto& page : imageList->qv_imageViews()) {
        page->qrCodeAction = [weak](const std::string& text) {
            if (auto browser = weak.lock()) browser->QV_qrCodeRead(text);
        };
    }
}

int64_t QV_ImageBrowser_QVViewController::currentIndex() const { return imageList ? imageList->prePage() : index; }

void QV_ImageBrowser_QVViewController::QV_qrCodeRead(const std::string& text) {
    if (text.empty() || delegate.expired()) return;
    // A second later the browser closes and hands the text on, so that what
    // the code opens (a profile, a page, a payment) comes up over the chat
    // rather than under the browser.
    std::weak_ptr<QV_ImageBrowser_QVViewController> weak =
        std::static_pointer_cast<QV_ImageBrowser_QVViewController>(shared_from_this());
    platform::RunLoop::main().postAfter(kQrCodeHandOverSeconds, [weak, text] {
        auto browser = weak.lock();
        if (!browser) return;
        auto listener = browser->delegate.lock();
        browser->close();
        if (listener) listener->QV_imageBrowserVCQRCodeAction(text);
    });
}

void QV_ImageBrowser_QVViewController::tappedOnce(platform::ImageView&) { close(); }

void QV_ImageBrowser_QVViewController::close() {
    if (closed_) return;
    closed_ = true;
    auto keep = shared_from_this();
    const int64_t shown = currentIndex();
    MsgRef msg = shown >= 0 && shown < static_cast<int64_t>(contentArray.size())
                     ? contentArray[static_cast<size_t>(shown)]
                     : nullptr;
    if (type == kTypePush) {
        if (auto* navigation = navigationController()) navigation->popViewController(true);
    } else {
        dismissViewController(type == kTypeModal);
    }
    if (auto listener = delegate.lock()) listener->QV_dismissImageBrowserVC();
    if (msg) platform::post(zpchatcells::kImageDidTouchEndNotification, msg);
}
