/*
 * Draws a map of tiles that can be dragged, zoomed and animated, and builds two map views on it:
 * one keeps annotations as subviews, the other paints markers onto the canvas. Both rest on one
 * camera, a centre and a zoom, which direct moves, an animation timer and finger drags change. A
 * change of camera places the annotation views again, asks for a redraw and runs the step hook;
 * the finish hook follows when the move ends. The subclasses turn those hooks into delegate calls
 * on a later run-loop turn, whereas taps reach the delegate at once.
 */
#include "MapViews.h"

#include "Canvas.h"
#include "Log.h"
#include "MapTileServer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace platform {

namespace {

// Animations take both their start and their progress from this clock; being monotonic, it keeps a
// change of the wall clock from making a move jump or stall.
double mapViewsNow() { return RunLoop::main().clock().monotonicNow(); }

// A pin of `r`'s size whose tip is the middle of its bottom edge.
void mapViewsDrawPin(Canvas& canvas, const Rect& r, Color color) {
    // For a 20 by 32 rect at the origin, the head is a circle of radius 10 centred on (10, 10),
    // and the triangle runs from (2, 13) and (18, 13) to the tip (10, 32). At y = 13 the circle is
    // about 9.5 wide on either side and the triangle 8, so its upper edge is hidden inside the
    // head.
    const double w = r.size.width, h = r.size.height;
    const double radius = w / 2;
    const Point head{r.origin.x + w / 2, r.origin.y + radius};
    canvas.beginPath();
    canvas.moveTo({r.origin.x + w / 2, r.origin.y + h});
    canvas.lineTo({r.origin.x + w * 0.1, r.origin.y + radius * 1.3});
    canvas.lineTo({r.origin.x + w * 0.9, r.origin.y + radius * 1.3});
    canvas.closePath();
    canvas.setFillColor(color);
    canvas.fillPath();
    canvas.fillEllipse({{head.x - radius, head.y - radius}, {w, w}}, color);
    canvas.fillEllipse({{head.x - radius / 3, head.y - radius / 3}, {radius * 2 / 3, radius * 2 / 3}},
                       Color::whiteColor());
}

// Calls `fn` with the delegate on a later turn of the run loop, if the map
// (`alive`) and the delegate are still there then.
template <class Delegate, class Fn>
void mapViewsPostToDelegate(const std::shared_ptr<bool>& alive, const std::weak_ptr<Delegate>& delegate, Fn fn) {
    // `fn` usually carries a raw pointer to the map, so the flag must be checked before it runs.
    // The flag is held weakly: it fails either by being freed with the map or by reading false.
    // The delegate is the one set at the time of posting; setting another afterwards does not
    // redirect a call already queued.
    RunLoop::main().post([alive = std::weak_ptr<bool>(alive), delegate, fn = std::move(fn)] {
        auto live = alive.lock();
        if (!live || !*live)
            return;
        if (auto d = delegate.lock())
            fn(*d);
    });
}

} // namespace

// ---- MapSurfaceView

struct MapSurfaceView::Animation {
    LocationCoordinate fromCenter, toCenter;
    double fromZoom = 0, toZoom = 0;
    // Time of the first frame by mapViewsNow(). Progress is worked out from it and not by counting
    // frames, so late timer ticks do not lengthen the move.
    double start = 0;
    bool byGesture = false;
};

// Tiles at the edges reach past the view, so without clipping they would paint over its
// neighbours.
MapSurfaceView::MapSurfaceView(Rect frame) : View(frame) { setClipsToBounds(true); }

MapSurfaceView::~MapSurfaceView() {
    // The timer's callback holds a raw `this`, so it must not fire once the view is gone.
    if (timer_)
        timer_->invalidate();
}

MapTileRenderer& MapSurfaceView::sharedRenderer() {
    // Built on first use and then shared by every map surface, so the maps do not each set up a
    // renderer.
    static MapTileRenderer renderer(MapBase::shared(), 128, MapPlaces::shared());
    return renderer;
}

// Projects the point and the camera's centre at the current zoom and takes the difference from the
// middle of the view. In a 400 by 300 view the centre itself lands on (200, 150). The result
// depends on the view's size as well as the camera, and may lie outside the bounds.
Point MapSurfaceView::pointForCoordinate(LocationCoordinate c) const {
    const Point p = mercator::project(c, zoom_);
    const Point o = mercator::project(center_, zoom_);
    const Rect b = bounds();
    return {p.x - o.x + b.size.width / 2, p.y - o.y + b.size.height / 2};
}

