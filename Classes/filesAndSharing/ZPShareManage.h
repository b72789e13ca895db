#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// Told the outcome of a link ZPShareManage acted on.
class ZPShareManageDelegate {
public:
    virtual ~ZPShareManageDelegate() = default;
};

// The app's router of deeper links (meeting links, outside-app pay orders,
// share cards, open-platform authorisation). Those routes are not built
// yet: every URL handed in is kept, in order, for the moment after the
// next sign-in (at most kMaxPending, the oldest dropped first), logged by
// scheme and host only (a link may carry codes), and resumePendingActions()
// takes them out. Main thread only.
class ZPShareManage {
public:
    static constexpr size_t kMaxPending = 16;

    static ZPShareManage& sharedManager();
    static void resetForTesting();

    // Keeps the URL for later; false: nothing was opened now.
    bool handleOpenURL(const std::string& url, const std::shared_ptr<ZPShareManageDelegate>& delegate);
    const std::vector<std::string>& pendingURLs() const { return pending_; }
    // After a sign-in: the kept URLs, handed back in order and forgotten.
    std::vector<std::string> resumePendingActions();

private:
    ZPShareManage() = default;
    std::vector<std::string> pending_;
};
