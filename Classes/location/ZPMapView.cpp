/*
 * Wraps a map and gives it two kinds of annotation: a pin for each of the delegate's points, and
 * one callout anchor over the selected pin. beginLoad tags each pin with its index, and selecting
 * a pin copies the tag to the anchor. When the map asks for the anchor's view, the tag fetches the
 * bubble's content, and a tap on the bubble reports it back. The select, deselect and close paths
 * share the anchor pointer, which is empty while no bubble is open.
 */
#include "ZPMapView.h"

#include "BasicMapAnnotation.h"
#include "CalloutMapAnnotation.h"
#include "ZPMapPrepare.h"

using platform::MKAnnotationView;
using platform::MKMapView;
using platform::Rect;

std::shared_ptr<ZPMapView> ZPMapView::init() {
    auto view = std::make_shared<ZPMapView>();
    view->setBackgroundColor(std::nullopt);
    ZPMapPrepare();
    view->mapView = std::make_shared<MKMapView>(view->bounds());
    view->mapView->delegate = std::static_pointer_cast<platform::MKMapViewDelegate>(view);
    view->addSubview(view->mapView);
    view->span = kDefaultSpan;
    return view;
}

std::shared_ptr<ZPMapView> ZPMapView::initWithDelegate(std::weak_ptr<ZPMapViewDelegate> delegate) {
    auto view = init();
    view->delegate = std::move(delegate);
    return view;
}

void ZPMapView::setFrame(const Rect& frame) {
    // The inner map is placed in this view's own coordinates, so only the size is taken over: a
    // frame at 20, 64 of 300 by 200 puts the map at 0, 0 with 300 by 200.
    mapView->setFrame({{0, 0}, frame.size});
    View::setFrame(frame);
}

void ZPMapView::layoutSubviews() { mapView->setFrame({{0, 0}, bounds().size}); }

void ZPMapView::beginLoad() {
    auto d = delegate.lock();
    if (!d) return;
    const int64_t count = d->numbersWithCalloutViewForMapView();
    for (int64_t i = 0; i < count; ++i) {
        const platform::LocationCoordinate at = d->coordinateForMapViewWithIndex(i);
        const auto region = platform::MKCoordinateRegionMakeWithDistance(at, span, span);
        mapView->setRegion(mapView->regionThatFits(region), true);
        mapView->addAnnotation(BasicMapAnnotation::initWithLatitude(at.latitude, at.longitude, int32_t(i)));
    }
}

std::shared_ptr<MKAnnotationView> ZPMapView::mapViewViewForAnnotation(
    MKMapView& map, const std::shared_ptr<platform::MKAnnotation>& annotation) {
    auto d = delegate.lock();
    if (auto anchor = std::dynamic_pointer_cast<CalloutMapAnnotation>(annotation)) {
        auto view = std::dynamic_pointer_cast<CallOutAnnotationView>(
            map.dequeueReusableAnnotationViewWithIdentifier(kCalloutReuseIdentifier));
        if (!view)
            view = CallOutAnnotationView::initWithAnnotation(
                annotation, kCalloutReuseIdentifier,
                std::weak_ptr<CallOutAnnotationViewDelegate>(std::static_pointer_cast<ZPMapView>(shared_from_this())));
        view->annotation = annotation;
        // A reused view still holds the content of the point it showed before. Without a delegate,
        // or when it returns no view, the bubble stays empty.
        view->contentView->removeAllSubviews();
        if (d)
            if (auto content = d->mapViewCalloutContentViewWithIndex(anchor->tag)) view->contentView->addSubview(content);
        return view;
    }
    if (auto pin = std::dynamic_pointer_cast<BasicMapAnnotation>(annotation)) {
        auto view = map.dequeueReusableAnnotationViewWithIdentifier(kPinReuseIdentifier);
        if (!view) view = std::make_shared<MKAnnotationView>(annotation, kPinReuseIdentifier);
        view->annotation = annotation;
        // The bubble is an annotation of its own, so the map's built-in callout must stay off or
        // both could appear.
        view->canShowCallout = false;
        view->setImage(d ? d->baseMKAnnotationViewImageWithIndex(pin->tag) : nullptr);
        return view;
    }
    return nullptr;
}

void ZPMapView::mapViewDidSelectAnnotationView(MKMapView& map, MKAnnotationView& view) {
    auto pin = std::dynamic_pointer_cast<BasicMapAnnotation>(view.annotation);
    if (!pin) return;
    // The anchor is made from its pin's coordinates, so equal ones mean that the bubble is already
    // open here and needn't be rebuilt.
    if (calloutAnnotation && calloutAnnotation->latitude == pin->latitude &&
        calloutAnnotation->longitude == pin->longitude)
        return;
    if (calloutAnnotation) map.removeAnnotation(calloutAnnotation);
    calloutAnnotation = CalloutMapAnnotation::initWithLatitude(pin->latitude, pin->longitude, pin->tag);
    map.addAnnotation(calloutAnnotation);
    map.setCenterCoordinate(calloutAnnotation->coordinate(), true);
}

void ZPMapView::mapViewDidDeselectAnnotationView(MKMapView& map, MKAnnotationView& view) {
    if (!calloutAnnotation || !view.annotation) return;
    const auto at = view.annotation->coordinate();
    // Only the bubble of the deselected pin is closed. If the selection of a new pin is reported
    // before the old one's deselection, the new bubble stays.
    if (calloutAnnotation->latitude != at.latitude || calloutAnnotation->longitude != at.longitude) return;
    map.removeAnnotation(calloutAnnotation);
    calloutAnnotation.reset();
}

void ZPMapView::didSelectAnnotationView(CallOutAnnotationView&) {
    if (!calloutAnnotation) return;
    // Read before the delegate is called, because its handler may change or close the bubble;
    // closeCallout then copes with an empty pointer.
    const int32_t tag = calloutAnnotation->tag;
    if (auto d = delegate.lock()) d->calloutViewDidSelectedWithIndex(tag);
    closeCallout();
}

// As a deselection does; the pin is let go too, so that a tap on it opens
// its bubble again.
void ZPMapView::closeCallout() {
    if (!calloutAnnotation) return;
    // The member is emptied before the map is touched, so a deselection reported during the calls
    // below finds no open bubble and returns at once.
    auto anchor = std::move(calloutAnnotation);
    calloutAnnotation.reset();
    mapView->removeAnnotation(anchor);
    for (const auto& selected : mapView->selectedAnnotations()) mapView->deselectAnnotation(selected, false);
}
