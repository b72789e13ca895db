#pragma once

#include <string>

namespace platform {

// The options a conference starts with unless the caller gives its own.
struct ConferenceOptions {
    // The conference server's address; empty: none configured yet.
    std::string serverUrl;
    bool welcomePageEnabled = true;
};

// The video-conference component's process-wide defaults. Empty until the
// app sets a server (the server configuration does, from its reply).
// Thread-safe.
class ConferenceComponent {
public:
    static ConferenceOptions defaultConferenceOptions();
    static void setDefaultConferenceOptions(const ConferenceOptions& options);
    // New default options: this server, the welcome page off.
    static void setDefaultServer(const std::string& url);
    static void resetForTesting();
};

} // namespace platform