// The inverse of pointForCoordinate; the two must keep the same origin and zoom, or taps and drags
// would miss what is drawn.
LocationCoordinate MapSurfaceView::coordinateForPoint(Point p) const {
    const Point o = mercator::project(center_, zoom_);
    const Rect b = bounds();
    return mercator::unproject({o.x + p.x - b.size.width / 2, o.y + p.y - b.size.height / 2}, zoom_);
}

void MapSurfaceView::setUserPosition(std::optional<LocationCoordinate> position) {
    userPosition_ = position;
    setNeedsDisplay();
}

// Pausing stops the timer but keeps the animation. Its start time is not shifted, so after a pause
// longer than kAnimationSeconds the first step on resuming goes straight to the target and reports
// the finish.
void MapSurfaceView::setPaused(bool paused) {
    paused_ = paused;
    if (paused && timer_) {
        timer_->invalidate();
        timer_.reset();
    } else if (!paused && animation_ && !timer_) {
        timer_ = RunLoop::main().scheduleTimer(kFrameSeconds, true, [this] { stepAnimation(); });
    }
}

void MapSurfaceView::setZoomLimits(double minZoom, double maxZoom) {
    // The lower limit is settled first because it bounds the upper one. With limits of 12 and 10
    // both become 12, if the renderer has that zoom, so minZoom_ never exceeds maxZoom_, which the
    // later clamps need.
    minZoom_ = std::clamp(minZoom, double(MapTileRenderer::kMinZoom), double(MapTileRenderer::kMaxZoom));
    maxZoom_ = std::clamp(maxZoom, minZoom_, double(MapTileRenderer::kMaxZoom));
    if (zoom_ < minZoom_ || zoom_ > maxZoom_)
        moveCamera(center_, zoom_, false, false);
}

// The way in for camera moves other than a finger's drag. It brings the target into range first:
// latitude within 85 degrees of the equator, longitude wrapped (190 becomes -170), zoom within the
// limits. Callers may therefore pass a zoom they have not clamped.
void MapSurfaceView::moveCamera(LocationCoordinate center, double zoom, bool animated, bool byGesture) {
    center.latitude = std::clamp(center.latitude, -85.0, 85.0);
    center.longitude = std::remainder(center.longitude, 360.0);
    zoom = std::clamp(zoom, minZoom_, maxZoom_);
    // Runs before the animation is replaced or dropped, so the hook still sees whether an earlier
    // move was under way.
    cameraWillMove(byGesture);
    // A paused map has no timer to step an animation, so it jumps and reports a finish that was
    // not animated.
    if (!animated || paused_) {
        // Drops a move still in flight, whose next tick would otherwise pull the camera away from
        // the new place.
        animation_.reset();
        if (timer_) {
            timer_->invalidate();
            timer_.reset();
        }
        center_ = center;
        zoom_ = zoom;
        positionAnnotationViews();
        setNeedsDisplay();
        cameraDidStep(byGesture);
        cameraDidFinish(false, byGesture);
        return;
    }
    // Starts from where the camera is now, so a new target given in mid-move carries on from there
    // without a jump. The replaced move gets no finish of its own, and a running timer is simply
    // kept.
    animation_ = std::make_unique<Animation>(Animation{center_, center, zoom_, zoom, mapViewsNow(), byGesture});
    if (!timer_)
        timer_ = RunLoop::main().scheduleTimer(kFrameSeconds, true, [this] { stepAnimation(); });
}

void MapSurfaceView::scrollWheel(Point location, double dx, double dy) {
    (void)dx;
    if (paused_ || dy == 0)
        return;
    // A negative dy zooms in, by one level for each kWheelNotch. At a limit the zoom comes out
    // unchanged and the wheel is ignored, without any hook running.
    const double zoom = std::clamp(zoom_ - dy / kWheelNotch, minZoom_, maxZoom_);
    if (zoom == zoom_)
        return;
    const Rect b = bounds();
    // Keeps the place under the pointer where it is. Say it is 100 points right of the middle and
    // its world x at the new zoom is 2000: the new centre must then be at 1900.
    const Point under = mercator::project(coordinateForPoint(location), zoom);
    const Point centre{under.x - (location.x - b.size.width / 2), under.y - (location.y - b.size.height / 2)};
    moveCamera(mercator::unproject(centre, zoom), zoom, false, true);
}

