/*
 * Makes the bubble's anchor from plain numbers; it holds no link to the pin, so a later move of
 * the pin does not carry over.
 */
#include "CalloutMapAnnotation.h"

std::shared_ptr<CalloutMapAnnotation> CalloutMapAnnotation::initWithLatitude(double latitude, double longitude,
                                                                             int32_t tag) {
    auto annotation = std::make_shared<CalloutMapAnnotation>();
    annotation->latitude = latitude;
    annotation->longitude = longitude;
    annotation->tag = tag;
    return annotation;
}
