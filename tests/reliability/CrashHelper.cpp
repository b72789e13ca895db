// A process for the crash tests to kill: it runs a real part of the app until
// it is killed, and tells the test on stdout (one line a step, written before
// the step's next action) how far it got. Logs go to stderr.
//
//   zpchat_crash_helper serve MODE OPTIONS...
//     For each line "start" on stdin, forks a fresh process that runs the
//     mode (a "life"), writes "started <pid>", waits for that process to end
//     and writes "ended <pid>". It forks before it has started any thread or
//     made any of the app's objects, so each life starts from nothing, as a
//     new process of the app does, without loading the program again.
//
//   zpchat_crash_helper receive --host H --port P --domain D --ca FILE --api URL
//     Signs in the user stored in $ZPCHAT_HOME (user defaults and secure
//     store, as sign-in leaves them) against that XMPP server and receives.
//     Lines: "online" (logged in), "ready" (the server agreed to the batched
//     acknowledgement), "handled <id>" (the receive path is done with a
//     message: stored and queued for acknowledgement, or left unacknowledged),
//     "acknowledging <id>" (a batch that begins with that id went to the
//     stream), "left open <n>" (before the next line: the store's run-loop
//     guard has found n transactions still open after the callback that
//     began them). With
//     --friends 1 it also syncs the friend list from the API
//     server once online, again and again (each store after the fetch
//     before it): "friends <n>" (the store has committed n items of the
//     list), "friends stored" (the whole list).
//
//   zpchat_crash_helper copy --user ID
//     Adds one version after the other to that user's database and copies it
//     into the shared container after each. Lines: "copying <v>" (version v is
//     committed and its copy starts), "copied <v>" (the copy is in place).
//
// The run loop reads a manual clock that the helper moves on at every round
// (a round waits at most 5 ms for the sockets): while signing in by 10 ms, so
// the streams' 50 ms tick comes round quickly and the session's 10-second
// re-login timer takes seconds of real time; once online by a second, so that
// the once-a-second acknowledgement flush comes round in a few milliseconds
// of real time. The helper ends when its parent does.

#include "CrashVersions.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "Database.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "UserDefaults.h"
#include "XmlElement.h"
#include "XmppStream.h"
#include "ZPServer.h"
#include "ZPFriendListPager.h"
#include "ZPFriendListStore.h"
#include "ZPSharedDatabaseCopy.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Manual seconds a round while signing in, and once online; the real time a
// round waits at most for the sockets.
constexpr double kSignInStep = 0.01;
constexpr double kOnlineStep = 1.0;
constexpr double kRoundWait = 0.005;

pid_t parentAtStart = 0;

// Transactions the store's run-loop guard had found when last reported.
std::size_t reportedLeftOpen = 0;

// One line to the test, written at once (no buffering to lose on a kill);
// a finding of the store's run-loop guard goes before it.
void report(const std::string& line) {
    if (const std::size_t found = platform::Database::transactionsLeftOpenCount(); found != reportedLeftOpen) {
        reportedLeftOpen = found;
        report("left open " + std::to_string(found));
    }
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) std::_Exit(3); // the test is gone
        done += static_cast<std::size_t>(n);
    }
}

bool parentGone() { return ::getppid() != parentAtStart; }

// The friend sync of the receive mode: fetch, store, and again.
struct FriendSync {
    std::shared_ptr<ZPFriendListPager> pager = ZPFriendListPager::create();
    std::shared_ptr<ZPFriendListStore> store;

    void fetch() {
        pager->start([this](const nlohmann::json& list, bool complete) {
            store = ZPFriendListStore::start(
                list, complete, [](size_t handled, size_t) { report("friends " + std::to_string(handled)); },
                [this] {
                    report("friends stored");
                    platform::RunLoop::main().post([this] { fetch(); });
                });
        });
    }
};

std::map<std::string, std::string> options(int argc, char** argv, int first) {
    std::map<std::string, std::string> out;
    for (int i = first; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) break;
        out[argv[i] + 2] = argv[i + 1];
    }
    return out;
}

