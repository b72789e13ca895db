/*
 * Two request handlers answer from the operator's release file, and addAppReleaseEndpoints hangs
 * them into the endpoint table. Both begin with readReleaseFile, which returns a JSON object even
 * when the file is missing or malformed, so they look keys up without further checks.
 * newestVersion fills the gaps with built-in values. startupMedia lists the pictures the file
 * names or, without such a list, one that drawAdvertPicture paints into the upload folder. Nothing
 * is cached between requests except that painted picture.
 */
#include "AppReleases.h"

#include "FileSystem.h"
#include "Log.h"
#include "Service.h"
#include "Uploads.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>

namespace devserver {

namespace {

// The operator's release description, or an empty object.
nlohmann::json readReleaseFile(const ApiCall& call) {
    const std::string path = call.options().dataFolder + "/" + kAppReleaseFile;
    // A missing file is an ordinary case and is not logged.
    if (!platform::FileSystem::exists(path)) return nlohmann::json::object();
    const auto text = platform::FileSystem::readFile(path);
    // With exceptions switched off, malformed text parses to a discarded value, and an unreadable
    // file becomes null. Neither is an object, so both end in the warning below.
    nlohmann::json release = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!release.is_object()) {
        ZPLOG_WARN("devserver: {} is no JSON object; the built-in release answers", kAppReleaseFile);
        return nlohmann::json::object();
    }
    return release;
}

// A value of another type counts as missing: a number under "versionName" gives the fallback.
std::string releaseText(const nlohmann::json& release, const char* key, std::string fallback = {}) {
    const auto it = release.find(key);
    return it != release.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The digits of a dotted version joined, as the app's older check reads
// versions ("1.10.0" gives 1100).
int64_t joinedVersionDigits(const std::string& versionName) {
    int64_t number = 0;
    for (const char c : versionName) {
        // The cast matters because std::isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        // Stops before the next digit could overflow; the digits after that point are dropped.
        if (number > (INT64_MAX - 9) / 10) break;
        number = number * 10 + (c - '0');
    }
    return number;
}

// "newVersion": {appType} (2 for the app, 3 for the store build; both get
// the same answer).
nlohmann::json newestVersion(ApiCall& call) {
    const nlohmann::json release = readReleaseFile(call);
    const std::string name = releaseText(release, "versionName", ZPCHAT_DEVSERVER_APP_VERSION);
    int64_t number = joinedVersionDigits(name);
    // Only a whole number replaces the joined digits; "1100" in quotes is ignored.
    if (const auto it = release.find("versionNum"); it != release.end() && it->is_number_integer())
        number = it->get<int64_t>();
    int64_t force = 0;
    // JSON true and false are accepted too and become 1 and 0.
    if (const auto it = release.find("forceStatus"); it != release.end() && (it->is_number_integer() || it->is_boolean()))
        force = it->is_boolean() ? (it->get<bool>() ? 1 : 0) : it->get<int64_t>();
    return {
        {"versionName", name},
        {"versionNum", number},
        {"projectName", releaseText(release, "projectName", "zpchat")},
        {"updateContent", releaseText(release, "updateContent")},
        {"downloadUrl", releaseText(release, "downloadUrl")},
        {"thirdLoadURL", releaseText(release, "thirdLoadURL")},
        {"forceStatus", force},
    };
}

// The stack's own advert picture: a blue field with a white disc, drawn
// once into the upload folder. False when it cannot be written.
bool drawAdvertPicture(const std::string& file) {
    constexpr int kWidth = 750;
    constexpr int kHeight = 1380;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* field = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(field, 0, 47 / 255.0, 107 / 255.0, 1.0);
    cairo_pattern_add_color_stop_rgb(field, 1, 18 / 255.0, 44 / 255.0, 120 / 255.0);
    cairo_set_source(cr, field);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this one can go already.
    cairo_pattern_destroy(field);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, kWidth / 2.0, kHeight / 2.0, 150, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Written under another name and moved into place when complete, so the existence test in
    // startupMedia never takes a half-written picture for a finished one.
    const std::string partial = file + ".partial";
    const bool written = cairo_surface_write_to_png(surface, partial.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written || !platform::FileSystem::moveItem(partial, file)) {
        platform::FileSystem::removeItem(partial);
        ZPLOG_WARN("devserver: the launch advert picture could not be written");
        return false;
    }
    return true;
}

// "basic/media/startup": the advert pictures, [{"addr": URL}, ...]. Paths
// the release file names that hold no file are left out.
nlohmann::json startupMedia(ApiCall& call) {
    const nlohmann::json release = readReleaseFile(call);
    const std::string& uploads = call.service.uploadFolder();
    std::vector<std::string> paths;
    // An array decides the answer even when it is empty: "startupImages": [] gives no advert at
    // all, and the drawn picture is not used.
    if (const auto it = release.find("startupImages"); it != release.end() && it->is_array()) {
        for (const auto& entry : *it)
            if (entry.is_string() && storedFileFor(uploads, entry.get<std::string>()))
                paths.push_back(entry.get<std::string>());
    } else {
        const std::string file = uploads + "/" + kDrawnAdvertPath;
        const std::string folder = file.substr(0, file.rfind('/'));
        // Draws only when the file is missing. If the folder or the picture cannot be made, the
        // list stays empty and the request still succeeds.
        if (platform::FileSystem::exists(file) ||
            (platform::FileSystem::createDirectories(folder) && drawAdvertPicture(file)))
            paths.emplace_back(kDrawnAdvertPath);
    }
    nlohmann::json list = nlohmann::json::array();
    // Joined without a separator, so baseUrl() has to end in a slash.
    for (const auto& path : paths) list.push_back({{"addr", call.service.baseUrl() + path}});
    return list;
}

} // namespace

void addAppReleaseEndpoints(EndpointTable& table) {
    table["newVersion"] = {Access::Open, newestVersion};
    table["basic/media/startup"] = {Access::Open, startupMedia};
}

} // namespace devserver
