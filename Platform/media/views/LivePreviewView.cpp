/*
 * Connects the publisher to a picture view before inserting it, so the view joins the preview
 * already holding the current picture.
 */
#include "LivePreviewView.h"

namespace platform {

std::shared_ptr<LivePreviewView> LivePreviewView::attach(std::shared_ptr<LivePublisher> publisher, View& preview) {
    auto view = std::make_shared<LivePreviewView>(preview.bounds());
    view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    view->setPlayer(std::move(publisher));
    preview.insertSubview(view, 0);
    return view;
}

} // namespace platform
