// Image views fed by the small image loader: the placeholder, the view's one
// pending request, the layouts' fitting and their cache keys. Downloads go
// through ZIDadaImageDownloader.cpp, lookups through ZIDadaRequestCache.cpp.

#include "UIImageView+ZIDadaCache.h"

#include "FileInfo.h"
#include "ImageView.h"
#include "Photo.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequestCache.h"

#include <map>

namespace zidada_view {

using platform::ImageRef;
using platform::ImageView;

// What one view waits for: the handle of its download once queued.
struct ViewRequest {
    // Null while a cache lookup runs and until the downloader hands a handle to `keep`.
    std::shared_ptr<ZIDadaOperationDelegate> handle;
};

// Each view's current request. The table holds the request; the callbacks
// of a load hold it weakly, so a request that was cancelled (or replaced)
// is gone for them.
struct ViewRequests {
    // Ordered by owner rather than by address, so an entry keeps its place after its view has
    // gone, and a new view at the same address does not match it.
    std::map<std::weak_ptr<ImageView>, std::shared_ptr<ViewRequest>, std::owner_less<>> byView;

    // Replaces an entry without cancelling its handle, so loadIntoView calls cancel first.
    std::shared_ptr<ViewRequest> begin(const std::shared_ptr<ImageView>& view) {
        // Entries of views that have gone are swept only when the table has grown past 64. With 65
        // entries, 40 of them expired, 25 stay before the new one is added.
        if (byView.size() > 64) std::erase_if(byView, [](const auto& entry) { return entry.first.expired(); });
        auto request = std::make_shared<ViewRequest>();
        byView[view] = request;
        return request;
    }

    // The view waits no more (its request came to an end).
    void end(const std::shared_ptr<ImageView>& view, const std::shared_ptr<ViewRequest>& request) {
        // Erases only if the table still holds this very request; a newer one for the same view
        // stays.
        const auto it = byView.find(view);
        if (it != byView.end() && it->second == request) byView.erase(it);
    }

