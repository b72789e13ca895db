#pragma once

#include "Geometry.h"
#include "MapComponents.h"
#include "MapViews.h"
#include "QV_ZPNearMap_QVBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The nearby screen's map tab on the second map service: the people around
// the camera's resting place as markers (the pin picture with the avatar),
// fetched again each time the camera comes to rest, the chosen person in
// the card strip. The nearby screen makes it with initWithFrame (type 2),
// hands it the filter and asks for the people each time the tab is shown.
// Main thread only.
class QV_ZPGooMap_QVVC : public QV_ZPNearMap_QVBase, public platform::GMSMapViewDelegate {
public:
    static constexpr double kDefaultLatitude = 22.290664;
    static constexpr double kDefaultLongitude = 114.195304;
    static constexpr double kDefaultZoom = 14;
    // How much larger the chosen person's marker is drawn.
    static constexpr double kSelectedScale = 1.3;
    static constexpr double kMarkerWidth = 50;
    static constexpr double kMarkerHeight = 60;

    static std::shared_ptr<QV_ZPGooMap_QVVC> initWithFrame(const platform::Rect& frame, int32_t type);
    QV_ZPGooMap_QVVC();
    ~QV_ZPGooMap_QVVC() override;

    std::shared_ptr<platform::GMSMapView> gooMapView;
    std::shared_ptr<platform::GMSMarker> lastMarkerView;
    std::vector<std::shared_ptr<platform::GMSMarker>> allMarkerView;
    float zoomLevel = float(kDefaultZoom);

    void doScale(int tag) override;
    // The avatar address of a marker: the thumbnail of the user id.
    static std::string markerAvatarUrl(int64_t userId);
    // The picture a marker was made with (before any enlarging); null when
    // its avatar has not come yet.
    platform::ImageRef originalIconOf(const std::shared_ptr<platform::GMSMarker>& marker) const;

    // ---- the map
    void mapViewWillMove(platform::GMSMapView& mapView, bool gesture) override;
    void mapViewIdleAtCameraPosition(platform::GMSMapView& mapView, const platform::GMSCameraPosition& position) override;
    bool mapViewDidTapMarker(platform::GMSMapView& mapView, platform::GMSMarker& marker) override;
    void mapViewDidTapAtCoordinate(platform::GMSMapView& mapView, platform::LocationCoordinate coordinate) override;

    void loadView() override;

protected:
    void rowsReplaced() override;
    void selectionFollowedStrip() override;
    void moveControls(bool stripShown) override;

private:
    void initGoogleMapView();
    void customView();
    void addPointMarker();
    void creatMarker(size_t row);
    // The marker's picture: the original, or enlarged while it is chosen.
    void applyIcon(const std::shared_ptr<platform::GMSMarker>& marker);
    std::map<std::weak_ptr<platform::GMSMarker>, platform::ImageRef, std::owner_less<>> originalIcons_;
};
