/*
 * Builds the navigation links for a destination and runs the action sheet that opens them. The
 * sheet takes its rows from the entry list and moves each entry into its own action, so a tap
 * needs nothing but that entry. A route app is probed when the list is built and again on the tap;
 * a failure on the tap ends in a localized alert.
 */
#include "ZPMapHandOff.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Application.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "ZPServer.h"

#include <fmt/format.h>

namespace {

constexpr const char* kMapHandOffSource = "tessuim";
// The route app's name for the request, as it expects it (UTF-8, encoded).
constexpr const char* kMapHandOffBaiduSource = "%E5%85%AC%E5%8F%B8%7CAPP";

std::string mapHandOffPoint(platform::LocationCoordinate c) {
    return fmt::format("{:f},{:f}", c.latitude, c.longitude);
}

void mapHandOffOpen(const ZPMapHandOffEntry& entry) {
    auto& app = platform::Application::shared();
    // Probed at the tap too, since an app can go away while the sheet is up. For the "geo:" entry,
    // listed without a check, this is the first probe.
    if (!app.canOpenURL(entry.probeUrl)) {
        AppDelegateHooks::shared().showAlert(localized("ZP_MapSelNotInstall"));
        return;
    }
    // The callback keeps its own copy of the URL, so it doesn't depend on the entry still existing
    // when the answer comes.
    app.openURL(entry.url, [url = entry.url](bool opened) {
        if (opened) return;
        ZPLOG_INFO("map hand-off: no app opened {}", url);
        AppDelegateHooks::shared().showAlert(localized("ZP_MapOpenFailed"));
    });
}

} // namespace

std::string ZPMapHandOffEncodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Reading the bytes as unsigned keeps those above 0x7F positive, so each gives two hex digits:
    // "é" is C3 A9 in UTF-8 and becomes "%C3%A9".
    for (unsigned char ch : text) {
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '.' || ch == '_' || ch == '~';
        if (plain) out += static_cast<char>(ch);
        else out += fmt::format("%{:02X}", ch);
    }
    return out;
}

std::vector<ZPMapHandOffEntry> ZPMapHandOffEntries(platform::LocationCoordinate destination, const std::string& title,
                                                   std::optional<platform::LocationCoordinate> origin) {
    const std::string name = ZPMapHandOffEncodeComponent(title);
    const std::string to = mapHandOffPoint(destination);
    std::vector<ZPMapHandOffEntry> entries;
    // The desktop's own maps: the place with its name as the label.
    const std::string geo = fmt::format("geo:{}?q={}({})", to, to, name);
    // The point stands in the address twice, as the position and in the query that carries the
    // label. The full address is its own probe.
    entries.push_back({"ZP_MapApple", geo, geo});
    const auto& app = platform::Application::shared();
    const std::string gaode =
        fmt::format("iosamap://path?sourceApplication={}&sid=BGVIS1&did=BGVIS2&dlat={:f}&dlon={:f}&dname={}&dev=0",
                    kMapHandOffSource, destination.latitude, destination.longitude, name);
    if (app.canOpenURL("iosamap://")) entries.push_back({"ZP_MapGaode", gaode, gaode});
    if (app.canOpenURL("baidumap://")) {
        // Without an origin the whole parameter goes, its "&" included, so the query then begins
        // with "destination=".
        const std::string from = origin ? "origin=" + mapHandOffPoint(*origin) + "&" : std::string();
        entries.push_back({"ZP_MapBaidu",
                           fmt::format("baidumap://map/direction?{}destination={}&mode=driving&src={}", from, to,
                                       kMapHandOffBaiduSource),
                           "baidumap://"});
    }
    if (app.canOpenURL("comgooglemaps://")) {
        // Here the parameter stays in the URL and only its value is left empty when no origin is
        // known.
        const std::string from = origin ? mapHandOffPoint(*origin) : std::string();
        entries.push_back({"ZP_MapGoogle",
                           fmt::format("comgooglemaps://?x-source={}&saddr={}&daddr={}&directionsmode=driving",
                                       kMapHandOffSource, from, to),
                           "comgooglemaps://"});
    }
    return entries;
}

std::optional<platform::LocationCoordinate> ZPMapHandOffUserPosition() {
    const auto& server = ZPServer::sharedServer();
    // Both parts must be 0 to count as unknown, so a position on the equator such as 0, 32.5 is
    // still used.
    if (server.latitude == 0 && server.longitude == 0) return std::nullopt;
    return platform::LocationCoordinate{server.latitude, server.longitude};
}

void ZPMapHandOffShowSheet(platform::LocationCoordinate destination, const std::string& title,
                           std::optional<platform::LocationCoordinate> origin) {
    auto sheet = platform::AlertController::make("", "", platform::AlertController::Style::ActionSheet);
    for (auto& entry : ZPMapHandOffEntries(destination, title, origin)) {
        // Copied before the entry is moved into the action's closure, so the label doesn't depend
        // on the order in which the action's parts are built.
        const std::string key = entry.titleKey;
        sheet->addAction({localized(key), platform::AlertActionStyle::Default,
                          [entry = std::move(entry)] { mapHandOffOpen(entry); }});
    }
    sheet->addAction({localized("ZP_Cencal"), platform::AlertActionStyle::Cancel, {}});
    sheet->show();
}
