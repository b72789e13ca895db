#include "ZPLocationVC.h"

#include "Button.h"
#include "Canvas.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Geocoder.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "ScrollView.h"
#include "ZPServer.h"

#include <fmt/format.h>

namespace {

// The map's picture of a place: streets on the map's ground and the pin
// in the middle, as JPEG bytes.
std::string locationVCSnapshot() {
    platform::Canvas canvas(platform::Size(ZPLocationVC::kSnapshotWidth, ZPLocationVC::kSnapshotHeight), 2);
    const double w = ZPLocationVC::kSnapshotWidth;
    const double h = ZPLocationVC::kSnapshotHeight;
    canvas.clear(platform::Color::fromRgb(0xEAE6DF));
    canvas.setStrokeColor(platform::Color::whiteColor());
    canvas.setLineWidth(6);
    for (double x : {w * 0.2, w * 0.55, w * 0.85}) {
        canvas.beginPath();
        canvas.moveTo({x, 0});
        canvas.lineTo({x - 20, h});
        canvas.strokePath();
    }
    for (double y : {h * 0.3, h * 0.75}) {
        canvas.beginPath();
        canvas.moveTo({0, y});
        canvas.lineTo({w, y + 10});
        canvas.strokePath();
    }
    const platform::Color pin = platform::Color::fromRgb(0xE8453C);
    canvas.fillEllipse(platform::Rect(w / 2 - 9, h / 2 - 24, 18, 18), pin);
    canvas.beginPath();
    canvas.moveTo({w / 2 - 7, h / 2 - 12});
    canvas.lineTo({w / 2, h / 2});
    canvas.lineTo({w / 2 + 7, h / 2 - 12});
    canvas.closePath();
    canvas.setFillColor(pin);
    canvas.fillPath();
    canvas.fillEllipse(platform::Rect(w / 2 - 3.5, h / 2 - 18.5, 7, 7), platform::Color::whiteColor());
    auto image = canvas.makeImage();
    return image ? image->jpegData(0.8) : std::string();
}

} // namespace

ZPLocationVC::ZPLocationVC() : TGBaseViewController(kScreenDefaults) {}
ZPLocationVC::~ZPLocationVC() = default;

std::string ZPLocationVC::screenTitle() const { return localized("ZP_Location"); }

void ZPLocationVC::init() {
    setTitle(screenTitle());
    createHeadAndFoot();
    if (!qv_tableBody) return;
    const double width = qv_tableBody->bounds().width();
    addressLabel = std::make_shared<platform::Label>(platform::Rect(15, 12, width - 30, 60));
    addressLabel->setNumberOfLines(0);
    qv_tableBody->addSubview(addressLabel);
    if (locationType != kLocationTypePick) {
        addressLabel->setText(placeNames);
        return;
    }
    const auto& server = ZPServer::sharedServer();
    place.latitude = fmt::format("{:.6f}", server.latitude);
    place.longitude = fmt::format("{:.6f}", server.longitude);
    addressLabel->setText(place.latitude + ", " + place.longitude);
    // The map around the place, as the picture sent with it shows it.
    const double mapHeight = (width - 30) * kSnapshotHeight / kSnapshotWidth;
    mapView = std::make_shared<platform::ImageView>(platform::Rect(15, 84, width - 30, mapHeight));
    mapView->setImage(platform::Image::decode(locationVCSnapshot(), 2));
    qv_tableBody->addSubview(mapView);
    if (isSend) {
        sendButton = std::make_shared<platform::Button>(platform::Rect(15, 96 + mapHeight, width - 30, 44));
        sendButton->setBackgroundColor(platform::Color::fromRgb(0x1AAD19));
        sendButton->setTitleColor(platform::Color::whiteColor());
        sendButton->setTitle(localized("ZP_Send"));
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        sendButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<ZPLocationVC&>(*self).sendLocation();
        });
        qv_tableBody->addSubview(sendButton);
    }
    // The address of the position, when the geocoder finds one.
    geocoder_ = std::make_unique<platform::Geocoder>();
    platform::Location fix;
    fix.coordinate = {server.latitude, server.longitude};
    fix.timestamp = platform::wallNow();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    geocoder_->reverseGeocodeLocation(fix, [weak](const std::vector<platform::Placemark>& places,
                                                  const std::optional<platform::LocationError>&) {
        auto self = std::static_pointer_cast<ZPLocationVC>(weak.lock());
        if (!self || places.empty()) return;
        const auto& found = places.front();
        self->place.title = found.name.value_or("");
        std::string address = found.administrativeArea.value_or("");
        if (found.locality && *found.locality != address) address += *found.locality;
        address += found.name.value_or("");
        self->place.subtitle = address;
        if (self->addressLabel) self->addressLabel->setText(address);
    });
}

void ZPLocationVC::sendLocation() {
    const std::string bytes = locationVCSnapshot();
    const std::string path = FileInfo::getUUIDFileName("jpg");
    ZPMapData chosen = place;
    if (!bytes.empty() && !path.empty() && platform::FileSystem::writeAtomically(path, bytes)) chosen.imageUrl = path;
    else ZPLOG_WARN("location: the map picture could not be written; the place goes without it");
    auto keep = shared_from_this();
    if (didSelect) didSelect(chosen);
    actionQuit();
}
