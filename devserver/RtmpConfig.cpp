/*
 * Builds the text of an nginx configuration for an RTMP server and writes it to disk, with helpers
 * for the addresses involved. The text is assembled in memory from the config's fields, and the
 * writer then stores it in one go, reporting any failure as false. The application address has a
 * builder and a parser that accept the same form, so changing its scheme or suffix means changing
 * both.
 */
#include "RtmpConfig.h"

#include "PercentEncoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

namespace devserver {

namespace {

// An nginx string in double quotes.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Without the backslash, a double quote inside the text would end the nginx string early.
        if (c == '"' || c == '\\' || c == '$') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string rtmpPublishCheckUrl(const std::string& host, int apiPort, const std::string& secret) {
    return "http://" + host + ":" + std::to_string(apiPort) + "/" + kRtmpPublishCheckPath +
           "?secret=" + platform::PercentEncoding::encode(secret);
}

std::string rtmpApplicationUrl(const std::string& host, int port) {
    return "rtmp://" + host + ":" + std::to_string(port) + "/live";
}

std::optional<std::pair<std::string, int>> rtmpApplicationAddress(const std::string& url) {
    constexpr std::string_view scheme = "rtmp://", application = "/live";
    if (url.size() <= scheme.size() + application.size() || url.rfind(scheme, 0) != 0 ||
        url.compare(url.size() - application.size(), application.size(), application) != 0)
        return std::nullopt;
    const std::string authority = url.substr(scheme.size(), url.size() - scheme.size() - application.size());
    const auto colon = authority.rfind(':');
    // Allows one to five characters after the last colon, so the port sum reaches at most 99999
    // and cannot overflow.
    if (colon == std::string::npos || colon == 0 || colon + 1 == authority.size() || colon + 6 < authority.size())
        return std::nullopt;
    const std::string host = authority.substr(0, colon);
    // The split was at the last colon, so one still in the host, as in a bare IPv6 address, is
    // refused.
    if (host.find_first_of("/?#@: ") != std::string::npos) return std::nullopt;
    int port = 0;
    for (char c : authority.substr(colon + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return std::make_pair(host, port);
}

std::string rtmpConfigText(const RtmpConfig& config) {
    const std::string& f = config.folder;
    std::ostringstream out;
    // load_module comes before the rtmp block because nginx knows that block only once the module
    // is loaded.
    out << "# Written by " << config.writtenBy << ". Written afresh on every start.\n"
        << "load_module " << quoted(config.modulePath) << ";\n"
        << "daemon off;\n"
        << "worker_processes 1;\n"
        << "pid " << quoted(f + "/nginx.pid") << ";\n"
        // Warnings and errors only: the module logs each publish's
        // address, with its key, at "info".
        << "error_log " << quoted(f + "/error.log") << " warn;\n"
        << "events {\n"
        << "    worker_connections 256;\n"
        << "}\n"
        << "rtmp {\n"
        << "    access_log off;\n"
        << "    server {\n"
        << "        listen " << config.host << ":" << config.port << ";\n"
        << "        chunk_size 4096;\n"
        << "        application live {\n"
        << "            live on;\n"
        << "            record off;\n"
        << "            on_publish " << quoted(config.publishCheckUrl) << ";\n"
        << "        }\n"
        << "    }\n"
        << "}\n";
    return out.str();
}

bool writeRtmpConfig(const RtmpConfig& config, const std::string& path) {
    const std::string text = rtmpConfigText(config);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only to a newly created file, so an existing one is narrowed
    // before the secret goes in. A short write counts as failure.
    const bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the expression so that it runs even after a failed write.
    return ::close(fd) == 0 && ok;
}

} // namespace devserver
