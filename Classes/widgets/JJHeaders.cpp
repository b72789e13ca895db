/*
 * Lays out one to five pictures as round heads that touch their neighbours inside a square.
 * createHeaderView() picks the arrangement by count; each arrangement checks that it has enough
 * pictures, works out a diameter and the centres from the side, and hands them to jjAddHeads(),
 * which makes the views. Three and five heads do not fill the square's height, so their centres
 * are measured in a container just as high as the group.
 */
#include "JJHeaders.h"

#include "JJCustomLayer.h"
#include "Log.h"

#include <cmath>

using platform::ImageRef;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

namespace {

// The arrangements' constants, at single precision.
constexpr double kJJSqrt2 = 1.4142135f;
constexpr double kJJSin60 = 0.8660254f;
// Pentagon angles: 36 is half the angle between neighbouring corners seen from the middle, 72 the
// turn from one edge to the next.
constexpr double kJJTan36 = 0.7265425f;
constexpr double kJJSin36 = 0.5877853f;
constexpr double kJJCos36 = 0.8090170f;
constexpr double kJJCos72 = 0.3090170f;
constexpr double kJJSin72 = 0.9510565f;
// The square of the golden ratio: half the side over it is the radius of
// each of five heads.
constexpr double kJJGoldenSquare = 2.618034;

// A head: a notch of `degrees` when `notched`, none (degrees 0) otherwise.
struct JJHeadPlacement {
    // In the coordinates of the view given to jjAddHeads(), which may be the container.
    Point centre;
    bool notched;
    int64_t degrees;
};

std::shared_ptr<View> jjClearView(Rect frame) {
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(std::nullopt);
    return view;
}

// Adds the heads of one diameter to `into`, in order.
void jjAddHeads(View& into, double diameter, const std::vector<ImageRef>& images,
                const std::vector<JJHeadPlacement>& heads) {
    // There must be at least as many images as heads, which the callers check with jjHasImages();
    // a null image leaves its place empty.
    for (size_t i = 0; i < heads.size(); ++i) {
        auto head = JJCustomLayer::createWithImage(images[i], heads[i].notched ? heads[i].degrees : 0,
                                                   heads[i].notched);
        head->setFrame(JJHeaders::getRect(heads[i].centre, Size{diameter, diameter}));
        into.addSubview(head);
    }
}

bool jjHasImages(const std::vector<ImageRef>& images, size_t needed) {
    if (images.size() >= needed) return true;
    ZPLOG_WARN("JJHeaders: {} heads need as many images, {} given", needed, images.size());
    return false;
}

// A container side wide and `height` high, centred vertically in the view.
std::shared_ptr<View> jjCentredContainer(View& view, double side, double height) {
    auto container = jjClearView(Rect(0, (side - height) / 2, side, height));
    container->setUserInteractionEnabled(false);
    view.addSubview(container);
    return container;
}

} // namespace

Rect JJHeaders::getRect(Point center, Size size) {
    return Rect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height);
}

std::shared_ptr<View> JJHeaders::createHeaderView(double side, const std::optional<std::vector<ImageRef>>& images) {
    if (!images || images->empty() || images->size() > 5) return nullptr;
    switch (images->size()) {
    case 1: return getView1(side, *images);
    case 2: return getView2(side, *images);
    case 3: return getView3(side, *images);
    case 4: return getView4(side, *images);
    default: return getView5(side, *images);
    }
}

std::shared_ptr<View> JJHeaders::getView1(double side, const std::vector<ImageRef>& images) {
    if (!jjHasImages(images, 1)) return nullptr;
    auto view = jjClearView(Rect(0, 0, side, side));
    jjAddHeads(*view, side, images, {{{side / 2, side / 2}, false, 0}});
    return view;
}

std::shared_ptr<View> JJHeaders::getView2(double side, const std::vector<ImageRef>& images) {
    if (!jjHasImages(images, 2)) return nullptr;
    auto view = jjClearView(Rect(0, 0, side, side));
    // The two heads lie on the diagonal and touch each other and the square's sides. For a side of
    // 100, d is 58.58 and far 70.71: far + d / 2 reaches 100, and the centres are 41.42 apart on
    // each axis, which is d along the diagonal.
    const double d = (2 - kJJSqrt2) * side;
    const double far = (1 + kJJSqrt2) * d / 2;
    jjAddHeads(*view, d, images, {{{d / 2, d / 2}, false, 0}, {{far, far}, true, 135}});
    return view;
}

std::shared_ptr<View> JJHeaders::getView3(double side, const std::vector<ImageRef>& images) {
    if (!jjHasImages(images, 3)) return nullptr;
    auto view = jjClearView(Rect(0, 0, side, side));
    const double m = side / 2;
    // For a side of 100, m is 50, the lower centres lie at y 68.3 and the group is 93.3 high, so
    // the container starts at y 3.35.
    const double lower = m / 2 + m * kJJSin60;
    auto container = jjCentredContainer(*view, side, m + m * kJJSin60);
    jjAddHeads(*container, m, images,
               {{{m, m / 2}, true, 30}, {{m / 2, lower}, true, 270}, {{3 * m / 2, lower}, true, 150}});
    return view;
}

std::shared_ptr<View> JJHeaders::getView4(double side, const std::vector<ImageRef>& images) {
    if (!jjHasImages(images, 4)) return nullptr;
    auto view = jjClearView(Rect(0, 0, side, side));
    const double m = side / 2;
    // Counter-clockwise from the top left, so the notches face down, right, up and left in turn.
    jjAddHeads(*view, m, images,
               {{{m / 2, m / 2}, true, 0},
                {{m / 2, 3 * m / 2}, true, 270},
                {{3 * m / 2, 3 * m / 2}, true, 180},
                {{3 * m / 2, m / 2}, true, 90}});
    return view;
}

std::shared_ptr<View> JJHeaders::getView5(double side, const std::vector<ImageRef>& images) {
    if (!jjHasImages(images, 5)) return nullptr;
    auto view = jjClearView(Rect(0, 0, side, side));
    // For a side of 100, a is 19.1 and d 38.2; c2 then lies at x 19.1 and c5 at 80.9, so the outer
    // heads just touch the sides.
    const double a = (side / 2) / kJJGoldenSquare;
    const double d = 2 * a;
    const Point c1{side / 2, a};
    const Point c2{c1.x - d * kJJCos36, c1.y + d * kJJSin36};
    const Point c3{c2.x + d * kJJCos72, c2.y + d * kJJSin72};
    const Point c4{c3.x + d, c3.y};
    const Point c5{c4.x + d * kJJCos72, c4.y - d * kJJSin72};
    // One diameter plus the pentagon's height, which is middle to bottom edge plus middle to top
    // corner: 38.2 + 26.3 + 32.5 = 97 for a side of 100.
    auto container = jjCentredContainer(*view, side, d + a / kJJTan36 + a / kJJSin36);
    jjAddHeads(*container, d, images,
               {{c1, true, 54}, {c2, true, 342}, {c3, true, 270}, {c4, true, 198}, {c5, true, 126}});
    return view;
}