void MapSurfaceView::stepAnimation() {
    if (!animation_)
        return;
    const double t = std::clamp((mapViewsNow() - animation_->start) / kAnimationSeconds, 0.0, 1.0);
    // Half way through the time, e is 0.5 * 1.5 = 0.75, so three quarters of the move is done; at
    // t = 1 it is exactly 1.
    const double e = t * (2 - t); // eases out
    const Animation& a = *animation_;
    center_ = {a.fromCenter.latitude + (a.toCenter.latitude - a.fromCenter.latitude) * e,
               a.fromCenter.longitude + (a.toCenter.longitude - a.fromCenter.longitude) * e};
    zoom_ = a.fromZoom + (a.toZoom - a.fromZoom) * e;
    // Copied out because `a` refers into the animation, which is freed below on the last step.
    const bool byGesture = a.byGesture;
    positionAnnotationViews();
    setNeedsDisplay();
    if (t >= 1) {
        // Sets the exact target, free of rounding, and clears the animation before the hooks run,
        // so they see a camera at rest.
        center_ = a.toCenter;
        zoom_ = a.toZoom;
        animation_.reset();
        timer_->invalidate();
        timer_.reset();
    }
    cameraDidStep(byGesture);
    // Empty once the target is reached, so the finish follows the last step and comes once for the
    // move.
    if (!animation_)
        cameraDidFinish(true, byGesture);
}

// Annotation views are placed relative to the middle of the map, so a change of size moves them
// even when the camera stays still.
void MapSurfaceView::layoutSubviews() { positionAnnotationViews(); }

void MapSurfaceView::draw(Canvas& canvas, const Rect& bounds) {
    View::draw(canvas, bounds);
    // Tiles of the zoom whose pixels are the canvas's (a scale-2 screen
    // draws the next zoom's tiles at half size), so the vectors stay sharp.
    const double density = std::log2(std::max(canvas.scale(), 1.0));
    // At zoom 15 on a scale-2 canvas the density is 1, so tiles of zoom 16 are drawn at a scale of
    // 2^-1 = 0.5. The 1e-9 keeps a zoom that is a rounding error below a whole level from falling
    // to the level beneath. Past the renderer's largest zoom the tiles are enlarged instead.
    const int tz =
        std::clamp(int(std::floor(zoom_ + density + 1e-9)), MapTileRenderer::kMinZoom, MapTileRenderer::kMaxZoom);
    const double scale = std::exp2(zoom_ - tz);
    const double tile = mercator::kTileSize * scale;
    const Point o = mercator::project(center_, tz);
    const Rect b = this->bounds();
    // World pixels (at tz) of the view's top-left corner.
    const double left = o.x - b.size.width / 2 / scale, top = o.y - b.size.height / 2 / scale;
    // Floor and not a plain cast: a left edge just below 0 belongs to tile -1, where a cast would
    // give 0 and leave a strip bare.
    const int firstX = int(std::floor(left / mercator::kTileSize));
    const int firstY = int(std::floor(top / mercator::kTileSize));
    const int lastX = int(std::floor((left + b.size.width / scale) / mercator::kTileSize));
    const int lastY = int(std::floor((top + b.size.height / scale) / mercator::kTileSize));
    auto& renderer = sharedRenderer();
    auto& server = MapTileServer::shared();
    // The tile callback may outlive this view, so it holds it weakly and only asks for a redraw,
    // which then looks the tile up again.
    const std::weak_ptr<View> self = weak_from_this();
    for (int ty = firstY; ty <= lastY; ++ty)
        for (int tx = firstX; tx <= lastX; ++tx) {
            // The server's tile where it has one, else the vector base's.
            auto img = server.isConfigured() ? server.tile({tz, tx, ty}, [self] {
                if (auto view = self.lock())
                    view->setNeedsDisplay();
            })
                                             : nullptr;
            if (!img)
                img = renderer.tile({tz, tx, ty});
            const double x = (tx * double(mercator::kTileSize) - left) * scale;
            const double y = (ty * double(mercator::kTileSize) - top) * scale;
            // A hair larger so neighbours meet without a seam.
            canvas.drawImage(*img, {{x, y}, {tile + 0.5, tile + 0.5}});
        }
    if (userPosition_) {
        const Point p = pointForCoordinate(*userPosition_);
        canvas.fillEllipse({{p.x - 9, p.y - 9}, {18, 18}}, Color::whiteColor());
        canvas.fillEllipse({{p.x - 6, p.y - 6}, {12, 12}}, Color::fromRgb(0x2A7FFF));
    }
    drawOverlays(canvas);
}

void MapSurfaceView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty())
        return;
    // A set touchStart_ marks a touch being followed; moves and ends without one are ignored.
    touchStart_ = touches.front().locationIn(*this);
    panned_ = false;
}

