#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devserver {

// Where the XMPP server's archive feed posts on the API server (see
// Service::recordFeed).
inline constexpr const char* kArchiveFeedPath = "internal/archive";

// The address of the archive feed on the API server at host:port.
std::string archiveFeedUrl(const std::string& host, int port);

// Where the XMPP server posts a chat message for a user who is not
// connected (see PushGateway), and that address on host:port.
inline constexpr const char* kOfflinePushPath = "internal/push";
std::string offlinePushUrl(const std::string& host, int port);

// Where the API server hands the XMPP server on host the rooms' messages
// (mod_zin_room_messages, on the HTTP port of the stack's Prosody).
inline constexpr const char* kRoomMessagesPath = "zin_room_messages/";
std::string roomMessagesUrl(const std::string& host, int httpPort);

// The configuration of a Prosody of the local server stack, the one writer
// of it: scripts/run-server (zpchat-devserver --write-prosody-config), the
// stack fixture and the tests' Prosody (tests/support) all write theirs
// here.
//
// Every such server listens for clients on one loopback port only, with TLS
// required; keeps hashed accounts in internal storage; may run as root
// (CI does); is never throttled (no mod_limits); waits on its sockets with
// epoll and queues a crowd of connections (a thousand clients at once);
// answers the batched acknowledgement (mod_zin_ack); and has the
// multi-user-chat component at "muc." + the domain. Modules are named without "mod_"; each
// is loaded once, whichever list names it.
struct ProsodyConfig {
    // What the first line says wrote the file ("-- Written by ...").
    std::string writtenBy;
    // The server's own folder: its pidfile (prosody.pid), log (prosody.log)
    // and data (data/).
    std::string folder;
    // Where Prosody finds the modules that are not its own: the stack's
    // (prosody-modules of the checkout) and, for tests, theirs.
    std::vector<std::string> pluginPaths;
    // "debug" logs every stanza.
    std::string logLevel = "info";
    std::string domain = "localhost";
    // The address and port clients connect to.
    std::string host = "127.0.0.1";
    int port = 5222;
    // TLS: the folder of the certificates, and the server's key and
    // certificate.
    std::string certificateFolder;
    std::string serverKey;
    std::string serverCertificate;
    // mod_zin_room_identity on the multi-user-chat component: nicknames are
    // the members' own user ids, rooms show real JIDs, and the room names
    // each stored message's real sender. Off for a plain Prosody.
    bool roomIdentity = true;
    // mod_zin_room_control on the multi-user-chat component for the rooms'
    // owners and administrators only: what they hand it, the room itself
    // sends (the stack's send-samples --room).
    bool roomControl = false;

    // What the whole stack runs besides: every message archived and kept
    // for ever (mod_mam, mod_muc_mam, archiving on by default), the server's
    // receipts (mod_zin_receipts, on the host and in rooms), the redelivery
    // of kept messages (mod_zin_redeliver), and the archive feed
    // (mod_zin_archive_feed, on the host and in rooms) posting every routed
    // chat message to the API server with the secret in a file. With an
    // offline push address, mod_zin_offline_push posts there (with the same
    // secret) each chat message to a user who has no online resource.
    // With an HTTP port, Prosody listens there on the client address for
    // the API server's room messages (mod_zin_room_messages on the
    // multi-user-chat component, the same secret; roomMessagesUrl()).
    struct Stack {
        std::string archiveFeedUrl;
        std::string archiveFeedSecretFile;
        std::string offlinePushUrl;
        int httpPort = 0;
    };
    std::optional<Stack> stack;

    // More modules of the main host and of the multi-user-chat component.
    std::vector<std::string> modules;
    std::vector<std::string> mucModules;
    // Lines added verbatim to the global section.
    std::vector<std::string> extraLines;
};

// The data folder of the Prosody whose configuration was written to
// `configFile`: "data" beside it (ProsodyConfig::folder is the file's folder).
std::string prosodyDataFolder(const std::string& configFile);

// The configuration file's text.
std::string prosodyConfigText(const ProsodyConfig& config);

// Writes the text to `path`; false when it cannot be written.
bool writeProsodyConfig(const ProsodyConfig& config, const std::string& path);

} // namespace devserver
