#pragma once

#include "Geometry.h"
#include "Image.h"
#include "View.h"

#include <memory>
#include <optional>
#include <vector>

// Composes one to five member images into a square group picture of
// overlapping round heads (JJCustomLayer), each cut with a notch that faces
// the next head in order (the last one's faces the first; of two heads only
// the second is notched). Neighbouring heads touch, so each notch shows a
// thin crescent gap. Heads are added in order, later ones above earlier
// ones; the arrangements of three and five heads sit in a container view
// centred vertically. The views take no touches but the returned one.
// Class operations only; main thread only.
class JJHeaders {
public:
    JJHeaders() = delete;

    // A clear side x side view showing the images, or null when there are
    // none, the list is empty or holds more than five.
    static std::shared_ptr<platform::View> createHeaderView(double side,
                                                            const std::optional<std::vector<platform::ImageRef>>& images);
    // The arrangements by count; each needs at least that many images (null
    // with a log line otherwise) and uses the first ones.
    static std::shared_ptr<platform::View> getView1(double side, const std::vector<platform::ImageRef>& images);
    static std::shared_ptr<platform::View> getView2(double side, const std::vector<platform::ImageRef>& images);
    static std::shared_ptr<platform::View> getView3(double side, const std::vector<platform::ImageRef>& images);
    static std::shared_ptr<platform::View> getView4(double side, const std::vector<platform::ImageRef>& images);
    static std::shared_ptr<platform::View> getView5(double side, const std::vector<platform::ImageRef>& images);

    // The rectangle of that size centred on the point.
    static platform::Rect getRect(platform::Point center, platform::Size size);
};
