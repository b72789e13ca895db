/*
 * Collects a paged list by letting each reply decide what happens next. start() resets the state
 * and asks for page 0 through request(); pageCame() and pageFailed() then either ask for the next
 * page or end the fetch. While running_ is false a reply changes nothing.
 */
#include "ZPFriendListPager.h"

#include "Log.h"
#include "QV_ZPUserObject.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer+Friend.h"

#include <utility>

std::shared_ptr<ZPFriendListPager> ZPFriendListPager::create() {
    // The constructor is private, which rules out std::make_shared. Shared ownership is required,
    // because request() and cancel() pass on weak_from_this().
    return std::shared_ptr<ZPFriendListPager>(new ZPFriendListPager());
}

bool ZPFriendListPager::start(Done done, Failed failed) {
    if (running_) return false;
    running_ = true;
    list_ = nlohmann::json::array();
    ids_.clear();
    done_ = std::move(done);
    failed_ = std::move(failed);
    request(0);
    return true;
}

void ZPFriendListPager::cancel() {
    if (!running_) return;
    running_ = false;
    done_ = nullptr;
    failed_ = nullptr;
    ZPServer::sharedServer().stopConnection(weak_from_this());
}

void ZPFriendListPager::request(int page) {
    page_ = page;
    auto& server = ZPServer::sharedServer();
    const std::string me = server.myself ? server.myself->userId : QV_ZPUserObject::sharedUserInstance()->userId;
    auto answer = zpreply(weak_from_this())
                      .onOk([this](const nlohmann::json& dict, const nlohmann::json& array) { pageCame(dict, array); })
                      .onFail([this] { return pageFailed(); })
                      .onError([this] { return pageFailed(); });
    server.friends().QV_listAttentionWithPage(page, me, answer);
}

void ZPFriendListPager::finish(bool complete) {
    running_ = false;
    // A moved-from std::function has an unspecified value, hence the explicit null. The callback
    // receives a reference to list_, which the next start() empties.
    auto done = std::move(done_);
    done_ = nullptr;
    failed_ = nullptr;
    if (done) done(list_, complete);
}

void ZPFriendListPager::pageCame(const nlohmann::json& dict, const nlohmann::json& array) {
    if (!running_) return;
    static const nlohmann::json kNone = nlohmann::json::array();
    const nlohmann::json& page = array.is_array() ? array : dict.is_array() ? dict : kNone;
    size_t fresh = 0;
    for (const auto& entry : page) {
        // The friend's id; "userId" is the person's own.
        const std::string id = ZPTextOrJson(ZPValueIn(entry, "toUserId"));
        // Entries without an id and repeated ids are dropped here but still count in page.size()
        // below.
        if (id.empty() || !ids_.insert(id).second) continue;
        list_.push_back(entry);
        ++fresh;
    }
    // Twelve entries with three repeats are still a full page: fresh is 9 and the next page is
    // asked.
    const bool full = page.size() >= kPageSize;
    if (!full || (page_ == 0 && page.size() > kPageSize)) {
        finish(true);
    } else if (fresh > 0 && page_ + 1 < kMaxPages) {
        request(page_ + 1);
    } else {
        ZPLOG_INFO("friend list: stopped after {} pages ({} friends), not known to be complete", page_ + 1,
                   list_.size());
        finish(false);
    }
}

int ZPFriendListPager::pageFailed() {
    if (!running_) return 0;
    // A later page that fails ends the list with what came before it.
    if (page_ > 0) {
        finish(false);
        return 0;
    }
    running_ = false;
    // Moved out first, so the pager is already idle when the callback runs.
    auto failed = std::move(failed_);
    done_ = nullptr;
    failed_ = nullptr;
    return failed ? failed() : 0;
}
