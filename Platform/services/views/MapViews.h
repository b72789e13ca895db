#pragma once

#include "MapComponents.h"
#include "MapTiles.h"
#include "ScrollWheelTarget.h"
#include "RunLoop.h"
#include "View.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A map of the vector base (MapTileRenderer's tiles) with a centre and a
// fractional zoom, a blue dot for the user's position, panned by a finger.
// Moves of the camera are animated on the run loop's timers (so the manual
// clock drives them in tests); the subclasses turn the steps into their
// components' callbacks, always later on the run loop. All maps share one
// tile cache. Main thread only.
class MapSurfaceView : public View, public ScrollWheelTarget {
public:
    explicit MapSurfaceView(Rect frame = {});
    ~MapSurfaceView() override;

    static constexpr double kAnimationSeconds = 0.25;
    static constexpr double kFrameSeconds = 1.0 / 60;
    // The tiles all maps draw (process-wide, over MapBase::shared()).
    static MapTileRenderer& sharedRenderer();

    LocationCoordinate centerCoordinate() const { return center_; }
    double zoom() const { return zoom_; }
    double minimumZoom() const { return minZoom_; }
    double maximumZoom() const { return maxZoom_; }
    bool isMoving() const { return animation_ != nullptr; }

    // The point of the view where a coordinate lies, and back.
    Point pointForCoordinate(LocationCoordinate c) const;
    // The zoom at which a region of the spans (degrees) round `center` fills `size`.
    static double zoomForSpan(LocationCoordinate center, double latitudeDelta, double longitudeDelta, Size size);
    // The spans (degrees: latitude, longitude) `size` shows round `center` at a zoom.
    static std::pair<double, double> spanAtZoom(LocationCoordinate center, double zoom, Size size);
    LocationCoordinate coordinateForPoint(Point p) const;

    // The user's dot (nothing while missing).
    void setUserPosition(std::optional<LocationCoordinate> position);
    std::optional<LocationCoordinate> userPosition() const { return userPosition_; }

    // Paused maps draw but do not move or report (their screen is away).
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }

    void draw(Canvas& canvas, const Rect& bounds) override;
    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    // The wheel zooms about the pointer: the place under it stays there.
    // One notch (kWheelNotch points) up zooms in one level, down out one.
    static constexpr double kWheelNotch = 40;
    void scrollWheel(Point location, double dx, double dy) override;

protected:
    void setZoomLimits(double minZoom, double maxZoom);
    // Moves there at once, or over kAnimationSeconds.
    void moveCamera(LocationCoordinate center, double zoom, bool animated, bool byGesture);
    // Each step of a move (also the only one of a move at once), and its
    // end; called synchronously from the timer or the move, so subclasses
    // post what they report.
    virtual void cameraDidStep(bool byGesture) { (void)byGesture; }
    virtual void cameraDidFinish(bool animated, bool byGesture) { (void)animated, (void)byGesture; }
    virtual void cameraWillMove(bool byGesture) { (void)byGesture; }
    // What draws over the tiles and the dot (markers).
    virtual void drawOverlays(Canvas& canvas) { (void)canvas; }
    // A tap that hit no subview.
    virtual void tappedAt(Point p) { (void)p; }
    virtual void positionAnnotationViews() {}

private:
    struct Animation;
    void stepAnimation();

    LocationCoordinate center_{22.543096, 113.900000};
    double zoom_ = 13;
    double minZoom_ = MapTileRenderer::kMinZoom;
    double maxZoom_ = MapTileRenderer::kMaxZoom;
    std::optional<LocationCoordinate> userPosition_;
    bool paused_ = false;
    std::unique_ptr<Animation> animation_;
    TimerRef timer_;
    std::optional<Point> touchStart_;
    bool panned_ = false;
};

// ---- The first component's views

// The view a map shows for an annotation: its image centred on the point
// (shifted by centerOffset), or what a subclass draws.
class BMKAnnotationView : public View {
public:
    BMKAnnotationView(std::shared_ptr<BMKAnnotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "BMKAnnotationView"; }

    std::shared_ptr<BMKAnnotation> annotation;
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setImage(ImageRef image);
    ImageRef image() const { return image_; }
    bool draggable = false;
    bool canShowCallout = false;
    Point centerOffset{0, 0};
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    void draw(Canvas& canvas, const Rect& bounds) override;

private:
    std::string reuseIdentifier_;
    ImageRef image_;
    bool selected_ = false;
};

