#pragma once

// One bullet comment: a label on a view sized to its text that crosses the
// screen from right to left in three linear phases, at a speed chosen so
// that every bullet takes the same time from entering at the right to
// leaving at the left (QV_BulletGroupView starts and pools them).

#include "BulletSettingDic.h"
#include "Label.h"
#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>

class QV_BulletView : public platform::View {
public:
    // What a phase end tells the status callback.
    enum MoveStatus : int64_t {
        kMoveStatusEntering = 0,   // the left edge reached the screen's right edge
        kMoveStatusFullyShown = 1, // the right edge reached the screen's right edge
        kMoveStatusGone = 2,       // the bullet left at the left edge
    };

    static std::shared_ptr<QV_BulletView> initWithCommentDic(const BulletSettingDic& settings);
    std::string className() const override { return "QV_BulletView"; }

    // Refits a pooled bullet to the settings' text; keeps qv_moveDuration.
    void reloadDataWithDic(const BulletSettingDic& settings);
    // Runs the three phases from the present frame.
    void startAnimation();
    // Ends the animations and leaves the superview.
    void stopAnimation();

    float qv_moveDuration() const { return qv_moveDuration_; }
    float qv_speed() const { return qv_speed_; }
    float real_speed() const { return real_speed_; }
    double screenWidth() const { return screenWidth_; }
    const std::shared_ptr<platform::Label>& commentLabel() const { return commentLabel_; }

    int64_t qv_trajectory = 0;
    std::function<void(int64_t status)> qv_moveBlock;

private:
    QV_BulletView() = default;
    void fit(const BulletSettingDic& settings);
    void beginMoveIn();
    void enterIn();
    void moveTo(double x, double duration, std::function<void()> then);
    void report(int64_t status);

    std::shared_ptr<platform::Label> commentLabel_;
    float qv_moveDuration_ = 0;
    float qv_speed_ = 0;
    float real_speed_ = 0;
    double screenWidth_ = 0;
    // Bumped by stopAnimation, so that a phase end of an earlier run starts
    // nothing.
    uint64_t run_ = 0;
};
