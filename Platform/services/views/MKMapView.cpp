/*
 * Turns map regions (a centre and a span in degrees) into camera moves and back, and keeps
 * annotation views placed over the map. Region and centre changes go through moveCamera, and
 * region() is worked out from the current centre, zoom and view size. entries_ pairs each
 * annotation with its view; on removal the view goes to reusable_, where the delegate can dequeue
 * it for a later annotation. One annotation at most is selected, and selected_ changes before the
 * delegate is told.
 */
#include "MKMapView.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

MKCoordinateRegion MKCoordinateRegionMakeWithDistance(LocationCoordinate center, double latitudinalMeters,
                                                      double longitudinalMeters) {
    // Metres of one degree of latitude; a degree of longitude shrinks with its cosine.
    constexpr double kMetresPerDegree = 40075016.686 / 360;
    // The floor keeps the division below finite at the poles, where the cosine falls to about
    // zero.
    const double cosine = std::max(std::cos(center.latitude * std::numbers::pi / 180), 1e-6);
    // At latitude 60 the cosine is 0.5, so 1000 m by 1000 m gives about 0.0090 degrees of latitude
    // and 0.0180 of longitude.
    return {center, {latitudinalMeters / kMetresPerDegree, longitudinalMeters / (kMetresPerDegree * cosine)}};
}

// ---- MKAnnotationView

MKAnnotationView::MKAnnotationView(std::shared_ptr<MKAnnotation> a, std::string reuseIdentifier)
    : BMKAnnotationView(std::move(a), std::move(reuseIdentifier)) {
    setFrame({{0, 0}, {MKPinAnnotationView::kWidth, MKPinAnnotationView::kHeight}});
}

MKPinAnnotationView::MKPinAnnotationView(std::shared_ptr<MKAnnotation> a, std::string reuseIdentifier)
    : MKAnnotationView(std::move(a), std::move(reuseIdentifier)) {}

void MKPinAnnotationView::draw(Canvas& canvas, const Rect& bounds) {
    if (image()) {
        MKAnnotationView::draw(canvas, bounds);
        return;
    }
    // Skips the annotation classes' drawing, since the pin replaces it.
    View::draw(canvas, bounds);
    // A round head on a thin stem down to the point.
    const Rect b = this->bounds();
    const double head = b.size.width;
    const double middle = b.origin.x + head / 2;
    // The stem starts at the head's centre and is drawn first, so the head covers its upper part
    // and no gap shows.
    canvas.fillRect({{middle - 1, b.origin.y + head / 2}, {2, b.size.height - head / 2}}, Color::fromRgb(0x8E8E93));
    canvas.fillEllipse({b.origin, {head, head}}, pinColor());
    canvas.fillEllipse({{middle - head / 6, b.origin.y + head / 3}, {head / 3, head / 3}}, Color::whiteColor());
}

// ---- MKMapView

MKMapView::MKMapView(Rect frame) : MapSurfaceView(frame) {}

// Tells the completions cameraDidFinish has queued that their `this` is gone.
MKMapView::~MKMapView() { *alive_ = false; }

// Both deltas come back from one clamped zoom, so they may differ from those asked for; the centre
// is returned unchanged.
MKCoordinateRegion MKMapView::regionThatFits(const MKCoordinateRegion& r) const {
    const double z = std::clamp(zoomForSpan(r.center, r.span.latitudeDelta, r.span.longitudeDelta, bounds().size),
                                minimumZoom(), maximumZoom());
    const auto [latitudeDelta, longitudeDelta] = spanAtZoom(r.center, z, bounds().size);
    return {r.center, {latitudeDelta, longitudeDelta}};
}

// Only a centre and a zoom are passed on, so region() may later report a span other than the one
// given here.
void MKMapView::setRegion(const MKCoordinateRegion& r, bool animated) {
    moveCamera(r.center, zoomForSpan(r.center, r.span.latitudeDelta, r.span.longitudeDelta, bounds().size), animated,
               false);
}

MKCoordinateRegion MKMapView::region() const {
    const auto [latitudeDelta, longitudeDelta] = spanAtZoom(centerCoordinate(), zoom(), bounds().size);
    return {centerCoordinate(), {latitudeDelta, longitudeDelta}};
}

void MKMapView::setCenterCoordinate(LocationCoordinate center, bool animated) {
    moveCamera(center, zoom(), animated, false);
}

void MKMapView::cameraDidFinish(bool animated, bool) {
    // Posted, so the delegate is called on a later turn and not inside the camera's own code. The
    // delegate is looked up when the task runs.
    RunLoop::main().post([this, alive = std::weak_ptr<bool>(alive_), animated] {
        auto live = alive.lock();
        if (!live || !*live)
            return;
        if (auto d = delegate.lock())
            d->mapViewRegionDidChangeAnimated(*this, animated);
    });
}

