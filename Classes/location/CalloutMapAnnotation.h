#pragma once

#include "MKMapView.h"

#include <cstdint>

// The anchor of the callout map's open bubble: at its pin's place, with the
// pin's tag. It has no title.
class CalloutMapAnnotation : public platform::MKAnnotation {
public:
    static std::shared_ptr<CalloutMapAnnotation> initWithLatitude(double latitude, double longitude, int32_t tag);

    platform::LocationCoordinate coordinate() const override { return {latitude, longitude}; }

    double latitude = 0;
    double longitude = 0;
    int32_t tag = 0;
};
