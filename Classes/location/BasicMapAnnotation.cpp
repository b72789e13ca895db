/*
 * Makes pins and moves them; coordinate() is put together from the two stored numbers at each
 * call, so a move needs no other update and leaves tag and title alone.
 */
#include "BasicMapAnnotation.h"

std::shared_ptr<BasicMapAnnotation> BasicMapAnnotation::initWithLatitude(double latitude, double longitude,
                                                                         int32_t tag) {
    auto annotation = std::make_shared<BasicMapAnnotation>();
    annotation->latitude = latitude;
    annotation->longitude = longitude;
    annotation->tag = tag;
    return annotation;
}

void BasicMapAnnotation::setCoordinate(platform::LocationCoordinate coordinate) {
    latitude = coordinate.latitude;
    longitude = coordinate.longitude;
}
