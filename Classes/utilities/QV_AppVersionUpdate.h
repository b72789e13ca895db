#pragma once

#include "AppDelegateHooks.h"
#include "ZPReply.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

// The app's version check: asks the API for the newest published version
// and, when it is newer than this build, offers the download in an alert
// (without a cancel button when the update is forced).
//
// One instance (shared()); main thread only.
class QV_AppVersionUpdate : public AppAlertDelegate,
                            public std::enable_shared_from_this<QV_AppVersionUpdate> {
public:
    static std::shared_ptr<QV_AppVersionUpdate> shared();
    // A fresh instance on next use.
    static void resetForTesting();

    // Sends the version-check request ("newVersion", not the store build); on
    // a refusal or a transport error the API client shows its standard
    // message.
    void checkVersion();
    // This build's short version with its dots removed, read as an integer
    // ("1.2.3" gives 123).
    static int64_t currentVersionNum();
    // Whether a "newVersion" reply names a release newer than
    // `runningVersion` (dotted): its "versionName" compared component by
    // component when it has one, else its "versionNum" against the running
    // version's digits joined. A reply with neither names none.
    static bool isNewerRelease(const nlohmann::json& reply, const std::string& runningVersion);

    // The reply: the update alert when it names a newer release.
    void versionArrived(const nlohmann::json& dict);
    // The reply the check's request gets: versionArrived on success, the
    // network message on a transport error.
    ZPReplyBuilder versionReply();

    // Fades the key window out over 2 seconds (alpha 0, frame (0, window
    // width, 0, 0)), then ends the process through endProcess with status
    // 0. Nothing calls it. The view half: QV_AppVersionUpdate+UI.cpp.
    void exitApplication();
    // How exitApplication ends the process: std::exit unless replaced.
    std::function<void(int status)> endProcess;

    // The update alert's answer: button 0 opens the download address.
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    QV_AppVersionUpdate() = default;
    QV_AppVersionUpdate(const QV_AppVersionUpdate&) = delete;
    QV_AppVersionUpdate& operator=(const QV_AppVersionUpdate&) = delete;

private:
    // Alerts shown and not yet answered, with the address each one opens.
    std::map<const AppAlert*, std::pair<std::shared_ptr<AppAlert>, std::string>> shownAlerts_;
};
