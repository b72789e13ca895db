#pragma once

#include "QV_ZPUserObject.h"
#include "RunLoop.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One of the signed-in user's other clients (android, pc, mac, web): a row
// of "friend" with isDevice 1 and status 10, made by
// QV_ZPUserObject::QV_createSystemFriend. The multi-device logic of the XMPP
// session keeps a timer and a tick count per device.
class ZPDevice : public QV_ZPUserObject {
public:
    using DeviceList = std::optional<std::vector<std::shared_ptr<ZPDevice>>>;

    // The record that runs the device queries, made on first use.
    static std::shared_ptr<ZPDevice> sharedInstance();
    static void resetForTesting();

    // Every device row of "friend" in storage order; nullopt when none.
    DeviceList fetchAllDeviceFromLocal();
    // A query on my database (friend table ensured), rows as devices.
    DeviceList doFetch(std::string_view sql, const std::vector<platform::SqlValue>& values = {});

    // Write isOnLine / isSendRecipt of the device row with that id; true when
    // the statement ran (also when no row has the id). Callers set the same
    // value on the records they hold and post
    // kMultipointOnLineNotification. No copy for the extensions.
    bool updateIsOnLineUserId(const nlohmann::json& isOnLine, const std::string& userId);
    bool updateIsSendRecipt(const nlohmann::json& isSendRecipt, const std::string& userId);

    // Runs while the device is online (null while it is offline).
    platform::TimerRef timer;
    void setTimer(platform::TimerRef t) { timer = std::move(t); }
    // Ticks since the device last showed life.
    int timerNum = 0;
    void setTimerNum(int n) { timerNum = n; }
};
