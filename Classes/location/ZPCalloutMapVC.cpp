#include "ZPCalloutMapVC.h"

#include "Canvas.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "Toast.h"
#include "ZPServer.h"

namespace {

// The pins' picture: a blue drop with a white dot, its tip at the bottom.
// A pin's picture is centred on its point, so the bubble, 15 points above
// the point, stands on the drop's head.
platform::ImageRef calloutMapVCPinImage() {
    constexpr double w = 22, h = 32;
    platform::Canvas canvas({w, h}, 2);
    const platform::Color blue = platform::Color::fromRgb(0x2A7FFF);
    canvas.beginPath();
    canvas.moveTo({w / 2, h});
    canvas.lineTo({2, w / 2 + 3});
    canvas.lineTo({w - 2, w / 2 + 3});
    canvas.closePath();
    canvas.setFillColor(blue);
    canvas.fillPath();
    canvas.fillEllipse({{0, 0}, {w, w}}, blue);
    canvas.fillEllipse({{w / 2 - 4, w / 2 - 4}, {8, 8}}, platform::Color::whiteColor());
    return canvas.makeImage();
}

// The bubble's second line: where the place is, the first of its city,
// province and country that says more than its name (a city's own name is
// not said twice).
std::string calloutMapVCAreaLine(const platform::Placemark& place) {
    const std::string name = place.name.value_or("");
    for (const auto* part : {&place.locality, &place.administrativeArea, &place.country})
        if (*part && !(*part)->empty() && **part != name) return **part;
    return {};
}

} // namespace

ZPCalloutMapVC::ZPCalloutMapVC() : TGBaseViewController(kScreenDefaults) {}
ZPCalloutMapVC::~ZPCalloutMapVC() = default;

void ZPCalloutMapVC::init() {
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZP_CalloutMapTitle"));
    createHeadAndFoot();
    pinImage_ = calloutMapVCPinImage();
    calloutMap = ZPMapView::initWithDelegate(std::dynamic_pointer_cast<ZPCalloutMapVC>(shared_from_this()));
    // The map under the header, to the bottom of the screen.
    const platform::Size size = view()->bounds().size;
    calloutMap->setFrame({{0, double(qv_heightHeader)}, {size.width, size.height - qv_heightHeader}});
    view()->addSubview(calloutMap);
    // Round the user's position, or the map's own start where none is known.
    const auto& server = ZPServer::sharedServer();
    platform::Location here;
    here.coordinate = server.latitude != 0 || server.longitude != 0
                          ? platform::LocationCoordinate{server.latitude, server.longitude}
                          : calloutMap->mapView->centerCoordinate();
    geocoder_ = std::make_unique<platform::Geocoder>();
    geocoder_->reverseGeocodeLocation(
        here, [weak = std::weak_ptr<ZPCalloutMapVC>(std::dynamic_pointer_cast<ZPCalloutMapVC>(shared_from_this()))](
                  const std::vector<platform::Placemark>& found, const std::optional<platform::LocationError>& error) {
            auto self = weak.lock();
            if (!self) return;
            if (error) ZPLOG_INFO("callout map: the geocoder found nothing: {}", error->message);
            self->places = found;
            self->calloutMap->beginLoad();
        });
}

int64_t ZPCalloutMapVC::numbersWithCalloutViewForMapView() { return int64_t(places.size()); }

platform::LocationCoordinate ZPCalloutMapVC::coordinateForMapViewWithIndex(int64_t index) {
    return index >= 0 && size_t(index) < places.size() ? places[size_t(index)].coordinate
                                                        : platform::LocationCoordinate{};
}

platform::ImageRef ZPCalloutMapVC::baseMKAnnotationViewImageWithIndex(int64_t) { return pinImage_; }

std::shared_ptr<platform::View> ZPCalloutMapVC::mapViewCalloutContentViewWithIndex(int64_t index) {
    if (index < 0 || size_t(index) >= places.size()) return nullptr;
    const auto& place = places[size_t(index)];
    auto content = std::make_shared<platform::View>(
        platform::Rect{{0, 0}, {CallOutAnnotationView::kWidth, CallOutAnnotationView::kContentHeight}});
    auto name = std::make_shared<platform::Label>(platform::Rect{{10, 8}, {CallOutAnnotationView::kWidth - 20, 24}});
    name->setFont(platform::Font::boldSystemFont(15));
    name->setText(place.name.value_or(""));
    content->addSubview(name);
    auto city = std::make_shared<platform::Label>(platform::Rect{{10, 34}, {CallOutAnnotationView::kWidth - 20, 20}});
    city->setFont(platform::Font::systemFont(13));
    city->setTextColor(platform::Color::fromRgb(0x888888));
    city->setText(calloutMapVCAreaLine(place));
    content->addSubview(city);
    return content;
}

void ZPCalloutMapVC::calloutViewDidSelectedWithIndex(int64_t index) {
    if (index < 0 || size_t(index) >= places.size()) return;
    platform::Toast::show(places[size_t(index)].name.value_or(""));
}