    // Moves the table's reference to the caller. Once the caller lets go of it, the weak
    // references in the load's callbacks expire.
    std::shared_ptr<ViewRequest> take(const std::shared_ptr<ImageView>& view) {
        const auto it = byView.find(view);
        if (it == byView.end()) return nullptr;
        auto request = std::move(it->second);
        byView.erase(it);
        return request;
    }
};

ViewRequests& viewRequests() {
    static auto* requests = new ViewRequests();
    return *requests;
}

// The cache key of a layout's fitted image.
std::string fittedKey(const std::string& base, int32_t layout) {
    // "a.png" becomes "a.png.click" or "a.png.limit"; for any other layout it stays "a.png".
    if (layout == HBImageLayoutClick) return base + ".click";
    if (layout == HBImageLayoutLimit) return base + ".limit";
    return base;
}

// The gate for loadIntoView. applyLoaded depends on it, since it treats whatever is neither Normal
// nor Click as Limit.
bool isKnownLayout(int32_t layout) {
    return layout == HBImageLayoutNormal || layout == HBImageLayoutClick || layout == HBImageLayoutLimit;
}

// Shows an image that is already fitted; Limit gives the view its size.
void showFitted(ImageView& view, int32_t layout, const ImageRef& image) {
    // The image must not be null here. A frame at (10, 20) of 100 x 100 with a 100 x 50 image
    // becomes 100 x 50 at (10, 20), and a later Limit load fits into that smaller frame unless the
    // caller sets it back.
    if (layout == HBImageLayoutLimit) view.setFrame(platform::Rect(view.frame().origin, image->size()));
    view.setImage(image);
}

// Fits a loaded image to the view by the layout, shows it and, with the
// cache option, keeps the fitted form (with the downloaded bytes when the
// image needed no change).
void applyLoaded(ImageView& view, int32_t layout, const std::string& key, int32_t option, const ImageRef& image,
                 const std::string& data) {
    // Normal needs no fitting and stores nothing here; key, option and data go unused.
    if (layout == HBImageLayoutNormal) {
        view.setImage(image);
        return;
    }
    // The view's size is read now, when the image has arrived, not when the load was asked for.
    const ImageRef fitted = layout == HBImageLayoutClick ? Photo::getClickImage(image, view.frame().size)
                                                         : Photo::getLimitImage(image, view.frame().size);
    // Without a fitted form the placeholder stays and nothing is stored; the caller's complete
    // still gets the loaded image.
    if (!fitted) return;
    showFitted(view, layout, fitted);
    // After a cut or a scaling the downloaded bytes would describe another picture than the one
    // stored, so an empty string goes in their place.
    if (option & ZIDadaOptionCache)
        ZIDadaRequestCache::shareCache().storeBitmap(fitted, key, {}, fitted == image ? data : std::string());
}

// Both families of loading calls end here; `indirect` only picks the downloader's entry point. The
// work is split into `download`, which runs at once or after a cache miss, and `finish`, which
// takes its result. Both hold the view and the request weakly, so a pending load keeps neither
// alive.
void loadIntoView(const std::shared_ptr<ImageView>& view, const std::string& url, int32_t layout,
                  const ImageRef& placeholder, ZIDadaProcessBlock process, ZIDadaCompleteBlock complete,
                  int32_t option, bool indirect) {
    if (!view) return;
    view->setImage(placeholder);
    UIImageView_ZIDadaCache::cancel(view);
    // Checked after the placeholder and the cancel, so an unknown layout still stops the earlier
    // load. It registers no request and does not call complete.
    if (!isKnownLayout(layout)) return;

    // Registered before any lookup or download starts. A cancel during the lookup, when there is
    // no handle yet, then works by dropping this entry, which makes the callbacks return early.
    const auto request = viewRequests().begin(view);
    std::weak_ptr<ImageView> weakView = view;
    std::weak_ptr<ViewRequest> weakRequest = request;
    const std::string key = fittedKey(url, layout);

    auto download = [weakView, weakRequest, url, layout, key, option, indirect, process, complete] {
        auto finish = [weakView, weakRequest, layout, key, option, complete](
                          const ImageRef& image, const std::string& data, const std::optional<ZIDadaError>& error,
                          bool finished) {
            const auto current = weakRequest.lock();
            if (!current) return; // cancelled, or replaced by a newer request
            if (const auto shown = weakView.lock()) {
                // The request ends before complete runs, so a complete that starts another load on
                // this view finds nothing left to cancel.
                viewRequests().end(shown, current);
                // A failed load brings no image, and the placeholder stays.
                if (image) applyLoaded(*shown, layout, key, option, image, data);
            }
            // Outside the check for the view, so a load can still report after its view has gone.
            if (complete) complete(image, data, error, finished);
        };
        // Receives the handle from the downloader. If the request has been dropped by then, no
        // table entry could lead a later cancel to this handle, so it is cancelled on the spot.
        auto keep = [weakRequest](const std::shared_ptr<ZIDadaOperationDelegate>& handle) {
            if (const auto current = weakRequest.lock())
                current->handle = handle;
            else
                handle->cancel();
        };
        auto& downloader = ZIDadaImageDownloader::shareDownlader();
        if (indirect)
            downloader.downBitmapWithIndirectURL(url, process, finish, option, keep);
        else
            downloader.downBitmapWithURL(url, process, finish, option, keep);
    };

    // Only the cache bit is tested here; the whole option value goes on to the downloader.
    if (layout == HBImageLayoutNormal || !(option & ZIDadaOptionCache)) {
        download();
        return;
    }
    // On a miss the same request carries on into the download, so a cancel covers both stages.
    ZIDadaRequestCache::shareCache().getBitmap(key, [weakView, weakRequest, layout, complete, download](ImageRef image) {
        const auto current = weakRequest.lock();
        // Cancelled or replaced during the lookup: nothing is shown and no download starts.
        if (!current) return;
        if (!image) {
            download();
            return;
        }
        // The cached form is already fitted, so it is shown without another pass through Photo.
        if (const auto shown = weakView.lock()) {
            viewRequests().end(shown, current);
            showFitted(*shown, layout, image);
        }
        // A hit reports no bytes and no error, with the finished flag set.
        if (complete) complete(image, {}, std::nullopt, true);
    });
}

} // namespace zidada_view

using UIImageViewRef = UIImageView_ZIDadaCache::ImageViewRef;

// ---- addresses --------------------------------------------------------------------------------

void UIImageView_ZIDadaCache::setImageWithURL(const UIImageViewRef& view, const std::string& url) {
    // Each shorter form fills in one more default and calls the next longer one: Normal layout,
    // null placeholder, empty blocks, default options.
    setImageWithURLLayout(view, url, HBImageLayoutNormal);
}

void UIImageView_ZIDadaCache::setImageWithURLLayout(const UIImageViewRef& view, const std::string& url,
                                                    int32_t layout) {
    setImageWithURLLayoutPlaceholderImage(view, url, layout, nullptr);
}

void UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(const UIImageViewRef& view,
                                                                    const std::string& url, int32_t layout,
                                                                    const platform::ImageRef& placeholder) {
    setImageWithURLLayoutPlaceholderImageProcessComplete(view, url, layout, placeholder, {}, {});
}

