#pragma once

#include "TGBaseViewController.h"
#include "ZPMapData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Geocoder;
class ImageView;
class Label;
} // namespace platform

// The location screen. To pick a place to send (locationType 0, isSend):
// the user's last known position with its address, and a send button that
// draws the map's picture of the place into a new local file and hands the
// place to didSelect, then closes. To show received places (locationType
// 2): their names (placeNames) and positions (locations). Create, set the
// entry fields, init(), push. Main thread only.
class ZPLocationVC : public TGBaseViewController {
public:
    static constexpr int kLocationTypePick = 0;
    static constexpr int kLocationTypeShow = 2;
    // The snapshot's size in points (drawn at twice that in pixels).
    static constexpr double kSnapshotWidth = 300;
    static constexpr double kSnapshotHeight = 150;

    ZPLocationVC();
    ~ZPLocationVC() override;

    void init();

    bool isSend = false;
    int locationType = kLocationTypePick;
    std::function<void(const ZPMapData& place)> didSelect;
    std::string placeNames;
    std::vector<ZPMapData> locations;

    // The place picked now (the shown position and its address).
    ZPMapData place;
    // The send button: the snapshot is drawn and the place handed on.
    void sendLocation();

    std::shared_ptr<platform::Label> addressLabel;
    std::shared_ptr<platform::ImageView> mapView;
    std::shared_ptr<platform::Button> sendButton;

protected:
    virtual std::string screenTitle() const;

private:
    std::unique_ptr<platform::Geocoder> geocoder_;
};
