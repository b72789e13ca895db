/*
 * Turns each gift into a bump of the banner already in flight for its key, or into a new banner
 * queued in one of two lanes. animWithUserID() decides by operationCache_ and takes the start
 * count from a leaving banner or from userGigtInfos_; queueBanner() builds the operation and hands
 * it to its lane. main() then shows the banner, and the operation stays unfinished until the
 * banner's completion arrives. That completion leads to bannerEnded(), which drops the key's
 * running record and remembers its final count for a while. parentView has to be set before the
 * first gift.
 */
#include "QV_AnimOperationManager.h"

#include "Log.h"
#include "RunLoop.h"
#include "View.h"

#include <cctype>
#include <limits>

// Gives the operation its view, which main() uses without a null check. The frame, start count and
// list are still open; queueBanner() fills them in before queueing.
std::shared_ptr<QV_AnimOperation> QV_AnimOperation::QV_AnimOperationWithUserID(const std::string&,
                                                                                const GiftModel& model,
                                                                                FinishedBlock finishedBlock) {
    auto operation = std::make_shared<QV_AnimOperation>();
    operation->presentView = std::make_shared<PresentView>();
    operation->model = model;
    operation->finishedBlock = std::move(finishedBlock);
    return operation;
}

void QV_AnimOperation::main() {
    auto list = listView.lock();
    if (!list) {
        // The room went while the banner waited: the run ends unshown.
        finish();
        // The count is the start count plus the bumps that came while the banner waited, so a
        // combo is remembered even though it was never shown.
        if (finishedBlock) finishedBlock(false, presentView->animCount());
        return;
    }
    presentView->setModel(model);
    presentView->setOriginFrame(presentView->frame());
    list->addSubview(presentView);
    // The operation owns the view and the view holds this block, so a strong capture would be a
    // cycle.
    std::weak_ptr<Operation> weakSelf = weak_from_this();
    presentView->animateWithCompleteBlock([weakSelf](bool finished, int64_t count) {
        auto self = std::static_pointer_cast<QV_AnimOperation>(weakSelf.lock());
        if (!self) return;
        // finish() frees the lane before the callback runs; `self` keeps the operation alive
        // although the callback may remove it from the cache.
        self->finish();
        if (self->finishedBlock) self->finishedBlock(finished, count);
    });
}

QV_AnimOperationManager& QV_AnimOperationManager::sharedManager() {
    // Never deleted, so it stays usable during the process's exit, whatever order other statics
    // are destroyed in.
    static QV_AnimOperationManager* manager = new QV_AnimOperationManager();
    return *manager;
}

QV_AnimOperationManager::QV_AnimOperationManager() : self_(std::make_shared<QV_AnimOperationManager*>(this)) {}

// A callback holds the box weakly, but one that has just locked it can outlive the manager; it
// then reads null here and stops.
QV_AnimOperationManager::~QV_AnimOperationManager() { *self_ = nullptr; }

platform::OperationQueue& QV_AnimOperationManager::queue1() {
    if (!queue1_) queue1_ = std::make_unique<platform::OperationQueue>();
    return *queue1_;
}

platform::OperationQueue& QV_AnimOperationManager::queue2() {
    if (!queue2_) queue2_ = std::make_unique<platform::OperationQueue>();
    return *queue2_;
}

