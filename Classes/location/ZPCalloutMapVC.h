#pragma once

#include "Geocoder.h"
#include "TGBaseViewController.h"
#include "ZPMapView.h"

#include <memory>
#include <vector>

// The developer's look at the callout map (`zpchat --open-screen
// callout-map`; no screen of the app opens it): the places the platform
// geocoder knows round the user's position as pins, each bubble with the
// place's name and city, a tap on a bubble shows the name in a toast.
// Create, init(), push. Main thread only.
class ZPCalloutMapVC : public TGBaseViewController,
                       public ZPMapViewDelegate {
public:
    ZPCalloutMapVC();
    ~ZPCalloutMapVC() override;
    void init();

    std::shared_ptr<ZPMapView> calloutMap;
    std::vector<platform::Placemark> places;

    int64_t numbersWithCalloutViewForMapView() override;
    platform::LocationCoordinate coordinateForMapViewWithIndex(int64_t index) override;
    platform::ImageRef baseMKAnnotationViewImageWithIndex(int64_t index) override;
    std::shared_ptr<platform::View> mapViewCalloutContentViewWithIndex(int64_t index) override;
    void calloutViewDidSelectedWithIndex(int64_t index) override;

private:
    std::unique_ptr<platform::Geocoder> geocoder_;
    platform::ImageRef pinImage_;
};