void MapSurfaceView::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty() || !touchStart_ || paused_)
        return;
    const Point now = touches.front().locationIn(*this);
    const Point before = touches.front().previousLocationInWindow;
    const Point beforeHere = convertPointFrom(before, nullptr);
    // Less than 6 points from the start still counts as a tap, so a slightly unsteady finger does
    // not shift the map.
    if (!panned_ && std::hypot(now.x - touchStart_->x, now.y - touchStart_->y) < 6)
        return;
    // The first step that counts is measured from where the touch began, so the distance held back
    // is not lost. From 100, a move to 104 does nothing, and one to 108 then shifts the map by 8;
    // later steps use the previous position.
    const Point from = panned_ ? beforeHere : *touchStart_;
    // The centre goes the opposite way to the finger, which makes the map follow it.
    const Point o = mercator::project(center_, zoom_);
    const LocationCoordinate c = mercator::unproject({o.x - (now.x - from.x), o.y - (now.y - from.y)}, zoom_);
    // Each move of the finger is a step of one move, which ends with the touch.
    if (!panned_) {
        // The finger takes over from a running animation; if the timer went on, it would pull the
        // camera back. This and cameraWillMove happen once in a touch, while panned_ is still
        // false.
        animation_.reset();
        if (timer_) {
            timer_->invalidate();
            timer_.reset();
        }
        cameraWillMove(true);
    }
    panned_ = true;
    // Set directly and not through moveCamera, which would report a finish for each step of the
    // drag.
    center_ = c;
    positionAnnotationViews();
    setNeedsDisplay();
    cameraDidStep(true);
}

void MapSurfaceView::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty() || !touchStart_)
        return;
    // Remembered because the touch state is cleared before the hooks run. A drag ends with the
    // finish hook, anything shorter is a tap; one touch never gives both.
    const bool wasPan = panned_;
    touchStart_.reset();
    panned_ = false;
    if (wasPan)
        cameraDidFinish(false, true);
    else
        tappedAt(touches.front().locationIn(*this));
}

// A cancelled touch is never a tap, but a drag that had begun still needs its finish.
void MapSurfaceView::touchesCancelled(const std::vector<Touch>& touches) {
    const bool wasPan = panned_;
    touchStart_.reset();
    panned_ = false;
    if (wasPan && !touches.empty())
        cameraDidFinish(false, true);
}

// ---- BMKAnnotationView

BMKAnnotationView::BMKAnnotationView(std::shared_ptr<BMKAnnotation> a, std::string reuseIdentifier)
    : View(Rect{{0, 0}, {BMKPinAnnotationView::kWidth, BMKPinAnnotationView::kHeight}}), annotation(std::move(a)),
      reuseIdentifier_(std::move(reuseIdentifier)) {}

// Takes on the image's size and keeps the frame's origin; the map centres the view again when it
// next positions its views. A null image leaves the size as it was.
void BMKAnnotationView::setImage(ImageRef image) {
    image_ = std::move(image);
    if (image_) {
        Rect f = frame();
        f.size = image_->size();
        setFrame(f);
    }
    setNeedsDisplay();
}

void BMKAnnotationView::draw(Canvas& canvas, const Rect& bounds) {
    View::draw(canvas, bounds);
    if (image_)
        canvas.drawImage(*image_, this->bounds());
}

BMKPinAnnotationView::BMKPinAnnotationView(std::shared_ptr<BMKAnnotation> a, std::string reuseIdentifier)
    : BMKAnnotationView(std::move(a), std::move(reuseIdentifier)) {}

Color BMKPinAnnotationView::colorOfPin(int pinColor) {
    switch (pinColor) {
    case BMKPinAnnotationColorGreen:
        return Color::fromRgb(0x2DB84D);
    case BMKPinAnnotationColorPurple:
        return Color::fromRgb(0x9B4DCA);
    // Any other value is drawn red; the markers of GMSMapView take their default colour from here
    // too.
    default:
        return Color::fromRgb(0xE8412C);
    }
}

void BMKPinAnnotationView::draw(Canvas& canvas, const Rect& bounds) {
    // An image replaces the pin altogether. positionAnnotationView makes the same test, so what is
    // drawn and how it is placed must change together.
    if (image()) {
        BMKAnnotationView::draw(canvas, bounds);
        return;
    }
    View::draw(canvas, bounds);
    mapViewsDrawPin(canvas, this->bounds(), colorOfPin(pinColor));
}

// ---- BMKMapView

