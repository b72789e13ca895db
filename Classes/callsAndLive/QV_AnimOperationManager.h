#pragma once

#include "Cache.h"
#include "OperationQueue.h"
#include "PresentView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class View;
}

// One banner's run in its lane: started by the lane's serial queue, it adds
// the banner to `listView`, slides it in and stays executing until the
// banner has gone, so each lane shows one banner at a time.
class QV_AnimOperation : public platform::Operation {
public:
    using FinishedBlock = std::function<void(bool finished, int64_t count)>;

    static std::shared_ptr<QV_AnimOperation> QV_AnimOperationWithUserID(const std::string& userId,
                                                                         const GiftModel& model,
                                                                         FinishedBlock finishedBlock);

    std::shared_ptr<PresentView> presentView;
    std::weak_ptr<platform::View> listView;
    GiftModel model;
    FinishedBlock finishedBlock;

protected:
    void main() override;
};

// The gift banners of the live room: two lanes, each showing one banner at a
// time and queueing the rest. Repeats of one combo (a key "<sender id>_<gift
// id>") bump the banner in flight; a combo's final count is remembered for
// kRememberSeconds after its banner has gone, so that a quick follow-up
// opens a banner that continues the count. A repeat that comes once the
// banner's hide has begun opens such a banner at once. Both records are
// caches the system may empty at a memory warning; the next gift of an
// emptied key then starts afresh. Main thread only, on the main run loop.
class QV_AnimOperationManager {
public:
    static constexpr double kRememberSeconds = 3;
    static constexpr double kBannerHeight = 40;
    static constexpr double kOddLaneY = 300;
    static constexpr double kEvenLaneY = 240;

    // The one manager of the process, made on first use.
    static QV_AnimOperationManager& sharedManager();

    QV_AnimOperationManager();
    ~QV_AnimOperationManager();
    QV_AnimOperationManager(const QV_AnimOperationManager&) = delete;
    QV_AnimOperationManager& operator=(const QV_AnimOperationManager&) = delete;

    // Where banners are added; set before every gift.
    std::shared_ptr<platform::View> parentView;

    // One gift of the combo `userId` (its giftCount at least 1); the
    // optional callback hears when the banner it opened has gone (finished
    // false when the room's view went before the banner could show). Without
    // a parentView the gift is dropped with a log line.
    void animWithUserID(const std::string& userId, const GiftModel& model,
                        QV_AnimOperation::FinishedBlock finishedBlock = {});

    // The lanes: odd keys in queue1, even keys (and keys without leading
    // digits) in queue2. Made on first use.
    platform::OperationQueue& queue1();
    platform::OperationQueue& queue2();

    // The integer value of a key's leading digits (after spaces and a
    // sign), 0 when there are none; it chooses the lane.
    static int64_t leadingInteger(const std::string& key);

    // The banner queued or showing for a key, or null.
    std::shared_ptr<QV_AnimOperation> operationForKey(const std::string& key);
    // The remembered final count of a key, or null.
    std::shared_ptr<int64_t> rememberedCountForKey(const std::string& key);

private:
    void queueBanner(const std::string& key, const GiftModel& model, int64_t startCount,
                     QV_AnimOperation::FinishedBlock finishedBlock);
    void bannerEnded(const std::string& key, const std::shared_ptr<QV_AnimOperation>& operation, int64_t count);

    std::unique_ptr<platform::OperationQueue> queue1_;
    std::unique_ptr<platform::OperationQueue> queue2_;
    platform::Cache<std::string, QV_AnimOperation> operationCache_;
    platform::Cache<std::string, int64_t> userGigtInfos_;
    // Guards the callbacks of banners still running when the manager goes.
    std::shared_ptr<QV_AnimOperationManager*> self_;
};
