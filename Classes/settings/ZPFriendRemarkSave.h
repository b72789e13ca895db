#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

class QV_ZPUserObject;

// The hand-back of the remark screen on the profile pages: sends a
// friend's remark and description ("friends/remark"); once the server has
// taken them the stored friend row gets the remark (its remark column
// only: the nickname stays the friend's own) and the description, the
// friend list hears of it (zpcontacts::kFriendRemarkNotification with the stored row) and a toast
// says so. The wait indicator shows while the request is out; a failure
// lets the API client show its message. Main thread only.
class ZPFriendRemarkSave : public std::enable_shared_from_this<ZPFriendRemarkSave> {
public:
    static std::shared_ptr<ZPFriendRemarkSave> make() { return std::make_shared<ZPFriendRemarkSave>(); }

    // Sends the record's remark and description (empty texts clear them).
    void send(const QV_ZPUserObject& user);
    // After the stored row was updated (null when the friend has no row).
    std::function<void(const std::shared_ptr<QV_ZPUserObject>& stored)> onSaved;

private:
    // The server took the last remark sent.
    void saved();

    std::string userId_;
    std::string remark_;
    std::string describe_;
};