class BMKMapView::UserRelay : public BMKLocationServiceDelegate {
public:
    explicit UserRelay(BMKMapView* map) : map_(map) {}
    // The map calls this when it stops listening and when it is destroyed; a location update
    // arriving later finds no map and does nothing.
    void detach() { map_ = nullptr; }
    void didUpdateBMKUserLocation(const BMKUserLocation& userLocation) override {
        if (map_)
            map_->updateLocationData(userLocation);
    }

private:
    BMKMapView* map_;
};

BMKMapView::BMKMapView(Rect frame) : MapSurfaceView(frame) {}

// Queued delegate calls and the relay both hold a raw pointer to this map. Clearing the flag and
// detaching the relay makes each of them do nothing from here on.
BMKMapView::~BMKMapView() {
    *alive_ = false;
    if (userRelay_)
        userRelay_->detach();
}

void BMKMapView::setZoomLevel(double level) { moveCamera(centerCoordinate(), level, false, false); }
void BMKMapView::setMinZoomLevel(double level) { setZoomLimits(level, maximumZoom()); }
void BMKMapView::setMaxZoomLevel(double level) { setZoomLimits(minimumZoom(), level); }

void BMKMapView::setShowsUserLocation(bool shows) {
    if (shows == showsUserLocation_)
        return;
    showsUserLocation_ = shows;
    if (shows) {
        userRelay_ = std::make_shared<UserRelay>(this);
        userService_ = std::make_unique<BMKLocationService>();
        userService_->delegate = userRelay_;
        // On a paused map the service is only set up; viewWillAppear starts it.
        if (!isPaused())
            userService_->startUserLocationService();
    } else {
        userService_.reset();
        if (userRelay_)
            userRelay_->detach();
        userRelay_.reset();
        setUserPosition(std::nullopt);
    }
}

void BMKMapView::updateLocationData(const BMKUserLocation& userLocation) {
    // An update without a location leaves the dot where it was.
    if (userLocation.location)
        setUserPosition(userLocation.location->coordinate);
}

void BMKMapView::viewWillAppear() {
    setPaused(false);
    if (userService_)
        userService_->startUserLocationService();
}

void BMKMapView::viewWillDisappear() {
    setPaused(true);
    if (userService_)
        userService_->stopUserLocationService();
}

// The largest zoom at which the whole span fits the size. The world is kTileSize wide at zoom 0
// and doubles with each level, so 90 degrees of longitude take a quarter of kTileSize, and a view
// kTileSize wide gets log2(4) = 2. The smaller of the two zooms wins, since the larger would cut
// off the other direction.
double MapSurfaceView::zoomForSpan(LocationCoordinate center, double latitudeDelta, double longitudeDelta,
                                   Size size) {
    const Point a = mercator::project({center.latitude + latitudeDelta / 2, center.longitude}, 0);
    const Point b = mercator::project({center.latitude - latitudeDelta / 2, center.longitude}, 0);
    // The floors here and below keep an empty span or a view without a size from dividing by zero
    // or taking the log of zero. An empty span gives a very large zoom, which callers clamp.
    const double dy = std::max(b.y - a.y, 1e-12);
    const double dx = std::max(longitudeDelta / 360 * mercator::kTileSize, 1e-12);
    const double zy = std::log2(std::max(size.height, 1.0) / dy);
    const double zx = std::log2(std::max(size.width, 1.0) / dx);
    return std::min(zx, zy);
}

// Unprojects two opposite corners, because in this projection a degree of latitude takes more
// height further from the equator and the span cannot be had by scaling the zoom alone.
std::pair<double, double> MapSurfaceView::spanAtZoom(LocationCoordinate center, double zoom, Size s) {
    const Point c = mercator::project(center, zoom);
    const LocationCoordinate nw = mercator::unproject({c.x - s.width / 2, c.y - s.height / 2}, zoom);
    const LocationCoordinate se = mercator::unproject({c.x + s.width / 2, c.y + s.height / 2}, zoom);
    return {nw.latitude - se.latitude, se.longitude - nw.longitude};
}

BMKCoordinateRegion BMKMapView::regionThatFits(const BMKCoordinateRegion& r) const {
    BMKCoordinateRegion out;
    out.center = r.center;
    // Clamped as moveCamera would do it, so the answer matches what setRegion ends up showing. At
    // the smallest zoom allowed, the span may be narrower than the one asked for.
    const double z = std::clamp(zoomForSpan(r.center, r.span.latitudeDelta, r.span.longitudeDelta, bounds().size),
                                minimumZoom(), maximumZoom());
    const auto [latitudeDelta, longitudeDelta] = spanAtZoom(r.center, z, bounds().size);
    out.span = {latitudeDelta, longitudeDelta};
    return out;
}

