/*
 * Puts waiting texts on lanes as moving bullets. A text is queued in wholeDataArray_, moves on to
 * tmpLoadDataArray_ and leaves that for a bullet, at first on a randomly picked free lane. From
 * there the bullets drive the work: their status callback reaches bulletMoved(), which starts a
 * follow-on text on the same lane or frees the lane, and later pools the bullet. The free list
 * stays empty until startBullet() fills it, so texts that arrive earlier are only queued.
 */
#include "QV_BulletGroupView.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr unsigned kBulletDefaultRows = 3;
// A new bullet's left edge starts this much less than its width right of
// the area's right edge.
constexpr double kBulletStartOverlap = 20;
} // namespace

std::shared_ptr<QV_BulletGroupView> QV_BulletGroupView::initWithFrame(platform::Rect frame, double rowHeight,
                                                                      unsigned rowNum,
                                                                      std::shared_ptr<LiveRandomSource> random) {
    std::shared_ptr<QV_BulletGroupView> area(new QV_BulletGroupView(frame));
    area->setClipsToBounds(true);
    int64_t rows = rowNum == 0 ? kBulletDefaultRows : rowNum;
    // A row height of 0 or less skips both this check and the division. With a height of 60 and
    // rows of 25, three rows would need 75, so floor(2.4) leaves 2 lanes.
    if (rowHeight > 0 && static_cast<double>(rows) * rowHeight > frame.height()) {
        rows = static_cast<int64_t>(std::floor(frame.height() / rowHeight));
    }
    // A negative frame height would make the count negative. With 0 lanes no bullet is started and
    // texts only queue up.
    area->trajectoryNum_ = std::max<int64_t>(rows, 0);
    area->laneBusy_.assign(static_cast<size_t>(area->trajectoryNum_), false);
    area->random_ = random ? std::move(random) : LiveRandomSource::shared();
    return area;
}

void QV_BulletGroupView::QV_getMoreComment() {
    // Of 20 waiting texts 15 move and 5 stay; an empty queue moves nothing. They go behind those
    // already in the batch, so the order of arrival holds across both queues.
    const size_t count = std::min(kBatchSize, wholeDataArray_.size());
    tmpLoadDataArray_.insert(tmpLoadDataArray_.end(), wholeDataArray_.begin(),
                             wholeDataArray_.begin() + static_cast<std::ptrdiff_t>(count));
    wholeDataArray_.erase(wholeDataArray_.begin(), wholeDataArray_.begin() + static_cast<std::ptrdiff_t>(count));
}

void QV_BulletGroupView::startBullet() {
    if (tmpLoadDataArray_.empty()) {
        QV_getMoreComment();
    }
    loadButtetView();
}

void QV_BulletGroupView::showNewBarrage(const std::string& text) {
    if (text.empty()) {
        return;
    }
    wholeDataArray_.push_back(text);
    // A free lane can take a text at once. With none free it waits until a bullet is fully shown
    // and bulletMoved() asks for more.
    if (!trajectoryNumArray_.empty()) {
        QV_getMoreComment();
        loadButtetView();
    }
}

void QV_BulletGroupView::makeTrajectoryNumArray() {
    // Only lanes that hold no bullet: a busy lane handed out twice would put
    // two bullets on it and later stand twice in the list.
    for (int64_t lane = 0; lane < trajectoryNum_; ++lane) {
        if (!laneBusy_[static_cast<size_t>(lane)]) {
            trajectoryNumArray_.push_back(lane);
        }
    }
}

void QV_BulletGroupView::loadButtetView() {
    if (trajectoryNumArray_.empty()) {
        makeTrajectoryNumArray();
    }
    // Fixed before the loop because each pass takes a lane out of the list. Measured against the
    // shrinking size, four free lanes would end the loop after two bullets. With all lanes busy
    // this is 0 and the texts stay queued.
    const size_t rounds = trajectoryNumArray_.size();
    for (size_t i = 0; i < rounds && !tmpLoadDataArray_.empty(); ++i) {
        const std::string text = std::move(tmpLoadDataArray_.front());
        tmpLoadDataArray_.pop_front();
        const size_t position = random_->next() % trajectoryNumArray_.size();
        const int64_t lane = trajectoryNumArray_[position];
        trajectoryNumArray_.erase(trajectoryNumArray_.begin() + static_cast<std::ptrdiff_t>(position));
        QV_createQV_BulletView(text, lane);
    }
}

// False means that both queues are empty, and leaves the caller's text as it was.
bool QV_BulletGroupView::takeNextText(std::string& text) {
    if (tmpLoadDataArray_.empty()) {
        QV_getMoreComment();
    }
    if (tmpLoadDataArray_.empty()) {
        return false;
    }
    text = std::move(tmpLoadDataArray_.front());
    tmpLoadDataArray_.pop_front();
    return true;
}

void QV_BulletGroupView::QV_createQV_BulletView(const std::string& text, int64_t trajectory) {
    bulletDic_.setbulletText(text);
    std::shared_ptr<QV_BulletView> bullet;
    if (!reuseableBulletArray_.empty()) {
        bullet = reuseableBulletArray_.front();
        reuseableBulletArray_.erase(reuseableBulletArray_.begin());
        bullet->reloadDataWithDic(bulletDic_);
    } else {
        bullet = QV_BulletView::initWithCommentDic(bulletDic_);
    }
    bullet->qv_trajectory = trajectory;
    laneBusy_[static_cast<size_t>(trajectory)] = true;
    bulletArray_.push_back(bullet);
    // Weak, because the area owns the bullet and the bullet owns this callback. A pooled bullet
    // gets a new callback too, since its old one names the lane of its last run.
    std::weak_ptr<QV_BulletView> weakBullet = bullet;
    std::weak_ptr<QV_BulletGroupView> weakArea = std::static_pointer_cast<QV_BulletGroupView>(shared_from_this());
    bullet->qv_moveBlock = [weakArea, weakBullet, trajectory](int64_t status) {
        if (const auto area = weakArea.lock()) {
            area->bulletMoved(weakBullet, trajectory, status);
        }
    };
    const double w = bullet->bounds().width();
    const double h = bullet->bounds().height();
    const double y = kLaneSpacing * static_cast<double>(trajectory);
    // Needs the size from the fit above and must precede startAnimation(), which reads the frame's
    // x. In an area 375 wide, a bullet 80 wide on lane 2 starts at x 435, y 68.
    bullet->setFrame({bounds().width() + w - kBulletStartOverlap, y, w, h});
    addSubview(bullet);
    bullet->startAnimation();
}

void QV_BulletGroupView::bulletMoved(const std::weak_ptr<QV_BulletView>& weakBullet, int64_t trajectory,
                                     int64_t status) {
    // This status settles the lane, while the bullet itself still has to cross. A follow-on may
    // therefore share the lane with it, and the gone status below touches only the bullet lists.
    if (status == QV_BulletView::kMoveStatusFullyShown) {
        std::string text;
        if (takeNextText(text)) {
            QV_createQV_BulletView(text, trajectory);
        } else {
            laneBusy_[static_cast<size_t>(trajectory)] = false;
            trajectoryNumArray_.push_back(trajectory);
        }
    } else if (status == QV_BulletView::kMoveStatusGone) {
        const auto bullet = weakBullet.lock();
        const auto it = std::find(bulletArray_.begin(), bulletArray_.end(), bullet);
        if (bullet && it != bulletArray_.end()) {
            bulletArray_.erase(it);
            reuseableBulletArray_.push_back(bullet);
        }
    }
}
