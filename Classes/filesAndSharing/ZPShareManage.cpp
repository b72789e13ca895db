#include "ZPShareManage.h"

#include "Log.h"
#include "Url.h"

namespace {

std::unique_ptr<ZPShareManage>& shareManageSlot() {
    static std::unique_ptr<ZPShareManage> manager;
    return manager;
}

} // namespace

ZPShareManage& ZPShareManage::sharedManager() {
    auto& slot = shareManageSlot();
    if (!slot) slot.reset(new ZPShareManage());
    return *slot;
}

void ZPShareManage::resetForTesting() { shareManageSlot().reset(); }

bool ZPShareManage::handleOpenURL(const std::string& url, const std::shared_ptr<ZPShareManageDelegate>& delegate) {
    (void)delegate;
    const auto parsed = platform::Url::parse(url);
    ZPLOG_INFO("links: {}://{} kept for after the sign-in", parsed ? parsed->scheme() : std::string("?"),
               parsed ? parsed->host() : std::string("?"));
    if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin());
    pending_.push_back(url);
    return false;
}

std::vector<std::string> ZPShareManage::resumePendingActions() {
    std::vector<std::string> taken;
    taken.swap(pending_);
    if (!taken.empty()) ZPLOG_INFO("links: {} kept link(s) taken for handling", taken.size());
    return taken;
}
