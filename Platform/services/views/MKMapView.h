#pragma once

#include "MapViews.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The platform's own map kit (not one of the two vendor components): a map
// view over the same vector tiles, annotations with views the delegate
// makes (reused by name), one selected annotation at a time. As on the
// phone, a tap on an annotation view selects it (the one selected before is
// deselected first), a tap on the blank map deselects, and a view whose own
// gesture recogniser takes the tap keeps it from the map. Region changes
// are reported later on the run loop, once a move rests. Main thread only.

struct MKCoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct MKCoordinateRegion {
    LocationCoordinate center;
    MKCoordinateSpan span;
};

// A region centred on `center` spanning the given metres north to south and
// east to west.
MKCoordinateRegion MKCoordinateRegionMakeWithDistance(LocationCoordinate center, double latitudinalMeters,
                                                      double longitudinalMeters);

// What a map shows a view for: the platform's annotation protocol has the
// first component's shape (coordinate, title, subtitle).
using MKAnnotation = BMKAnnotation;

// The view of an annotation: its image centred on the point, moved by
// centerOffset (or what a subclass draws). The platform's view behaves as
// the first component's does. `canShowCallout`: the map's own bubble with
// the title; this map has none to show, so it only records it.
class MKAnnotationView : public BMKAnnotationView {
public:
    MKAnnotationView(std::shared_ptr<MKAnnotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "MKAnnotationView"; }
};

// The map's default view: a round-headed red marker whose foot is on the point.
class MKPinAnnotationView : public MKAnnotationView {
public:
    static constexpr double kWidth = 20;
    static constexpr double kHeight = 32;
    MKPinAnnotationView(std::shared_ptr<MKAnnotation> annotation, std::string reuseIdentifier);
    std::string className() const override { return "MKPinAnnotationView"; }
    static Color pinColor() { return Color::fromRgb(0xFF3B30); }
    void draw(Canvas& canvas, const Rect& bounds) override;
};

class MKMapView;

class MKMapViewDelegate {
public:
    virtual ~MKMapViewDelegate() = default;
    // A view for the annotation; null: the map's default marker.
    virtual std::shared_ptr<MKAnnotationView> mapViewViewForAnnotation(MKMapView& mapView,
                                                                      const std::shared_ptr<MKAnnotation>& annotation) {
        (void)mapView, (void)annotation;
        return nullptr;
    }
    virtual void mapViewDidSelectAnnotationView(MKMapView& mapView, MKAnnotationView& view) { (void)mapView, (void)view; }
    virtual void mapViewDidDeselectAnnotationView(MKMapView& mapView, MKAnnotationView& view) {
        (void)mapView, (void)view;
    }
    // Once a move of the visible region rests, on a later run-loop turn.
    virtual void mapViewRegionDidChangeAnimated(MKMapView& mapView, bool animated) { (void)mapView, (void)animated; }
};

class MKMapView : public MapSurfaceView {
public:
    explicit MKMapView(Rect frame = {});
    ~MKMapView() override;
    std::string className() const override { return "MKMapView"; }

    std::weak_ptr<MKMapViewDelegate> delegate;

    // The region the map would show for `region`: the same centre, the span
    // widened to the view's shape within the zooms it allows.
    MKCoordinateRegion regionThatFits(const MKCoordinateRegion& region) const;
    void setRegion(const MKCoordinateRegion& region, bool animated);
    MKCoordinateRegion region() const;
    void setCenterCoordinate(LocationCoordinate center, bool animated);

    void addAnnotation(const std::shared_ptr<MKAnnotation>& annotation);
    // Deselects it first when it is selected.
    void removeAnnotation(const std::shared_ptr<MKAnnotation>& annotation);
    std::vector<std::shared_ptr<MKAnnotation>> annotations() const;
    // The view shown for an annotation (null when it is not on this map).
    std::shared_ptr<MKAnnotationView> viewForAnnotation(const std::shared_ptr<MKAnnotation>& annotation) const;
    // A view taken off the map earlier under that reuse name, if any.
    std::shared_ptr<MKAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    // Selecting the selected annotation again changes nothing.
    void selectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated);
    void deselectAnnotation(const std::shared_ptr<MKAnnotation>& annotation, bool animated);
    std::vector<std::shared_ptr<MKAnnotation>> selectedAnnotations() const;

protected:
    void cameraDidFinish(bool animated, bool byGesture) override;
    void tappedAt(Point p) override;
    void positionAnnotationViews() override;

private:
    struct Entry {
        std::shared_ptr<MKAnnotation> annotation;
        std::shared_ptr<MKAnnotationView> view;
    };
    void place(const Entry& entry);
    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<MKAnnotationView>> reusable_;
    std::shared_ptr<MKAnnotation> selected_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
