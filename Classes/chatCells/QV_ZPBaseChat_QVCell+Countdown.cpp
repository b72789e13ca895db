// The read-once countdown: its duration table, the dial, the 1-second
// timer, the one announcement of a burn, and the fade and removal of a
// burned message that every kind that fades shares.

#include "QV_ZPBaseChat_QVCell.h"

#include "Clock.h"
#include "QVProgress.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMessageObject.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"

#include <array>
#include <cmath>
#include <set>

namespace {

// Seconds of each read-once duration index, 1 to 11.
constexpr std::array<int64_t, 11> kBaseChatCellBurnSeconds = {5,    10,    30,    60,    300,   1800,
                                                              3600, 21600, 43200, 86400, 604800};

// The messages (by id) whose burn this process has announced: a message
// burns once, however many cells show it or however often it is drawn
// again before its host has dropped it.
std::set<std::string>& baseChatCellAnnouncedBurns() {
    static std::set<std::string> ids;
    return ids;
}

// Announces the burn to the session, which deletes the stored record; once
// per message.
void baseChatCellAnnounceBurn(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    if (!msg) return;
    if (msg->messageId && !baseChatCellAnnouncedBurns().insert(*msg->messageId).second) return;
    platform::post(zpsession::kReadDelNotification, msg);
}

} // namespace

int64_t QV_ZPBaseChat_QVCell::burnSeconds(std::optional<int> isReadDel) {
    if (!isReadDel || *isReadDel < 1 || *isReadDel > static_cast<int>(kBaseChatCellBurnSeconds.size())) return 0;
    return kBaseChatCellBurnSeconds[static_cast<size_t>(*isReadDel - 1)];
}

bool QV_ZPBaseChat_QVCell::isBurnMessage(const Msg& m) { return burnSeconds(m.isReadDel) > 0; }

bool QV_ZPBaseChat_QVCell::isDelAfterReadingOffered() {
    const auto& config = ZPServer::sharedServer().config;
    return config && config->isDelAfterReading == "0";
}

void QV_ZPBaseChat_QVCell::resetForTesting() { baseChatCellAnnouncedBurns().clear(); }

void QV_ZPBaseChat_QVCell::stopReadDelTimer() { readDelTimer.reset(); }

namespace {

// Whole seconds since the countdown's start: the send time of my message,
// the read time of a received one.
int64_t baseChatCellElapsed(const QV_ZPMessageObject& m) {
    const double start = m.getIsMySend() ? m.timeSend.value_or(0) : m.readTime.value_or(0);
    const double elapsed = std::trunc(platform::wallNow() - start);
    return std::isfinite(elapsed) ? static_cast<int64_t>(elapsed) : INT64_MAX;
}

} // namespace

void QV_ZPBaseChat_QVCell::startTimeer(std::function<void(const MsgRef&)> completion) {
    block = std::move(completion);
    stopReadDelTimer();
    if (!msg) return;
    const int64_t elapsed = baseChatCellElapsed(*msg);
    const int64_t d = burnSeconds(msg->isReadDel);
    if (d != 0 && d >= elapsed) {
        whprogress->setProgress(static_cast<double>(d - elapsed) / static_cast<double>(d));
        std::weak_ptr<QV_ZPBaseChat_QVCell> weak =
            std::static_pointer_cast<QV_ZPBaseChat_QVCell>(shared_from_this());
        readDelTimer = platform::RunLoop::main().scheduleTimer(1, true, [weak] {
            if (auto cell = weak.lock()) cell->timerAction();
        });
        timerTotal = d;
        timerIndex = d - elapsed;
        return;
    }
    whprogress->setProgress(0);
    const MsgRef burned = msg;
    baseChatCellAnnounceBurn(burned);
    if (block) block(burned);
}

void QV_ZPBaseChat_QVCell::timerAction() {
    if (timerIndex > 1) {
        --timerIndex;
        whprogress->setProgress(timerTotal > 0 ? static_cast<double>(timerIndex) / static_cast<double>(timerTotal)
                                               : 0);
        return;
    }
    whprogress->setProgress(0);
    stopReadDelTimer();
    const MsgRef burned = msg;
    baseChatCellAnnounceBurn(burned);
    if (block) block(burned);
}

void QV_ZPBaseChat_QVCell::refreshWHProg() {
    if (!msg) return;
    const int64_t elapsed = baseChatCellElapsed(*msg);
    const int64_t d = burnSeconds(msg->isReadDel);
    if (d == 0 || d < elapsed) whprogress->setProgress(0);
    else whprogress->setProgress(static_cast<double>(d - elapsed) / static_cast<double>(d));
}

void QV_ZPBaseChat_QVCell::fadeOutBurnedMessage(const MsgRef& message,
                                                std::vector<std::shared_ptr<platform::View>> views) {
    std::erase(views, nullptr);
    // The animation lives in the views: its completion holds them weakly.
    std::vector<std::weak_ptr<platform::View>> faded(views.begin(), views.end());
    // The host is asked even when the cell has gone meanwhile.
    platform::View::animate(
        kFadeSeconds,
        [views] {
            for (const auto& v : views) v->setAlpha(0);
        },
        [dele = readDele, host = delegate, faded, message](bool) {
            dele.performOnMainThread(host, message);
            for (const auto& weak : faded)
                if (auto v = weak.lock()) v->setAlpha(1);
        });
}
