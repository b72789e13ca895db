#pragma once

#include <functional>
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
// The options are thread-safe.
class ConferenceComponent {
public:
    static ConferenceOptions defaultConferenceOptions();
    static void setDefaultConferenceOptions(const ConferenceOptions& options);
    // New default options: this server, the welcome page off.
    static void setDefaultServer(const std::string& url);

    // URLs opened in the app go past the component first (meeting links).
    // The calls subsystem registers what takes them; the component answers
    // what that says, false when nothing is registered. Main thread.
    using OpenUrlHandler = std::function<bool(const std::string& url)>;
    static void setOpenUrlHandler(OpenUrlHandler handler);
    static bool openURL(const std::string& url);
    static void resetForTesting();
};

} // namespace platform