void UIImageView_ZIDadaCache::setCoverImage(const ImageViewRef& view, const std::string& url,
                                            const platform::ImageRef& placeholder, std::function<void()> done) {
    if (!FileInfo::isWebAddress(url)) {
        if (view) view->setImage(placeholder);
        if (done) done();
        return;
    }
    // The wrapper ignores the result, so a failed load reaches `done` just as a successful one
    // does.
    setImageWithURLLayoutPlaceholderImageProcessComplete(
        view, url, HBImageLayoutNormal, placeholder, nullptr,
        [done = std::move(done)](const platform::ImageRef&, const std::string&, const std::optional<ZIDadaError>&,
                                 bool) {
            if (done) done();
        });
}

void UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
    const UIImageViewRef& view, const std::string& url, int32_t layout, const platform::ImageRef& placeholder,
    ZIDadaProcessBlock process, ZIDadaCompleteBlock complete) {
    setImageWithURLLayoutPlaceholderImageProcessCompleteOption(view, url, layout, placeholder, std::move(process),
                                                               std::move(complete), kZIDadaDefaultOptions);
}

void UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessCompleteOption(
    const UIImageViewRef& view, const std::string& url, int32_t layout, const platform::ImageRef& placeholder,
    ZIDadaProcessBlock process, ZIDadaCompleteBlock complete, int32_t option) {
    zidada_view::loadIntoView(view, url, layout, placeholder, std::move(process), std::move(complete), option, false);
}

// ---- indirect addresses --------------------------------------------------------------------------

void UIImageView_ZIDadaCache::setImageWithIndirectURL(const UIImageViewRef& view, const std::string& url) {
    setImageWithIndirectURLLayout(view, url, HBImageLayoutNormal);
}

void UIImageView_ZIDadaCache::setImageWithIndirectURLLayout(const UIImageViewRef& view, const std::string& url,
                                                            int32_t layout) {
    setImageWithIndirectURLLayoutPlaceholderImage(view, url, layout, nullptr);
}

void UIImageView_ZIDadaCache::setImageWithIndirectURLLayoutPlaceholderImage(const UIImageViewRef& view,
                                                                            const std::string& url, int32_t layout,
                                                                            const platform::ImageRef& placeholder) {
    setImageWithIndirectURLLayoutPlaceholderImageProcessComplete(view, url, layout, placeholder, {}, {});
}

void UIImageView_ZIDadaCache::setImageWithIndirectURLLayoutPlaceholderImageProcessComplete(
    const UIImageViewRef& view, const std::string& url, int32_t layout, const platform::ImageRef& placeholder,
    ZIDadaProcessBlock process, ZIDadaCompleteBlock complete) {
    setImageWithIndirectURLLayoutPlaceholderImageProcessCompleteOption(
        view, url, layout, placeholder, std::move(process), std::move(complete), kZIDadaDefaultOptions);
}

void UIImageView_ZIDadaCache::setImageWithIndirectURLLayoutPlaceholderImageProcessCompleteOption(
    const UIImageViewRef& view, const std::string& url, int32_t layout, const platform::ImageRef& placeholder,
    ZIDadaProcessBlock process, ZIDadaCompleteBlock complete, int32_t option) {
    // The cache key is built from the address given here, not from the one the downloader resolves
    // it to.
    zidada_view::loadIntoView(view, url, layout, placeholder, std::move(process), std::move(complete), option, true);
}

// ---- the memory cache, cancelling ----------------------------------------------------------------

void UIImageView_ZIDadaCache::setImageWithCacheKey(const UIImageViewRef& view, const std::string& key,
                                                   int32_t layout, const platform::ImageRef& placeholder) {
    if (!view) return;
    // Cancelled first, so that a pending load cannot later replace what is shown here.
    cancel(view);
    // The answer comes at once, so no request is registered. An unknown layout is not refused: the
    // key is used as it stands and the image is shown without resizing.
    const auto image = ZIDadaRequestCache::shareCache().getBitmapFromMemory(zidada_view::fittedKey(key, layout));
    if (image)
        zidada_view::showFitted(*view, layout, image);
    else
        view->setImage(placeholder);
}

void UIImageView_ZIDadaCache::cancel(const UIImageViewRef& view) {
    if (!view) return;
    const auto request = zidada_view::viewRequests().take(view);
    // During a cache lookup there is no handle; taking the request out of the table is then enough
    // to stop the load.
    if (request && request->handle) request->handle->cancel();
}

std::shared_ptr<ZIDadaOperationDelegate> UIImageView_ZIDadaCache::currentOperation(const UIImageViewRef& view) {
    const auto it = zidada_view::viewRequests().byView.find(view);
    // An entry's request is not null, because begin makes one for each entry; only its handle can
    // be.
    return it == zidada_view::viewRequests().byView.end() ? nullptr : it->second->handle;
}

// Handles are not cancelled. Downloads still running find their request gone and end without
// touching a view.
void UIImageView_ZIDadaCache::resetForTesting() { zidada_view::viewRequests().byView.clear(); }
