#include "UIView+Frame.h"

#include "View.h"

using platform::Point;
using platform::Rect;
using platform::View;

namespace {

// The view's frame (or centre) with one change applied.
template <class Change>
void changeFrame(View& view, Change change) {
    Rect frame = view.frame();
    change(frame);
    view.setFrame(frame);
}

template <class Change>
void changeCenter(View& view, Change change) {
    Point center = view.center();
    change(center);
    view.setCenter(center);
}

} // namespace

double UIView_Frame::x(const View& view) { return view.frame().x(); }
double UIView_Frame::y(const View& view) { return view.frame().y(); }
double UIView_Frame::width(const View& view) { return view.frame().width(); }
double UIView_Frame::height(const View& view) { return view.frame().height(); }
double UIView_Frame::centerX(const View& view) { return view.center().x; }
double UIView_Frame::centerY(const View& view) { return view.center().y; }
platform::Size UIView_Frame::size(const View& view) { return view.frame().size; }

void UIView_Frame::setX(View& view, double x) {
    changeFrame(view, [x](Rect& f) { f.origin.x = x; });
}
void UIView_Frame::setY(View& view, double y) {
    changeFrame(view, [y](Rect& f) { f.origin.y = y; });
}
void UIView_Frame::setWidth(View& view, double width) {
    changeFrame(view, [width](Rect& f) { f.size.width = width; });
}
void UIView_Frame::setHeight(View& view, double height) {
    changeFrame(view, [height](Rect& f) { f.size.height = height; });
}
void UIView_Frame::setSize(View& view, platform::Size size) {
    changeFrame(view, [size](Rect& f) { f.size = size; });
}
void UIView_Frame::setCenterX(View& view, double centerX) {
    changeCenter(view, [centerX](Point& c) { c.x = centerX; });
}
void UIView_Frame::setCenterY(View& view, double centerY) {
    changeCenter(view, [centerY](Point& c) { c.y = centerY; });
}
