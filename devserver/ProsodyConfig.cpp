/*
 * Turns a ProsodyConfig into the Lua text Prosody reads and writes it to disk. The module lists
 * are gathered first, without duplicates: the fixed ones, then those of the stack, then the
 * caller's own. The text follows in a fixed order, global settings before the VirtualHost and the
 * Component, because Prosody applies a setting written after such a line to that host alone. Small
 * helpers quote values for Lua and build the HTTP addresses that the API server and Prosody use to
 * reach each other.
 */
#include "ProsodyConfig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace devserver {

namespace {

// A Lua string literal.
std::string luaText(const std::string& text) {
    // Backslashes, quotes and line breaks are escaped because they would otherwise change or end
    // the literal: a"b becomes "a\"b". Other bytes are copied unchanged, so UTF-8 text survives.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string luaTextList(const std::vector<std::string>& items) {
    // Each item is followed by a semicolon, the last one too, which Lua allows in a table. The
    // items a and b give { "a"; "b"; }, and an empty list gives { }.
    std::string out = "{ ";
    for (const auto& item : items) out += luaText(item) + "; ";
    return out + "}";
}

// Appends the names that `list` does not hold yet, in order.
void addModules(std::vector<std::string>& list, const std::vector<std::string>& names) {
    // The search runs on the growing list, so a name repeated within `names` is dropped as well.
    for (const auto& name : names)
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

std::string apiServerUrl(const std::string& host, int port, const char* path) {
    return "http://" + host + ":" + std::to_string(port) + "/" + path;
}

} // namespace

std::string archiveFeedUrl(const std::string& host, int port) { return apiServerUrl(host, port, kArchiveFeedPath); }

std::string offlinePushUrl(const std::string& host, int port) { return apiServerUrl(host, port, kOfflinePushPath); }

std::string roomMessagesUrl(const std::string& host, int httpPort) {
    return apiServerUrl(host, httpPort, kRoomMessagesPath);
}

std::string prosodyDataFolder(const std::string& configFile) {
    // "run/prosody.cfg.lua" gives "run/data"; a bare file name gives the relative "data".
    return (std::filesystem::path(configFile).parent_path() / "data").string();
}

std::string prosodyConfigText(const ProsodyConfig& config) {
    std::vector<std::string> modules;
    addModules(modules, {"roster", "saslauth", "tls", "disco", "ping", "posix", "zin_ack"});
    std::vector<std::string> mucModules;
    if (config.roomIdentity) addModules(mucModules, {"zin_room_identity"});
    if (config.roomControl) addModules(mucModules, {"zin_room_control"});
    if (config.stack) {
        addModules(modules, {"mam", "zin_receipts", "zin_redeliver", "zin_archive_feed"});
        addModules(mucModules, {"muc_mam", "zin_receipts", "zin_archive_feed"});
        // An empty address leaves the module out; the same test further down leaves out its
        // zin_offline_push_url line, and the two must agree.
        if (!config.stack->offlinePushUrl.empty()) addModules(modules, {"zin_offline_push"});
        if (config.stack->httpPort > 0) addModules(mucModules, {"zin_room_messages"});
    }
    // 0 stands for no HTTP port, with or without a stack, and leaves the http_ports table empty.
    const int httpPort = config.stack ? config.stack->httpPort : 0;
    // Added last, so a module the caller names again, such as "mam" with a stack, keeps its
    // earlier place and is listed once.
    addModules(modules, config.modules);
    addModules(mucModules, config.mucModules);

    const std::string host = luaText(config.host);
    std::ostringstream c;
    // Most values pass through luaText, but writtenBy and logLevel go in bare: the first must hold
    // no line break, which would end the Lua comment, and the second must be a valid Lua table
    // key.
    c << "-- Written by " << config.writtenBy << ".\n"
      << "run_as_root = true\n"
      << "pidfile = " << luaText(config.folder + "/prosody.pid") << "\n"
      << "data_path = " << luaText(config.folder + "/data") << "\n"
      << "plugin_paths = " << luaTextList(config.pluginPaths) << "\n"
      << "log = { " << config.logLevel << " = " << luaText(config.folder + "/prosody.log") << " }\n"
      << "interfaces = { " << host << " }\n"
      << "local_interfaces = { " << host << " }\n"
      << "c2s_ports = { " << config.port << " }\n"
      << "c2s_interfaces = { " << host << " }\n"
      << "legacy_ssl_ports = { }\n"
      << "s2s_ports = { }\n"
      << "http_ports = { " << (httpPort > 0 ? std::to_string(httpPort) : std::string()) << " }\n"
      << "http_interfaces = { " << host << " }\n"
      << "https_ports = { }\n"
      << "component_ports = { }\n"
      // epoll (Prosody's default, named so a packaged default cannot turn it
      // to select, which ends at descriptor 1023), and a queue of waiting
      // connections for a crowd connecting at once (Prosody's own is 128).
      << "network_backend = \"epoll\"\n"
      << "network_settings = { tcp_backlog = 4096 }\n"
      << "c2s_require_encryption = true\n"
      << "allow_unencrypted_plain_auth = false\n"
      << "authentication = \"internal_hashed\"\n"
      << "storage = \"internal\"\n"
      << "certificates = " << luaText(config.certificateFolder) << "\n"
      << "ssl = { key = " << luaText(config.serverKey) << "; certificate = " << luaText(config.serverCertificate)
      << " }\n"
      << "modules_enabled = " << luaTextList(modules) << "\n"
      << "modules_disabled = { \"limits\" }\n";
    // Written in the global section so that both the main host and the room component see these
    // settings; the feed's modules are enabled on both.
    if (config.stack) {
        c << "archive_expires_after = \"never\"\n"
          << "default_archive_policy = true\n"
          << "zin_archive_feed_url = " << luaText(config.stack->archiveFeedUrl) << "\n"
          << "zin_archive_feed_secret_file = " << luaText(config.stack->archiveFeedSecretFile) << "\n";
        if (!config.stack->offlinePushUrl.empty())
            c << "zin_offline_push_url = " << luaText(config.stack->offlinePushUrl) << "\n";
        // The API server names the component's host; anything else lands there too.
        if (httpPort > 0) c << "http_default_host = " << luaText("muc." + config.domain) << "\n";
    }
    // These go in before the VirtualHost line to stay global. They are not escaped, so each must
    // be valid Lua.
    for (const auto& line : config.extraLines) c << line << "\n";
    c << "\nVirtualHost " << luaText(config.domain) << "\n"
      << "\nComponent " << luaText("muc." + config.domain) << " \"muc\"\n"
      << "  restrict_room_creation = false\n"
      << "  modules_enabled = " << luaTextList(mucModules) << "\n";
    // Has to stay after the Component line, with no other host opened in between, to apply to the
    // rooms' component.
    if (config.roomControl) c << "  zin_room_control_managers_only = true\n";
    return c.str();
}

// The stream is checked after close(), which flushes the buffer, so a failed open, write or final
// flush all return false. A missing folder is not created and also gives false.
bool writeProsodyConfig(const ProsodyConfig& config, const std::string& path) {
    std::ofstream out(path, std::ios::trunc);
    out << prosodyConfigText(config);
    out.close();
    return !out.fail();
}

} // namespace devserver
