#pragma once

#include "MKMapView.h"

#include <cstdint>
#include <string>

// A pin of the callout map (ZPMapView): where a point of the delegate's list
// lies and its index in that list as the tag.
class BasicMapAnnotation : public platform::MKAnnotation {
public:
    static std::shared_ptr<BasicMapAnnotation> initWithLatitude(double latitude, double longitude, int32_t tag);

    platform::LocationCoordinate coordinate() const override { return {latitude, longitude}; }
    // Sets both latitude and longitude.
    void setCoordinate(platform::LocationCoordinate coordinate);
    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    double latitude = 0;
    double longitude = 0;
    int32_t tag = 0;

private:
    std::string title_;
};
