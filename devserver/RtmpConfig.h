#pragma once

#include <optional>
#include <string>
#include <utility>

namespace devserver {

// Where nginx's RTMP module asks the API server whether a publish may go on
// (LiveStreams), and that address on the API server at host:port with the
// stack's shared secret in its query.
inline constexpr const char* kRtmpPublishCheckPath = "internal/rtmp/publish";
std::string rtmpPublishCheckUrl(const std::string& host, int apiPort, const std::string& secret);

// Debian's RTMP module for nginx (libnginx-mod-rtmp).
inline constexpr const char* kRtmpModulePath = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

// The configuration of the stack's RTMP server: nginx with the RTMP module,
// the one writer of it (scripts/run-server through zpchat-devserver
// --write-rtmp-config, and the stack fixture RtmpServer).
//
// nginx runs in the foreground (daemon off) with one worker; its pid file
// and error log are in `folder`, and it writes nothing else (no HTTP
// server, so no temporary folders); nothing is recorded and there is no
// access log (a publish address holds its key). It listens on
// host:port only, with one application, "live": anyone may play
// rtmp://host:port/live/<name>; a publish is first posted to
// publishCheckUrl, and only a 2xx answer lets it go on.
struct RtmpConfig {
    // What the first line says wrote the file ("# Written by ...").
    std::string writtenBy;
    std::string folder;
    std::string host = "127.0.0.1";
    int port = 1935;
    // Holds the stack's secret: the file is written readable by its owner
    // only.
    std::string publishCheckUrl;
    std::string modulePath = kRtmpModulePath;
};

// The application's address: "rtmp://host:port/live", followed by
// "/<name>" to play a stream.
std::string rtmpApplicationUrl(const std::string& host, int port);
// The host and port of such an address, or nullopt for anything else.
std::optional<std::pair<std::string, int>> rtmpApplicationAddress(const std::string& url);

std::string rtmpConfigText(const RtmpConfig& config);
// Writes the text to `path` with mode 0600; false when it cannot.
bool writeRtmpConfig(const RtmpConfig& config, const std::string& path);

} // namespace devserver