int receive(const std::map<std::string, std::string>& o) {
    for (const char* key : {"host", "port", "domain", "ca", "api"})
        if (!o.count(key)) {
            std::fprintf(stderr, "receive: --%s missing\n", key);
            return 2;
        }
    auto& loop = platform::RunLoop::main();
    auto clock = loop.useManualClock();

    BuildSettings::shared().set("reachabilityProbeHost", "127.0.0.1");
    BuildSettings::shared().set("xmppCaFile", o.at("ca"));
    auto& server = ZPServer::sharedServer();
    auto& config = *server.config;
    config.apiUrl = o.at("api");
    config.XMPPHost = o.at("host");
    config.XMPPHostPort = std::atoi(o.at("port").c_str());
    config.XMPPDomain = o.at("domain");
    // No keep-alive ping: the clock runs fast once online (see above).
    config.XMPPPingTime = 0;
    const std::string me = platform::UserDefaults::standard().string("myUserId").value_or("");
    if (me.empty()) {
        std::fprintf(stderr, "receive: nobody is signed in\n");
        return 2;
    }
    server.myself = QV_ZPUserObject::sharedUserInstance();
    server.myself->userId = me;
    server.isLogin = true;

    ZPXMPP& session = ZPXMPP::sharedInstance();
    session.login();
    platform::XmppStream* stream = session.stream();
    if (!stream) {
        std::fprintf(stderr, "receive: the session did not start a connection\n");
        return 1;
    }
    // Each message the stream delivers goes through the session's own
    // receive path first; the line tells the test it is done with it.
    auto receivePath = stream->onMessage;
    stream->onMessage = [receivePath](const platform::XmlElement& stanza) {
        receivePath(stanza);
        report("handled " + stanza.id());
    };

    platform::Database::guardRunLoop(loop);
    FriendSync friends;
    const bool syncFriends = o.count("friends") && o.at("friends") == "1";
    bool online = false;
    bool ready = false;
    while (!parentGone()) {
        // A batch takes the oldest ids off the front; new ones join at the back.
        const auto& pool = session.poolSendIQ;
        const std::string oldest = pool.empty() ? std::string() : pool.front();
        clock->advance(ready ? kOnlineStep : kSignInStep);
        if (!oldest.empty() && (pool.empty() || pool.front() != oldest)) report("acknowledging " + oldest);
        loop.runOnce(kRoundWait);
        if (!online && session.isLogined == 1) {
            online = true;
            report("online");
        }
        if (!ready && session.enableMsgIQ) {
            ready = true;
            report("ready");
            if (syncFriends) friends.fetch();
        }
    }
    return 0;
}

int copy(const std::map<std::string, std::string>& o) {
    if (!o.count("user")) {
        std::fprintf(stderr, "copy: --user missing\n");
        return 2;
    }
    const std::string user = o.at("user");
    const auto name = ZPSharedDatabaseCopy::databaseFileName(user);
    if (!name) return 2;
    auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + *name);
    if (!opened) {
        std::fprintf(stderr, "copy: cannot open the database: %s\n", opened.error.c_str());
        return 1;
    }
    auto db = opened.database;
    if (!crashversions::prepare(*db)) return 1;
    auto& copies = ZPSharedDatabaseCopy::shared();
    while (!parentGone()) {
        const auto v = crashversions::addVersion(*db);
        if (!v) return 1;
        report("copying " + std::to_string(*v));
        if (!copies.copyNow(user)) {
            std::fprintf(stderr, "copy: version %lld could not be copied\n", static_cast<long long>(*v));
            return 1;
        }
        report("copied " + std::to_string(*v));
    }
    return 0;
}

int run(const std::string& mode, const std::map<std::string, std::string>& o) {
    if (mode == "receive") return receive(o);
    if (mode == "copy") return copy(o);
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}

int serve(const std::string& mode, const std::map<std::string, std::string>& o) {
    const pid_t self = ::getpid();
    // A write to a life that is gone fails instead of ending the helper.
    std::signal(SIGPIPE, SIG_IGN);
    char command[64];
    while (std::fgets(command, sizeof command, stdin)) {
        if (std::strcmp(command, "start\n") != 0) continue;
        // The life waits until "started" is written, so that its own lines
        // come after it.
        int go[2];
        if (::pipe(go) != 0) return 1;
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            ::close(go[1]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            parentAtStart = self;
            char byte;
            if (::read(go[0], &byte, 1) != 1 || parentGone()) std::_Exit(0);
            ::close(go[0]);
            std::fflush(stderr);
            std::_Exit(run(mode, o));
        }
        ::close(go[0]);
        report("started " + std::to_string(pid));
        // The test may kill the life as soon as it reads "started", before
        // the byte is written: then the write fails (EPIPE), and the life is
        // reaped and reported as any other. A life still waiting goes on the
        // byte, or ends on the closed pipe without it.
        if (::write(go[1], "g", 1) != 1)
            std::fprintf(stderr, "serve: life %d was gone before it began\n", static_cast<int>(pid));
        ::close(go[1]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        report("ended " + std::to_string(pid));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    parentAtStart = ::getppid();
    // Never outlive the test (a test that fails or is killed itself).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parentGone()) return 0;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [serve] receive|copy --option value ...\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "serve") == 0) {
        if (argc < 3) return 2;
        return serve(argv[2], options(argc, argv, 3));
    }
    return run(argv[1], options(argc, argv, 2));
}