void MKMapView::addAnnotation(const std::shared_ptr<MKAnnotation>& annotation) {
    if (!annotation)
        return;
    // Duplicates are judged by object identity: two annotations at one coordinate are both added.
    if (std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.annotation == annotation; }))
        return;
    std::shared_ptr<MKAnnotationView> view;
    if (auto d = delegate.lock())
        view = d->mapViewViewForAnnotation(*this, annotation);
    if (!view)
        view = std::make_shared<MKPinAnnotationView>(annotation, "MKDefaultPin");
    // The delegate may return a dequeued view that still points to its former annotation, so it is
    // bound anew.
    view->annotation = annotation;
    view->setSelected(false);
    entries_.push_back({annotation, view});
    addSubview(view);
    place(entries_.back());
}

void MKMapView::removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation) {
    // Deselecting comes before the erase because deselectAnnotation finds the view through
    // entries_; without an entry the delegate would not be told.
    if (annotation && annotation == selected_)
        deselectAnnotation(annotation, false);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.annotation == annotation; });
    if (it == entries_.end())
        return;
    auto view = it->view;
    entries_.erase(it);
    view->removeFromSuperview();
    view->setSelected(false);
    reusable_.push_back(view);
}

std::vector<std::shared_ptr<MKAnnotation>> MKMapView::annotations() const {
    std::vector<std::shared_ptr<MKAnnotation>> out;
    for (const auto& e : entries_)
        out.push_back(e.annotation);
    return out;
}

std::shared_ptr<MKAnnotationView> MKMapView::viewForAnnotation(const std::shared_ptr<MKAnnotation>& a) const {
    for (const auto& e : entries_)
        if (e.annotation == a)
            return e.view;
    return nullptr;
}

std::shared_ptr<MKAnnotationView> MKMapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& id) {
    auto it = std::find_if(reusable_.rbegin(), reusable_.rend(),
                           [&](const auto& v) { return v->reuseIdentifier() == id; });
    if (it == reusable_.rend())
        return nullptr;
    auto view = *it;
    // A reverse iterator's base() lies one past its element: for a match at index 1, it.base() is
    // index 2 and next(it).base() is index 1. Erasing keeps the view from being handed out twice.
    reusable_.erase(std::next(it).base());
    return view;
}

void MKMapView::selectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool) {
    auto view = viewForAnnotation(annotation);
    if (!view || annotation == selected_)
        return;
    // The old selection goes first, so the delegate hears of the deselection before the new
    // selection.
    if (selected_)
        deselectAnnotation(selected_, false);
    selected_ = annotation;
    view->setSelected(true);
    if (auto d = delegate.lock())
        d->mapViewDidSelectAnnotationView(*this, *view);
}

void MKMapView::deselectAnnotation(const std::shared_ptr<MKAnnotation>& given, bool) {
    // A copy: `given` may be selected_ itself.
    const std::shared_ptr<MKAnnotation> annotation = given;
    if (!annotation || annotation != selected_)
        return;
    // Cleared before the callback, so the delegate already sees an empty selection and a repeated
    // call returns early.
    selected_.reset();
    auto view = viewForAnnotation(annotation);
    if (!view)
        return;
    view->setSelected(false);
    if (auto d = delegate.lock())
        d->mapViewDidDeselectAnnotationView(*this, *view);
}

std::vector<std::shared_ptr<MKAnnotation>> MKMapView::selectedAnnotations() const {
    if (!selected_)
        return {};
    return {selected_};
}

void MKMapView::tappedAt(Point p) {
    // The frontmost annotation view under the finger, else the blank map.
    // The delegate may add and remove annotations from its callbacks.
    const auto views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        auto view = std::dynamic_pointer_cast<MKAnnotationView>(*it);
        if (!view || view->isHidden() || !view->frame().contains(p))
            continue;
        // A view counts only while entries_ pairs it with its annotation; this passes over views
        // removed by an earlier callback. A tap on the selected view leaves it selected.
        if (auto annotation = view->annotation; annotation && viewForAnnotation(annotation) == view) {
            selectAnnotation(annotation, true);
            return;
        }
    }
    if (selected_)
        deselectAnnotation(selected_, true);
}

void MKMapView::place(const Entry& e) {
    const Point p = pointForCoordinate(e.annotation->coordinate());
    const Size s = e.view->bounds().size;
    // The default marker stands on its foot; a view of its own is centred on the point.
    const bool isPin = dynamic_cast<MKPinAnnotationView*>(e.view.get()) && !e.view->image();
    // With no offset, a pin 40 points high for a point at y = 100 gets its centre at y = 80, which
    // puts its foot at 100.
    e.view->setCenter({p.x + e.view->centerOffset.x, p.y + e.view->centerOffset.y - (isPin ? s.height / 2 : 0)});
}

// Coordinates are read afresh, so this also picks up annotations that have moved since they were
// last placed.
void MKMapView::positionAnnotationViews() {
    for (const auto& e : entries_)
        place(e);
}

} // namespace platform