enum BMKPinAnnotationColor { BMKPinAnnotationColorRed = 0, BMKPinAnnotationColorGreen = 1, BMKPinAnnotationColorPurple = 2 };

// A drawn pin whose tip is on the point (an image set replaces it).
class BMKPinAnnotationView : public BMKAnnotationView {
public:
    static constexpr double kWidth = 24;
    static constexpr double kHeight = 36;
    BMKPinAnnotationView(std::shared_ptr<BMKAnnotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "BMKPinAnnotationView"; }

    int pinColor = BMKPinAnnotationColorRed;
    bool animatesDrop = false;
    static Color colorOfPin(int pinColor);

    void draw(Canvas& canvas, const Rect& bounds) override;
};

class BMKMapView;

class BMKMapViewDelegate {
public:
    virtual ~BMKMapViewDelegate() = default;
    // After every change of the visible region, on a later run-loop turn.
    virtual void mapViewRegionDidChangeAnimated(BMKMapView& mapView, bool animated) { (void)mapView, (void)animated; }
    // A view for the annotation; null: the map's own pin.
    virtual std::shared_ptr<BMKAnnotationView> mapViewViewForAnnotation(BMKMapView& mapView,
                                                                       const std::shared_ptr<BMKAnnotation>& annotation) {
        (void)mapView, (void)annotation;
        return nullptr;
    }
    virtual void mapViewDidSelectAnnotationView(BMKMapView& mapView, BMKAnnotationView& view) { (void)mapView, (void)view; }
    virtual void mapViewOnClickedMapBlank(BMKMapView& mapView, LocationCoordinate coordinate) {
        (void)mapView, (void)coordinate;
    }
    // This map has no overlays; kept for screens that implement it.
    virtual void mapViewOnClickedBMKOverlayView(BMKMapView& mapView, View& overlayView) { (void)mapView, (void)overlayView; }
};

class BMKMapView : public MapSurfaceView {
public:
    explicit BMKMapView(Rect frame = {});
    ~BMKMapView() override;
    std::string className() const override { return "BMKMapView"; }

    std::weak_ptr<BMKMapViewDelegate> delegate;

    double zoomLevel() const { return zoom(); }
    void setZoomLevel(double level);
    double minZoomLevel() const { return minimumZoom(); }
    void setMinZoomLevel(double level);
    double maxZoomLevel() const { return maximumZoom(); }
    void setMaxZoomLevel(double level);
    // The map follows the device's position and draws it.
    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    void updateLocationData(const BMKUserLocation& userLocation);

    void viewWillAppear();
    void viewWillDisappear();

    // The region the map would show for `region`: the same centre, the
    // span widened to the view's shape at the nearest zoom it allows.
    BMKCoordinateRegion regionThatFits(const BMKCoordinateRegion& region) const;
    void setRegion(const BMKCoordinateRegion& region, bool animated);
    BMKCoordinateRegion region() const;
    void setCenterCoordinate(LocationCoordinate center, bool animated);
    BMKMapStatus getMapStatus() const;
    bool zoomIn();
    bool zoomOut();

    void addAnnotation(const std::shared_ptr<BMKAnnotation>& annotation);
    void addAnnotations(const std::vector<std::shared_ptr<BMKAnnotation>>& annotations);
    void removeAnnotation(const std::shared_ptr<BMKAnnotation>& annotation);
    void removeAnnotations(const std::vector<std::shared_ptr<BMKAnnotation>>& annotations);
    std::vector<std::shared_ptr<BMKAnnotation>> annotations() const;
    // The view shown for an annotation (null when it is not on this map).
    std::shared_ptr<BMKAnnotationView> viewForAnnotation(const std::shared_ptr<BMKAnnotation>& annotation) const;
    // A view taken off the map earlier under that reuse name, if any.
    std::shared_ptr<BMKAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);
    void selectAnnotation(const std::shared_ptr<BMKAnnotation>& annotation, bool animated);

protected:
    void cameraDidFinish(bool animated, bool byGesture) override;
    void tappedAt(Point p) override;
    void positionAnnotationViews() override;

