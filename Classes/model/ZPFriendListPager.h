#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>

// Fetches the person's friend list ("friends/attention/list") page by page:
// a further page is asked while a page comes back full (kPageSize entries)
// and brings ids not seen yet, up to kMaxPages pages. Entries are kept once
// per friend id ("toUserId"), in the order they came.
//
// The finished list says whether it is known to be complete: a page shorter
// than kPageSize ended it, or the first page was longer than kPageSize (the
// server sent everything at once). A list cut by the page cap, by a full
// page that brought nothing new (a server that ignores the page index) or
// by a failed later page is not known to be complete: it is what the
// server gave, but friends missing from it may still be friends.
//
// One fetch at a time: start() while one runs changes nothing. Make with
// create() (its replies hold it weakly). Main thread only.
class ZPFriendListPager : public std::enable_shared_from_this<ZPFriendListPager> {
public:
    static constexpr size_t kPageSize = 12;
    static constexpr int kMaxPages = 500;

    // The list, and whether it is known to be complete. Not called when the
    // first page fails (the API client has shown its message) or after
    // cancel().
    using Done = std::function<void(const nlohmann::json& list, bool complete)>;
    // Told when the first page fails; returns the API client's answer
    // (0: show nothing, else show its message). Without one, nothing shows.
    using Failed = std::function<int()>;

    static std::shared_ptr<ZPFriendListPager> create();

    // Starts with page 0 for the signed-in person; false (nothing asked)
    // when a fetch runs already.
    bool start(Done done, Failed failed = {});
    bool isRunning() const { return running_; }
    // Ends a running fetch; its pending reply is ignored.
    void cancel();
    // Pages asked in the current or last fetch.
    int pagesAsked() const { return page_ + 1; }

private:
    ZPFriendListPager() = default;
    void request(int page);
    void pageCame(const nlohmann::json& dict, const nlohmann::json& array);
    // A refusal or a transport error: the API client's answer.
    int pageFailed();
    void finish(bool complete);

    bool running_ = false;
    int page_ = 0;
    nlohmann::json list_ = nlohmann::json::array();
    std::set<std::string> ids_;
    Done done_;
    Failed failed_;
};
