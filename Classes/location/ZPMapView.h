#pragma once

#include "CallOutAnnotationView.h"
#include "MKMapView.h"

#include <cstdint>
#include <memory>

class CalloutMapAnnotation;
class ZPMapView;

// What the callout map asks of its delegate; an index is a point's place in
// the delegate's list.
class ZPMapViewDelegate {
public:
    virtual ~ZPMapViewDelegate() = default;
    virtual int64_t numbersWithCalloutViewForMapView() = 0;
    virtual platform::LocationCoordinate coordinateForMapViewWithIndex(int64_t index) = 0;
    virtual platform::ImageRef baseMKAnnotationViewImageWithIndex(int64_t index) = 0;
    // The view shown inside the bubble (at most 240 by 65).
    virtual std::shared_ptr<platform::View> mapViewCalloutContentViewWithIndex(int64_t index) = 0;
    // The bubble of a point was tapped.
    virtual void calloutViewDidSelectedWithIndex(int64_t index) { (void)index; }
};

// A map with one image pin per point of its delegate, and above the chosen
// pin a bubble whose content the delegate makes; a tap on the bubble
// reports the point's index and closes it. At most one bubble is open: its
// anchor is `calloutAnnotation`. No screen opens it; the developer's
// "callout-map" screen shows one. Main thread only.
class ZPMapView : public platform::View,
                  public platform::MKMapViewDelegate,
                  public CallOutAnnotationViewDelegate {
public:
    static constexpr double kDefaultSpan = 40000;

    static std::shared_ptr<ZPMapView> init();
    static std::shared_ptr<ZPMapView> initWithDelegate(std::weak_ptr<ZPMapViewDelegate> delegate);
    std::string className() const override { return "ZPMapView"; }

    // Held weakly (the delegate, a screen, usually holds this view).
    std::weak_ptr<ZPMapViewDelegate> delegate;
    std::shared_ptr<CalloutMapAnnotation> calloutAnnotation;
    std::shared_ptr<platform::MKMapView> mapView;
    // Metres north to south and east to west shown round a point.
    double span = kDefaultSpan;

    // The map fills the view.
    void setFrame(const platform::Rect& frame);
    void layoutSubviews() override;
    // One pin per point of the delegate; the map moves to each in turn and
    // ends on the last.
    void beginLoad();

    std::shared_ptr<platform::MKAnnotationView> mapViewViewForAnnotation(
        platform::MKMapView& mapView, const std::shared_ptr<platform::MKAnnotation>& annotation) override;
    void mapViewDidSelectAnnotationView(platform::MKMapView& mapView, platform::MKAnnotationView& view) override;
    void mapViewDidDeselectAnnotationView(platform::MKMapView& mapView, platform::MKAnnotationView& view) override;
    void didSelectAnnotationView(CallOutAnnotationView& view) override;

    static constexpr const char* kCalloutReuseIdentifier = "CalloutView";
    static constexpr const char* kPinReuseIdentifier = "CustomAnnotation";

private:
    void closeCallout();
};
