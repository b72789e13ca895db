#pragma once

#include "Geometry.h"
#include "MapComponents.h"
#include "MapViews.h"
#include "QV_ZPNearMap_QVBase.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class QV_ZPImageView;

namespace platform {
class ImageView;
}

// A person's pin on the nearby map: the pin picture with the avatar in it,
// standing on the person's position. Its own frame is empty; a tap on the
// avatar selects the pin. The selected pin is drawn larger.
class QV_ZPLocPerImage_QVVC : public platform::BMKAnnotationView {
public:
    // Made by initWithAnnotation (which builds its views).
    QV_ZPLocPerImage_QVVC(std::shared_ptr<platform::BMKAnnotation> annotation, std::string reuseIdentifier);
    static std::shared_ptr<QV_ZPLocPerImage_QVVC> initWithAnnotation(std::shared_ptr<platform::BMKAnnotation> annotation,
                                                                     std::string reuseIdentifier);
    std::string className() const override { return "QV_ZPLocPerImage_QVVC"; }

    std::shared_ptr<QV_ZPImageView> qv_headImage;
    std::shared_ptr<platform::ImageView> qv_pointImage;
    std::shared_ptr<platform::View> qv_headView;

    // The person's avatar; the type is not used.
    void qv_setData(const nlohmann::json& record, int32_t type);
    void qv_selectAnimation();
    void qv_cancelSelectAnimation();

    std::shared_ptr<platform::View> hitTest(platform::Point p) override;
    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesMoved(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

private:
    void creatUI();
};

// The nearby screen's map tab on the first map service: the people around
// the map's position as avatar pins, fetched again whenever the map moves
// more than kMoveThreshold, the chosen person in the card strip. The nearby
// screen makes it with initWithFrame (type 2), hands it the filter and asks
// for the people each time the tab is shown. Main thread only.
class QV_ZPLocMap_QVVC : public QV_ZPNearMap_QVBase,
                         public platform::BMKMapViewDelegate,
                         public platform::BMKLocationServiceDelegate {
public:
    static constexpr const char* kPinReuseIdentifier = "ClusterMark";

    static std::shared_ptr<QV_ZPLocMap_QVVC> initWithFrame(const platform::Rect& frame, int32_t type);
    QV_ZPLocMap_QVVC();
    ~QV_ZPLocMap_QVVC() override;

    std::shared_ptr<platform::Button> resetLoca;
    std::vector<std::shared_ptr<QV_ZPLocPerImage_QVVC>> allAnnotationView;
    std::shared_ptr<QV_ZPLocPerImage_QVVC> lastAnnotationView;
    std::shared_ptr<platform::BMKMapView> imageMapView;
    std::unique_ptr<platform::BMKLocationService> locService;

    // The locate button: back to the user's position.
    void resetLocation();
    void doScale(int tag) override;

    // ---- the map and the location service
    void didUpdateBMKUserLocation(const platform::BMKUserLocation& userLocation) override;
    void mapViewRegionDidChangeAnimated(platform::BMKMapView& mapView, bool animated) override;
    std::shared_ptr<platform::BMKAnnotationView> mapViewViewForAnnotation(
        platform::BMKMapView& mapView, const std::shared_ptr<platform::BMKAnnotation>& annotation) override;
    void mapViewDidSelectAnnotationView(platform::BMKMapView& mapView, platform::BMKAnnotationView& view) override;
    void mapViewOnClickedMapBlank(platform::BMKMapView& mapView, platform::LocationCoordinate coordinate) override;
    void mapViewOnClickedBMKOverlayView(platform::BMKMapView& mapView, platform::View& overlayView) override;

protected:
    void rowsReplaced() override;
    void selectionFollowedStrip() override;
    void moveControls(bool stripShown) override;

private:
    void buildViews();
    // The pin again, selected: a copy of its annotation marked "YES", so
    // that its view comes up enlarged above the others.
    void reAddAnnotationView(const std::shared_ptr<platform::BMKAnnotation>& annotation);
    void centreOn(platform::LocationCoordinate centre);
    // The chosen pin (the view made last) back to its plain size, marked "NO".
    void deselectLastPin();
    double controlsY() const;
};
