#pragma once

// The bullet area of a live room: a fixed number of lanes, a first-in
// first-out queue of texts moved into a batch 15 at a time, the bullets in
// flight and a pool of bullets that have left, refitted for the next text.
// A lane takes its next text as soon as its bullet is fully on screen; a
// lane with nothing waiting goes back to the free lanes. A lane that holds
// a bullet is never handed out again (QV_BulletView for one bullet).

#include "BulletSettingDic.h"
#include "LiveRandomSource.h"
#include "QV_BulletView.h"
#include "View.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QV_BulletGroupView : public platform::View {
public:
    static constexpr size_t kBatchSize = 15;
    static constexpr double kLaneSpacing = 34;

    // Row count 0 means 3; fewer lanes when the rows do not fit the height.
    // Random lanes come from `random` (the shared source when null).
    static std::shared_ptr<QV_BulletGroupView> initWithFrame(platform::Rect frame, double rowHeight, unsigned rowNum,
                                                             std::shared_ptr<LiveRandomSource> random = nullptr);
    std::string className() const override { return "QV_BulletGroupView"; }

    void setBulletDic(const BulletSettingDic& settings) { bulletDic_ = settings; }
    const BulletSettingDic& bulletDic() const { return bulletDic_; }
    // Starts the area; the room calls it again every time it is shown.
    void startBullet();
    // One text to show; an empty one is ignored.
    void showNewBarrage(const std::string& text);

    int64_t trajectoryNum() const { return trajectoryNum_; }
    const std::vector<int64_t>& trajectoryNumArray() const { return trajectoryNumArray_; }
    const std::deque<std::string>& wholeDataArray() const { return wholeDataArray_; }
    const std::deque<std::string>& tmpLoadDataArray() const { return tmpLoadDataArray_; }
    const std::vector<std::shared_ptr<QV_BulletView>>& bulletArray() const { return bulletArray_; }
    const std::vector<std::shared_ptr<QV_BulletView>>& reuseableBulletArray() const { return reuseableBulletArray_; }

private:
    explicit QV_BulletGroupView(platform::Rect frame) : View(frame) {}
    void QV_getMoreComment();
    void loadButtetView();
    void makeTrajectoryNumArray();
    void QV_createQV_BulletView(const std::string& text, int64_t trajectory);
    void bulletMoved(const std::weak_ptr<QV_BulletView>& bullet, int64_t trajectory, int64_t status);
    bool takeNextText(std::string& text);

    BulletSettingDic bulletDic_;
    int64_t trajectoryNum_ = 0;
    std::vector<int64_t> trajectoryNumArray_;
    // Lanes handed out and not yet given back: never in the free list.
    std::vector<bool> laneBusy_;
    std::deque<std::string> wholeDataArray_;
    std::deque<std::string> tmpLoadDataArray_;
    std::vector<std::shared_ptr<QV_BulletView>> bulletArray_;
    std::vector<std::shared_ptr<QV_BulletView>> reuseableBulletArray_;
    std::shared_ptr<LiveRandomSource> random_;
};