void BMKMapView::setRegion(const BMKCoordinateRegion& r, bool animated) {
    const double z = zoomForSpan(r.center, r.span.latitudeDelta, r.span.longitudeDelta, bounds().size);
    moveCamera(r.center, z, animated, false);
}

BMKCoordinateRegion BMKMapView::region() const {
    const Size s = bounds().size;
    // Read from the live camera, so during an animation this is the region at that moment and not
    // the target.
    const LocationCoordinate nw = coordinateForPoint({0, 0});
    const LocationCoordinate se = coordinateForPoint({s.width, s.height});
    return {centerCoordinate(), {nw.latitude - se.latitude, se.longitude - nw.longitude}};
}

void BMKMapView::setCenterCoordinate(LocationCoordinate center, bool animated) {
    moveCamera(center, zoom(), animated, false);
}

BMKMapStatus BMKMapView::getMapStatus() const { return {centerCoordinate(), zoom()}; }

bool BMKMapView::zoomIn() {
    if (zoom() >= maximumZoom())
        return false;
    // Goes to the next whole level: 14.3 and 14 both lead to 15. The 1e-9 treats 14.9999999999 as
    // 15, so the step is a full one to 16. moveCamera holds the result to the maximum.
    moveCamera(centerCoordinate(), std::floor(zoom() + 1e-9) + 1, true, false);
    return true;
}

bool BMKMapView::zoomOut() {
    if (zoom() <= minimumZoom())
        return false;
    // The mirror of zoomIn: 14.3 leads to 14, and 14 to 13.
    moveCamera(centerCoordinate(), std::ceil(zoom() - 1e-9) - 1, true, false);
    return true;
}

void BMKMapView::cameraDidFinish(bool animated, bool) {
    mapViewsPostToDelegate(alive_, delegate, [this, animated](BMKMapViewDelegate& d) {
        d.mapViewRegionDidChangeAnimated(*this, animated);
    });
}

void BMKMapView::addAnnotation(const std::shared_ptr<BMKAnnotation>& annotation) {
    if (!annotation)
        return;
    // Annotations are told apart by identity, so adding the same object twice keeps one view and
    // does not ask the delegate again.
    for (const auto& e : entries_)
        if (e.annotation == annotation)
            return;
    std::shared_ptr<BMKAnnotationView> view;
    if (auto d = delegate.lock())
        view = d->mapViewViewForAnnotation(*this, annotation);
    if (!view) {
        auto pin = std::make_shared<BMKPinAnnotationView>(annotation, "BMKDefaultPin");
        view = pin;
    }
    // The delegate may return a reused view that still refers to its former annotation.
    view->annotation = annotation;
    entries_.push_back({annotation, view});
    addSubview(view);
    // Placed at once, since the next camera move or layout may be long in coming.
    positionAnnotationView(entries_.back());
}

void BMKMapView::addAnnotations(const std::vector<std::shared_ptr<BMKAnnotation>>& annotations) {
    for (const auto& a : annotations)
        addAnnotation(a);
}

void BMKMapView::removeAnnotation(const std::shared_ptr<BMKAnnotation>& annotation) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.annotation == annotation; });
    if (it == entries_.end())
        return;
    it->view->removeFromSuperview();
    // Cleared before the view is put aside, so it does not come back selected for another
    // annotation.
    it->view->setSelected(false);
    reusable_[it->view->reuseIdentifier()].push_back(it->view);
    entries_.erase(it);
}

void BMKMapView::removeAnnotations(const std::vector<std::shared_ptr<BMKAnnotation>>& annotations) {
    // Gathering the pointers first lets one pass over the entries do the whole removal, in place
    // of a search for each annotation. Null or unknown ones match nothing.
    std::unordered_set<const BMKAnnotation*> gone;
    for (const auto& a : annotations)
        gone.insert(a.get());
    std::erase_if(entries_, [&](const Entry& e) {
        if (!gone.count(e.annotation.get()))
            return false;
        e.view->removeFromSuperview();
        e.view->setSelected(false);
        reusable_[e.view->reuseIdentifier()].push_back(e.view);
        return true;
    });
}

std::vector<std::shared_ptr<BMKAnnotation>> BMKMapView::annotations() const {
    std::vector<std::shared_ptr<BMKAnnotation>> out;
    for (const auto& e : entries_)
        out.push_back(e.annotation);
    return out;
}

std::shared_ptr<BMKAnnotationView> BMKMapView::viewForAnnotation(const std::shared_ptr<BMKAnnotation>& a) const {
    for (const auto& e : entries_)
        if (e.annotation == a)
            return e.view;
    return nullptr;
}

