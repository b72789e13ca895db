/*
 * Passes each frame it receives straight to an image view, ignoring the time; a null frame leaves
 * the previous picture in place.
 */
#include "FilterGraph.h"

#include "ImageView.h"

#include <utility>

namespace platform::filters {

PreviewSink::PreviewSink(std::shared_ptr<ImageView> view) : view_(std::move(view)) {}

PreviewSink::~PreviewSink() = default;

void PreviewSink::newFrame(const ImageRef& frame, double time) {
    (void)time;
    if (view_ && frame) view_->setImage(frame);
}

} // namespace platform::filters