// "1003_5" gives 1003, "-12_7" gives -12 and "abc" gives 0.
int64_t QV_AnimOperationManager::leadingInteger(const std::string& key) {
    size_t i = 0;
    while (i < key.size() && std::isspace(static_cast<unsigned char>(key[i]))) ++i;
    bool negative = false;
    if (i < key.size() && (key[i] == '+' || key[i] == '-')) negative = key[i++] == '-';
    int64_t value = 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])); ++i) {
        // The test comes before the multiplication, so nothing overflows. Once at kMax the value
        // stays there through further digits, and as kMax is odd, such a key goes to the odd lane.
        const int digit = key[i] - '0';
        // Past the range the value stays at its end.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

std::shared_ptr<QV_AnimOperation> QV_AnimOperationManager::operationForKey(const std::string& key) {
    return operationCache_.objectForKey(key);
}

std::shared_ptr<int64_t> QV_AnimOperationManager::rememberedCountForKey(const std::string& key) {
    return userGigtInfos_.objectForKey(key);
}

void QV_AnimOperationManager::animWithUserID(const std::string& userId, const GiftModel& model,
                                             QV_AnimOperation::FinishedBlock finishedBlock) {
    if (!parentView) {
        ZPLOG_WARN("gift banners: a gift of {} came before the room set its view; not shown", userId);
        return;
    }
    const auto running = operationCache_.objectForKey(userId);
    if (running) {
        // A banner still waiting in its lane is bumped too, so a burst of one combo opens a single
        // banner. The bump adds one, whatever giftCount the model carries.
        const PresentView& banner = *running->presentView;
        if (banner.phase() != PresentView::Phase::Leaving && banner.phase() != PresentView::Phase::Gone) {
            running->presentView->shakeNumberLabel();
            return;
        }
        // Its hide has begun: a new banner continues the count, after the
        // leaving one in the same lane.
        queueBanner(userId, model, banner.animCount(), std::move(finishedBlock));
        return;
    }
    // With 5 remembered, the new banner starts at 5 and its first bump shows 6; with nothing
    // remembered it starts at 0 and shows 1.
    const auto remembered = userGigtInfos_.objectForKey(userId);
    queueBanner(userId, model, remembered ? *remembered : 0, std::move(finishedBlock));
}

void QV_AnimOperationManager::queueBanner(const std::string& key, const GiftModel& model, int64_t startCount,
                                          QV_AnimOperation::FinishedBlock finishedBlock) {
    GiftModel shown = model;
    if (startCount > 0) shown.giftCount = startCount + 1;
    // Built without a callback, because the real one needs a pointer to the operation. It holds
    // that pointer weakly, since the operation owns the callback.
    auto operation = QV_AnimOperation::QV_AnimOperationWithUserID(key, shown, {});
    std::weak_ptr<QV_AnimOperation> weakOperation = operation;
    std::weak_ptr<QV_AnimOperationManager*> weakManager = self_;
    operation->finishedBlock = [weakManager, weakOperation, key, finishedBlock = std::move(finishedBlock)](
                                   bool finished, int64_t count) {
        // The caller hears first, while the key's records are still as they were.
        if (finishedBlock) finishedBlock(finished, count);
        const auto manager = weakManager.lock();
        const auto ended = weakOperation.lock();
        if (manager && *manager && ended) (*manager)->bannerEnded(key, ended, count);
    };
    operation->presentView->setAnimCount(startCount);
    operation->listView = parentView;
    // Replaces the record of a banner that is leaving; bannerEnded() tells the two apart by
    // pointer. Recorded before addOperation(), so the entry exists whenever the lane starts the
    // run.
    operationCache_.setObject(key, operation);

    const double width = parentView ? parentView->bounds().width() : 0;
    // Compared with 0 and not 1, because -3 % 2 is -1. The same key gives the same lane each time,
    // which keeps a continuing banner behind the one it follows.
    const bool odd = leadingInteger(key) % 2 != 0;
    // Half the list's width, just outside its left edge: for a width of 320, x is -160 and the
    // banner is 160 wide.
    const platform::Rect frame(-width / 2, odd ? kOddLaneY : kEvenLaneY, width / 2, kBannerHeight);
    operation->presentView->setFrame(frame);
    operation->presentView->setOriginFrame(frame);
    (odd ? queue1() : queue2()).addOperation(operation);
}

void QV_AnimOperationManager::bannerEnded(const std::string& key, const std::shared_ptr<QV_AnimOperation>& operation,
                                          int64_t count) {
    const auto recorded = operationCache_.objectForKey(key);
    // A newer banner of the key (opened while this one left) keeps its
    // record and remembers its own count when it ends.
    if (recorded && recorded != operation) return;
    // If the cache was emptied there is no record to remove, but the count is still remembered
    // below.
    if (recorded) operationCache_.removeObjectForKey(key);
    auto remembered = std::make_shared<int64_t>(count);
    userGigtInfos_.setObject(key, remembered);
    std::weak_ptr<QV_AnimOperationManager*> weakManager = self_;
    // Identifies this memory by its object, not its value, as two memories of one key may hold the
    // same count.
    std::weak_ptr<int64_t> weakRemembered = remembered;
    platform::RunLoop::main().postAfter(kRememberSeconds, [weakManager, weakRemembered, key] {
        const auto manager = weakManager.lock();
        if (!manager || !*manager) return;
        // Only this banner's memory: a later one of the key stays its 3 s.
        const auto current = (*manager)->userGigtInfos_.objectForKey(key);
        if (current && current == weakRemembered.lock()) (*manager)->userGigtInfos_.removeObjectForKey(key);
    });
}
