// zpchat-devserver: the development API server of the local server stack.

#include "ApiCall.h"
#include "CoinPortal.h"
#include "Conference.h"
#include "DevServer.h"
#include "LiveRooms.h"
#include "Withdrawals.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

// The captchas and the sample media draw text with Cairo, whose fontconfig
// keeps the patterns it matched until exit: the graphics library (linked
// for the upload thumbnails) tells a sanitizer build's leak checker so.

int main(int argc, char** argv) {
    // One run does one job: the blocks below are tried in order, and the first that applies
    // returns. The server starts only when none does. The exit code is 0 for success, 1 for a job
    // that failed and 2 for an unusable command line or password.
    std::string error;
    const auto commandLine = devserver::parseCommandLine(argc, argv, &error);
    if (!commandLine) {
        // No command line and no error means that the usage text is the wanted result: it goes to
        // standard output with code 0. With an error both texts go to standard error, and the code
        // is 2.
        std::fputs(devserver::usageText().c_str(), error.empty() ? stdout : stderr);
        if (!error.empty()) std::fprintf(stderr, "zpchat-devserver: %s\n", error.c_str());
        return error.empty() ? 0 : 2;
    }
    const auto& options = commandLine->options;
    // The first line of standard input or of the password file.
    const auto readPassword = [](const std::string& passwordFile) -> std::optional<std::string> {
        std::optional<std::string> text;
        if (passwordFile.empty()) {
            std::string line;
            // Takes one line and leaves the rest of the input unread. A last line without a line
            // break still counts; input that ends at once leaves `text` unset.
            if (std::getline(std::cin, line)) text = line;
        } else {
            std::ifstream file(passwordFile, std::ios::binary);
            std::ostringstream content;
            content << file.rdbuf();
            // Tests the file's stream, not `content`: a file that cannot be opened leaves `text`
            // unset, while an empty one only marks `content` as failed and gives an empty text.
            if (file) text = content.str();
        }
        const auto password = text ? devserver::passwordFromText(*text) : std::nullopt;
        if (!password)
            std::fprintf(stderr, "zpchat-devserver: no password (its first line, on standard input or in "
                                 "--password-file, is empty or missing)\n");
        return password;
    };
    if (const auto& samples = commandLine->sendSamples) {
        // readPassword has already printed the reason when it returns nothing, so the callers just
        // leave with 2, before anything is sent.
        const auto password = readPassword(samples->passwordFile);
        if (!password) return 2;
        std::string error;
        if (!devserver::sendSampleMessages(options, *samples, *password, &error)) {
            std::fprintf(stderr, "zpchat-devserver: send-samples: %s\n", error.c_str());
            return 1;
        }
        std::printf("zpchat-devserver: sent the sample messages from %lld to %lld\n",
                    static_cast<long long>(samples->fromUserId), static_cast<long long>(samples->toUserId));
        return 0;
    }
    if (const auto& room = commandLine->endConference) {
        int ended = 0;
        std::string error;
        if (!devserver::endConferenceOf(options, *room, &ended, &error)) {
            std::fprintf(stderr, "zpchat-devserver: end-conference: %s\n", error.c_str());
            return 1;
        }
        std::printf("zpchat-devserver: ended the conference in %s (%d participants)\n", room->c_str(), ended);
        return 0;
    }
    if (const auto& command = commandLine->stackCommand) {
        nlohmann::json data;
        std::string error;
        if (!devserver::sendStackCommand(options, *command, &data, &error)) {
            std::fprintf(stderr, "zpchat-devserver: %s: %s\n", command->name.c_str(), error.c_str());
            return 1;
        }
        // The balance alone on the first line, for scripts; then the newest
        // payouts to the vendor apps, one a line, and the coin portal's coins,
        // orders and withdrawals.
        if (command->name == "money" && data.is_object() && data.contains("balance") && data["balance"].is_string()) {
            // The condition above has made sure that this is a string, so get cannot throw. A
            // money reply without such a balance falls through to the last branch and is printed
            // as raw JSON.
            std::printf("%s\n", data["balance"].get<std::string>().c_str());
            // A reply without "payouts" counts as an empty list, and one without "coinPortal"
            // below as null, so neither missing key throws.
            std::printf("%s", devserver::withdrawals::payoutLines(data.value("payouts", nlohmann::json::array())).c_str());
            std::printf("%s", devserver::coinportal::moneyLines(data.value("coinPortal", nlohmann::json())).c_str());
        } else if (command->name == "reports") {
            // One report a line.
            std::printf("%s", devserver::reportLines(data).c_str());
        } else if (command->name == "make-order" && data.is_object() && data.contains("link") &&
                   data["link"].is_string()) {
            // The link alone, for scripts and `zpchat --open-url`.
            std::printf("%s\n", data["link"].get<std::string>().c_str());
        } else
            std::printf("zpchat-devserver: %s: %s\n", command->name.c_str(), data.dump().c_str());
        return 0;
    }
    if (const auto& user = commandLine->createUser) {
        const auto password = readPassword(user->passwordFile);
        if (!password) return 2;
        std::string error;
        const auto userId = devserver::createUser(options, *user, *password, &error);
        // Tests whether there is an id at all, not its value.
        if (!userId) {
            std::fprintf(stderr, "zpchat-devserver: create-user: %s\n", error.c_str());
            return 1;
        }
        std::printf("zpchat-devserver: created user %lld (%s)\n", static_cast<long long>(*userId),
                    user->phone.empty() ? user->account.c_str() : user->phone.c_str());
        return 0;
    }
    // Both configurations can be written in one run, Prosody's first; if that fails, the other is
    // not attempted. No server is started either way.
    if (commandLine->prosodyConfig || commandLine->rtmpConfig) {
        if (commandLine->prosodyConfig && !devserver::writeProsodyConfig(*commandLine->prosodyConfig, options.prosodyConfig)) {
            std::fprintf(stderr, "zpchat-devserver: cannot write %s\n", options.prosodyConfig.c_str());
            return 1;
        }
        const auto& rtmp = commandLine->rtmpConfig;
        if (rtmp && !devserver::writeRtmpConfig(*rtmp, rtmp->folder + "/nginx.conf")) {
            std::fprintf(stderr, "zpchat-devserver: cannot write %s/nginx.conf\n", rtmp->folder.c_str());
            return 1;
        }
        return 0;
    }

    // Ctrl-C and SIGTERM are taken by sigwait below, on this thread only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before the server is made: new threads inherit this mask. A thread with the
    // signals unblocked could receive one, and its default action would end the process without
    // server.stop(). A signal that arrives during start() stays pending until sigwait takes it.
    // The jobs above return before this point, so Ctrl-C still ends them at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::DevServer server(options);
    // A failed start ends the run with 1 before the banner, so the banner appears only for a
    // server that has started.
    try {
        server.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zpchat-devserver: %s\n", e.what());
        return 1;
    }
    const auto& o = server.options();
    // The paths follow baseUrl() with no slash between, so it has to end in one. Strings returned
    // by value live until the call is over, which keeps their c_str() pointers valid. An empty
    // setting is shown as "off" with the option that turns it on, or for XMPP as a note.
    std::printf("zpchat-devserver is running\n"
                "  configuration  %s\n"
                "  API            %s\n"
                "  uploads        %supload/UploadServlet\n"
                "  downloads      %sfiles/..., %savatar/...\n"
                "  XMPP           domain %s, %s:%d%s\n"
                "  archive feed   %s\n"
                "  live streams   %s\n"
                "  conference     %s\n"
                "  data           %s\n"
                "  SMS codes      %s\n",
                server.configUrl().c_str(), server.baseUrl().c_str(), server.baseUrl().c_str(),
                server.baseUrl().c_str(), server.baseUrl().c_str(), o.xmppDomain.c_str(), o.xmppHost.c_str(),
                o.xmppPort, o.prosodyConfig.empty() ? " (accounts are not registered with XMPP)" : "",
                o.archiveFeedSecret.empty() ? "off (no --feed-secret-file)" : server.archiveFeedUrl().c_str(),
                o.rtmpUrl.empty() ? "off (no --rtmp-url)" : o.rtmpUrl.c_str(),
                server.conferenceUrl().empty() ? "off (no --conference-port)" : server.conferenceUrl().c_str(),
                o.dataFolder.c_str(),
                o.signUp.smsCodes ? "required to register by phone; each sent code is printed here"
                                  : "optional; each sent code is printed here");
    // Into a pipe or a file, standard output is buffered in blocks; without the flush the banner
    // could sit there for as long as the wait below lasts.
    std::fflush(stdout);

    int signal = 0;
    // Takes the signal in ordinary code rather than in a handler, so printf and server.stop() may
    // be called afterwards. Which of the two signals came makes no difference.
    sigwait(&stopSignals, &signal);
    std::printf("zpchat-devserver: stopping\n");
    server.stop();
    return 0;
}
