#pragma once

#include "Geometry.h"
#include "QV_SearchData.h"
#include "ScrollView.h"
#include "ViewController.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>

class QV_ZPConnection;

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform

class QV_ZPImageView;

// What the nearby screen's two map tabs share: the people around the map's
// position ("nearby/user", first page, near only) and the strip of three
// cards at the bottom that shows the chosen person and swipes to the
// neighbours, with the zoom buttons. The map screens draw their people as
// pins or markers and say where the strip and the buttons move.
//
// The map's position is the API client's shared one: every position this
// tab learns goes there (never 0, 0), so the grid's distances follow the
// map. Only the reply of the newest request is applied. Main thread only.
class QV_ZPNearMap_QVBase : public platform::ViewController,
                            public platform::ScrollViewDelegate {
public:
    static constexpr double kStripHeight = 100;
    static constexpr int kCarouselTag = 12;
    static constexpr int kZoomOutTag = 10001;
    static constexpr int kZoomInTag = 10002;
    // Degrees the map must move (in latitude or longitude) before the people
    // are fetched again.
    static constexpr double kMoveThreshold = 0.0001;
    static constexpr double kSlideSeconds = 0.3;

    ~QV_ZPNearMap_QVBase() override;

    void setSearch(const QV_SearchData& search);
    const QV_SearchData& search() const { return *search_; }
    // The people around the stored position (the API client's own while
    // there is none).
    void getDataByCurrentLocation();

    // One page of the strip: a white card (a tap opens the person's
    // profile) with the name, the telephone (the special account only), the
    // avatar and the distance.
    struct Card {
        std::shared_ptr<platform::View> jobDetail;
        std::shared_ptr<platform::Button> button;
        std::shared_ptr<platform::Label> titleLabel, payLabel, detailLabel, nameLabel, distanceLabel;
        std::shared_ptr<QV_ZPImageView> headImage;
        // The row it shows; -1 none.
        int row = -1;
    };

    // The stored map position; 0, 0 none yet.
    double locX = 0;
    double locY = 0;
    // The person records of the applied reply, in reply order.
    nlohmann::json nearbyData = nlohmann::json::array();
    int32_t dataType = 0;
    std::shared_ptr<platform::ScrollView> resumeScrolView;
    std::shared_ptr<platform::View> scrollBackground;
    int32_t currentIndex = 0;
    platform::Point lastContentSet;
    int32_t direction = 1;
    std::shared_ptr<platform::View> scaleView;
    Card jobDetailOne, jobDetailTwo, jobDetailThree;

    // Row n in the strip: the row's page in view, its neighbours on the
    // pages beside it.
    void setData(int32_t n);
    void setOneData(int32_t row) { fillCard(jobDetailOne, row); }
    void setTwoData(int32_t row) { fillCard(jobDetailTwo, row); }
    void setThreeData(int32_t row) { fillCard(jobDetailThree, row); }
    // The profile of the person of the strip.
    void showDetailResume();
    bool isStripShown() const;
    // The card page (0 to 2) the strip's offset is nearest.
    int shownPage() const;

    // The reply of "nearby/user" search `request`: the people, when it is the
    // latest search.
    void nearbyArrived(const std::shared_ptr<QV_ZPConnection>& request, const nlohmann::json& array);

    // ---- the strip's swipes
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

protected:
    QV_ZPNearMap_QVBase();
    double width() const;
    double height() const;
    // The strip under the view's lower edge and the zoom control at `zoomFrame`,
    // both on `host`.
    void buildStripAndZoom(const std::shared_ptr<platform::View>& host, const platform::Rect& zoomFrame);
    // The location-denied alert, or the wait indicator and the request.
    void QV_getServerData();
    // "nearby/user" around the point (the API client's position for 0, 0).
    void requestAround(double latitude, double longitude);
    // Stores the map's position and makes it the API client's; 0, 0 is
    // no position and changes nothing.
    void storePosition(double latitude, double longitude);
    // Shows or hides the strip, moving the screen's buttons with it.
    void showStrip();
    void hideStrip(bool animated);
    // The record of a row; null when there is none.
    const nlohmann::json* rowRecord(int64_t row) const;
    // The record's "loc", when it is a position (not missing, not 0, 0).
    static bool positionOf(const nlohmann::json& record, double& latitude, double& longitude);

    // What the screens do their own way.
    virtual void rowsReplaced() = 0;
    virtual void selectionFollowedStrip() = 0;
    virtual void doScale(int tag) = 0;
    // Where the screen's buttons go with the strip shown or hidden.
    virtual void moveControls(bool stripShown) = 0;

private:
    void fillCard(Card& card, int32_t row);
    void creatJobDetailView(Card& card, int index);
    std::shared_ptr<QV_SearchData> search_;
    std::shared_ptr<QV_ZPConnection> latestRequest_;
};
