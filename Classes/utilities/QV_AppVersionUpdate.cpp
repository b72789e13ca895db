/*
 * Turns the server's answer about the newest release into an update alert and opens the download
 * address when the user accepts. checkVersion() sends the request with the handlers from
 * versionReply(); a good reply reaches versionArrived(), which shows the alert and files it in
 * shownAlerts_, where alertView() later finds its address.
 */
#include "QV_AppVersionUpdate.h"

#include "AppInfo.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "SharedSlot.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

std::shared_ptr<QV_AppVersionUpdate> QV_AppVersionUpdate::shared() {
    auto& slot = platform::sharedSlot<QV_AppVersionUpdate>();
    if (!slot) slot = std::make_shared<QV_AppVersionUpdate>();
    return slot;
}

void QV_AppVersionUpdate::resetForTesting() { platform::sharedSlot<QV_AppVersionUpdate>().reset(); }

void QV_AppVersionUpdate::checkVersion() { ZPServer::sharedServer().newVersionReqWithIsAppStore(false, versionReply()); }

ZPReplyBuilder QV_AppVersionUpdate::versionReply() {
    return std::move(zpreply(weak_from_this())
                         .onOk([this](const nlohmann::json& dict) { versionArrived(dict); })
                         .onError([] { return 1; }));
}

namespace {

int64_t versionDigitsJoined(std::string version) {
    std::erase(version, '.');
    return ZPIntegerOfText(version);
}

} // namespace

int64_t QV_AppVersionUpdate::currentVersionNum() { return versionDigitsJoined(platform::AppInfo::shortVersion()); }

bool QV_AppVersionUpdate::isNewerRelease(const nlohmann::json& reply, const std::string& runningVersion) {
    if (!reply.is_object()) return false;
    // Joined digits misorder releases (1.9.10 reads as 1910, above 1.10.0's
    // 1100): the dotted name decides whenever the server sends it.
    const std::string name = ZPTextOrEmpty(&ZPValueIn(reply, "versionName"));
    // A present name settles the matter, even when versionNum would say otherwise; an equal
    // version is not newer.
    if (!name.empty()) return QV_VersionManageTool::compareVersions(runningVersion, name) < 0;
    // Must come before the lookup below, as operator[] on a const json object requires the key to
    // exist.
    if (!reply.contains("versionNum")) return false;
    return versionDigitsJoined(runningVersion) < ZPInteger(reply["versionNum"]);
}

void QV_AppVersionUpdate::versionArrived(const nlohmann::json& dict) {
    if (!isNewerRelease(dict, platform::AppInfo::shortVersion())) return;

    std::string link = ZPTextOrEmpty(&ZPValueIn(dict, "downloadUrl"));
    if (link.empty()) link = ZPTextOrEmpty(&ZPValueIn(dict, "thirdLoadURL"));
    auto alert = std::make_shared<AppAlert>();
    alert->title = ZPTextOrEmpty(&ZPValueIn(dict, "projectName"));
    alert->message = ZPTextOrEmpty(&ZPValueIn(dict, "updateContent"));
    alert->buttons = {localized("ZPVersion_GoUpdate")};
    // Cancel is added second, so button 0 means update whether or not the update is forced.
    if (ZPInteger(ZPValueIn(dict, "forceStatus")) != 1) alert->buttons.push_back(localized("ZP_Cencal"));
    alert->delegate = weak_from_this();
    // Filed before presenting, so an answer finds its entry. The map owns the alert, which keeps
    // its pointer key valid, while the alert refers back weakly and forms no ownership cycle.
    shownAlerts_[alert.get()] = {alert, link};

    AppDelegateHooks::shared().presentAlert(alert);
}

void QV_AppVersionUpdate::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    auto it = shownAlerts_.find(alert.get());
    // An alert not on file, or one already answered, is ignored.
    if (it == shownAlerts_.end()) return;
    // Copied, because erasing the entry destroys the stored string.
    const std::string link = it->second.second;
    // Either button closes the alert.
    shownAlerts_.erase(it);
    if (buttonIndex != 0 || link.empty()) return;
    AppDelegateHooks::shared().openUrl(link);
}