std::shared_ptr<BMKAnnotationView> BMKMapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& id) {
    auto it = reusable_.find(id);
    if (it == reusable_.end() || it->second.empty())
        return nullptr;
    auto view = it->second.back();
    // Taken out of the pool as it is handed over, so two annotations cannot be given the same
    // view.
    it->second.pop_back();
    return view;
}

void BMKMapView::selectAnnotation(const std::shared_ptr<BMKAnnotation>& annotation, bool) {
    // Takes the same path as a tap, so the delegate is told here too. An annotation that is not on
    // the map is ignored.
    if (auto view = viewForAnnotation(annotation))
        annotationViewTapped(*view);
}

// Setting the state on every entry leaves just this view selected. The delegate is told even when
// the view was selected already.
void BMKMapView::annotationViewTapped(BMKAnnotationView& view) {
    for (const auto& e : entries_)
        e.view->setSelected(e.view.get() == &view);
    if (auto d = delegate.lock())
        d->mapViewDidSelectAnnotationView(*this, view);
}

void BMKMapView::tappedAt(Point p) {
    // The topmost annotation view under the finger, else the blank map.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->view->frame().contains(p)) {
            annotationViewTapped(*it->view);
            return;
        }
    }
    if (auto d = delegate.lock())
        d->mapViewOnClickedMapBlank(*this, coordinateForPoint(p));
}

void BMKMapView::positionAnnotationView(const Entry& e) {
    const Point p = pointForCoordinate(e.annotation->coordinate());
    const Size s = e.view->bounds().size;
    // A pin stands on its tip; an image is centred on the point.
    const bool isPin = dynamic_cast<BMKPinAnnotationView*>(e.view.get()) && !e.view->image();
    // With a pin 40 high and its point at y = 200, the centre goes to 180, so the bottom edge
    // meets the point. centerOffset is added in either case.
    e.view->setCenter({p.x + e.view->centerOffset.x, p.y + e.view->centerOffset.y - (isPin ? s.height / 2 : 0)});
}

void BMKMapView::positionAnnotationViews() {
    for (const auto& e : entries_)
        positionAnnotationView(e);
}

// ---- GMSMarker and GMSMapView

std::shared_ptr<GMSMarker> GMSMarker::markerWithPosition(LocationCoordinate position) {
    auto m = std::make_shared<GMSMarker>();
    m->position = position;
    return m;
}

void GMSMarker::setMap(GMSMapView* map) {
    if (map == map_)
        return;
    // The old map may hold the last reference to this marker, and removeMarker drops it; `self`
    // keeps the marker alive until the new map has it. The marker must therefore be owned by a
    // shared_ptr.
    auto self = shared_from_this();
    if (map_)
        map_->removeMarker(this);
    map_ = map;
    if (map_)
        map_->addMarker(self);
}

class GMSMapView::LocationRelay : public BMKLocationServiceDelegate {
public:
    explicit LocationRelay(GMSMapView* map) : map_(map) {}
    void detach() { map_ = nullptr; }
    void didUpdateBMKUserLocation(const BMKUserLocation& userLocation) override {
        if (!map_ || !userLocation.location)
            return;
        // Keeps the location for the map as well as moving the dot; an update without one changes
        // neither.
        map_->myLocation_ = userLocation.location;
        map_->setUserPosition(userLocation.location->coordinate);
    }

private:
    GMSMapView* map_;
};

std::shared_ptr<GMSMapView> GMSMapView::mapWithFrame(Rect frame, const GMSCameraPosition& camera) {
    auto map = std::make_shared<GMSMapView>(frame);
    // Runs before the caller can set a delegate, and queued calls keep the delegate of their time,
    // so this first move is reported to nobody.
    map->moveCamera(camera.target, camera.zoom, false, false);
    return map;
}

GMSMapView::GMSMapView(Rect frame) : MapSurfaceView(frame) {}

GMSMapView::~GMSMapView() {
    *alive_ = false;
    if (locationRelay_)
        locationRelay_->detach();
    // Markers can outlive the map, so their raw pointer back to it must be cleared.
    for (auto& m : markers_)
        m->map_ = nullptr;
}

void GMSMapView::setCamera(const GMSCameraPosition& camera) { moveCamera(camera.target, camera.zoom, false, false); }
void GMSMapView::animateToCameraPosition(const GMSCameraPosition& camera) {
    moveCamera(camera.target, camera.zoom, true, false);
}
void GMSMapView::animateToZoom(double z) { moveCamera(centerCoordinate(), z, true, false); }
void GMSMapView::animateToLocation(LocationCoordinate location) { moveCamera(location, zoom(), true, false); }