private:
    class UserRelay;
    struct Entry {
        std::shared_ptr<BMKAnnotation> annotation;
        std::shared_ptr<BMKAnnotationView> view;
    };
    void annotationViewTapped(BMKAnnotationView& view);
    void positionAnnotationView(const Entry& entry);
    std::vector<Entry> entries_;
    std::map<std::string, std::vector<std::shared_ptr<BMKAnnotationView>>> reusable_;
    bool showsUserLocation_ = false;
    std::shared_ptr<UserRelay> userRelay_;
    std::unique_ptr<BMKLocationService> userService_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- The second component's views

class GMSMapView;

// A marker on a second-component map: set `map` to show it there, null to
// take it off.
class GMSMarker : public std::enable_shared_from_this<GMSMarker> {
public:
    static std::shared_ptr<GMSMarker> markerWithPosition(LocationCoordinate position);
    LocationCoordinate position;
    std::string title;
    std::string snippet;
    ImageRef icon;
    // The screen's own value (a row number), given back when tapped.
    int64_t userData = 0;
    int zIndex = 0;
    void setMap(GMSMapView* map);
    GMSMapView* map() const { return map_; }

private:
    friend class GMSMapView;
    GMSMapView* map_ = nullptr;
};

class GMSMapViewDelegate {
public:
    virtual ~GMSMapViewDelegate() = default;
    // Repeatedly while the camera moves (once for a move at once).
    virtual void mapViewDidChangeCameraPosition(GMSMapView& mapView, const GMSCameraPosition& position) {
        (void)mapView, (void)position;
    }
    // Once the camera rests after a move.
    virtual void mapViewIdleAtCameraPosition(GMSMapView& mapView, const GMSCameraPosition& position) {
        (void)mapView, (void)position;
    }
    // A move starts; `gesture`: the user's finger moves it.
    virtual void mapViewWillMove(GMSMapView& mapView, bool gesture) { (void)mapView, (void)gesture; }
    virtual void mapViewDidTapAtCoordinate(GMSMapView& mapView, LocationCoordinate coordinate) {
        (void)mapView, (void)coordinate;
    }
    // Whether the screen handled the tap.
    virtual bool mapViewDidTapMarker(GMSMapView& mapView, GMSMarker& marker) {
        (void)mapView, (void)marker;
        return false;
    }
};

struct GMSUISettings {
    bool myLocationButton = false;
};

class GMSMapView : public MapSurfaceView {
public:
    static constexpr double kMarkerWidth = 24;
    static constexpr double kMarkerHeight = 36;
    static std::shared_ptr<GMSMapView> mapWithFrame(Rect frame, const GMSCameraPosition& camera);
    explicit GMSMapView(Rect frame = {});
    ~GMSMapView() override;
    std::string className() const override { return "GMSMapView"; }

    std::weak_ptr<GMSMapViewDelegate> delegate;

    GMSCameraPosition camera() const { return {centerCoordinate(), zoom()}; }
    void setCamera(const GMSCameraPosition& camera);
    void animateToCameraPosition(const GMSCameraPosition& camera);
    void animateToZoom(double zoom);
    void animateToLocation(LocationCoordinate location);
    // Takes every marker off.
    void clear();

    bool myLocationEnabled() const { return myLocationEnabled_; }
    void setMyLocationEnabled(bool enabled);
    GMSUISettings& settings() { return settings_; }
    // The last known own position (missing until one is known).
    std::optional<Location> myLocation() const { return myLocation_; }

    std::vector<std::shared_ptr<GMSMarker>> markers() const { return markers_; }

protected:
    void cameraWillMove(bool byGesture) override;
    void cameraDidStep(bool byGesture) override;
    void cameraDidFinish(bool animated, bool byGesture) override;
    void drawOverlays(Canvas& canvas) override;
    void tappedAt(Point p) override;

private:
    friend class GMSMarker;
    class LocationRelay;
    void addMarker(const std::shared_ptr<GMSMarker>& marker);
    void removeMarker(GMSMarker* marker);
    std::vector<std::shared_ptr<GMSMarker>> markers_;
    bool myLocationEnabled_ = false;
    GMSUISettings settings_;
    std::optional<Location> myLocation_;
    std::unique_ptr<BMKLocationService> locationService_;
    std::shared_ptr<LocationRelay> locationRelay_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