void GMSMapView::clear() {
    // The pointers are cleared here and not through setMap(nullptr), which would call removeMarker
    // and erase from markers_ during the loop.
    for (auto& m : markers_)
        m->map_ = nullptr;
    markers_.clear();
    setNeedsDisplay();
}

void GMSMapView::setMyLocationEnabled(bool enabled) {
    if (enabled == myLocationEnabled_)
        return;
    myLocationEnabled_ = enabled;
    if (enabled) {
        locationRelay_ = std::make_shared<LocationRelay>(this);
        locationService_ = std::make_unique<BMKLocationService>();
        locationService_->delegate = locationRelay_;
        locationService_->startUserLocationService();
    } else {
        // The service goes first, then the relay is detached, and last the dot is removed, so no
        // update can bring it back. myLocation_ keeps its last value.
        locationService_.reset();
        if (locationRelay_)
            locationRelay_->detach();
        locationRelay_.reset();
        setUserPosition(std::nullopt);
    }
}

void GMSMapView::addMarker(const std::shared_ptr<GMSMarker>& marker) {
    markers_.push_back(marker);
    setNeedsDisplay();
}

void GMSMapView::removeMarker(GMSMarker* marker) {
    std::erase_if(markers_, [&](const auto& m) { return m.get() == marker; });
    setNeedsDisplay();
}

namespace {

// Markers in drawing order: by zIndex, then in the order they came.
std::vector<std::shared_ptr<GMSMarker>> mapViewsMarkersInOrder(std::vector<std::shared_ptr<GMSMarker>> markers) {
    // Stable, so equal zIndex values keep their order of arrival: A(0), B(1), C(0) are drawn A, C,
    // B. The list is a copy, and markers_ itself stays in order of arrival.
    std::stable_sort(markers.begin(), markers.end(), [](const auto& a, const auto& b) { return a->zIndex < b->zIndex; });
    return markers;
}

// Puts the middle of the bottom edge on the point: a 30 by 40 icon at (100, 200) starts at (85,
// 160). Drawing and tapping share this rect, so a marker answers where it is seen.
Rect mapViewsMarkerRect(const GMSMarker& m, Point p) {
    if (m.icon) {
        const Size s = m.icon->size();
        return {{p.x - s.width / 2, p.y - s.height}, s};
    }
    return {{p.x - GMSMapView::kMarkerWidth / 2, p.y - GMSMapView::kMarkerHeight},
            {GMSMapView::kMarkerWidth, GMSMapView::kMarkerHeight}};
}

} // namespace

void GMSMapView::drawOverlays(Canvas& canvas) {
    for (const auto& m : mapViewsMarkersInOrder(markers_)) {
        const Rect r = mapViewsMarkerRect(*m, pointForCoordinate(m->position));
        if (m->icon)
            canvas.drawImage(*m->icon, r);
        else
            mapViewsDrawPin(canvas, r, BMKPinAnnotationView::colorOfPin(BMKPinAnnotationColorRed));
    }
}

void GMSMapView::tappedAt(Point p) {
    auto ordered = mapViewsMarkersInOrder(markers_);
    // Walks the drawing order backwards, so where markers overlap the one on top takes the tap.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        if (mapViewsMarkerRect(**it, pointForCoordinate((*it)->position)).contains(p)) {
            // Holds the marker during the call, so the delegate may take it off the map.
            auto keep = *it;
            if (auto d = delegate.lock())
                d->mapViewDidTapMarker(*this, *keep);
            return;
        }
    }
    if (auto d = delegate.lock())
        d->mapViewDidTapAtCoordinate(*this, coordinateForPoint(p));
}

void GMSMapView::cameraWillMove(bool byGesture) {
    if (isMoving())
        return; // already told
    mapViewsPostToDelegate(alive_, delegate, [this, byGesture](GMSMapViewDelegate& d) { d.mapViewWillMove(*this, byGesture); });
}

void GMSMapView::cameraDidStep(bool) {
    // The camera is copied at the time of posting, so the delegate gets the position of this step
    // even if the map has moved on by the time it is called.
    mapViewsPostToDelegate(alive_, delegate, [this, position = camera()](GMSMapViewDelegate& d) {
        d.mapViewDidChangeCameraPosition(*this, position);
    });
}

void GMSMapView::cameraDidFinish(bool, bool) {
    mapViewsPostToDelegate(alive_, delegate, [this, position = camera()](GMSMapViewDelegate& d) {
        d.mapViewIdleAtCameraPosition(*this, position);
    });
}

} // namespace platform
