/*
 * Turns the argument list into one CommandLine or an error text, and supplies the usage text. One
 * pass over argv gathers options, the command word and the commands' values into locals, in
 * whatever order they come. After the pass the combinations are checked, a stack command's values
 * are packed into name and text fields, and the result is assembled. A command's own option given
 * with a different command is refused, not ignored; since some options serve two commands, a block
 * that has consumed such a value clears it before the later checks look at it.
 */
#include "DevServer.h"

#include "DateFormatter.h"
#include "Discover.h"
#include "FileSystem.h"
#include "Ledger.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#ifndef ZPCHAT_DEVSERVER_SETTINGS
// The usage text joins this macro to its neighbouring string literals, so a build that defines it
// must give a quoted string. The default is a relative path, looked up from the folder the program
// is started in.
#define ZPCHAT_DEVSERVER_SETTINGS "Resources/settings.json"
#endif

namespace devserver {

namespace {

// "12", "0.99", "100.5": yuan with at most two decimals (and a digit after
// the point), as fen; nullopt for anything else.
std::optional<int64_t> commandLineFen(std::string_view text) {
    // Empty text and a trailing point, as in "12.", are settled here; the rest of the judging is
    // left to the ledger, so that amounts typed here follow its rules.
    if (text.empty() || text.back() == '.') return std::nullopt;
    // Amounts stay whole fen from here on, so no rounding comes in: "100.5" is 10050.
    return ledger::fenOfYuan(text);
}

// "+100.00", "-5", "12.5": the same with a sign.
std::optional<int64_t> commandLineSignedFen(const std::string& text) {
    // Must come first, because the next lines look at text[0].
    if (text.empty()) return std::nullopt;
    // The sign is taken off before the amount is parsed and put back after it: "-12.5" is parsed
    // as "12.5", gives 1250 and comes back as -1250. A lone "+" or "-" leaves empty text, which
    // commandLineFen refuses.
    const bool negative = text[0] == '-';
    const auto fen = commandLineFen(std::string_view(text).substr(text[0] == '-' || text[0] == '+' ? 1 : 0));
    if (!fen) return std::nullopt;
    return negative ? -*fen : *fen;
}

// Parses the whole text as a number from min to max, both included. Fractions and forms such as
// "1e3" pass, so a caller that wants a whole number compares the result with its own cast. *out is
// written on success only.
bool readNumber(const std::string& text, double min, double max, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on overflow but does not clear it on success, so an ERANGE left by an
    // earlier call would make a good number look out of range.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The end pointer must have reached the end of the text, which refuses "80x" and text with no
    // number at all.
    if (end != text.c_str() + text.size() || errno == ERANGE || v < min || v > max) return false;
    *out = v;
    return true;
}

// The stack commands that take only --who USER.
bool commandLineTakesWhoOnly(std::string_view name) {
    // A name added here is also taken by commandLineTakesWho, and through it by the parser and by
    // the --who block of parseCommandLine. The error text that lists the --who commands has to be
    // extended by hand.
    return name == "confirm-bank-order" || name == "approve-withdrawal" || name == "refuse-withdrawal";
}

// The stack commands that take --who USER: money (and --change), those above,
// release-coins (and --order), set-coins (and --coins), set-level (and
// --level) and make-pass-cards (and --count).
bool commandLineTakesWho(std::string_view name) {
    // Being named here makes a word a command in the parser and sends it to the --who block. A
    // command with a value of its own also needs a condition in that block, which pairs the
    // command with its option.
    return name == "money" || name == "release-coins" || name == "set-coins" || name == "set-level" ||
           name == "make-pass-cards" || commandLineTakesWhoOnly(name);
}

// One to six digits with no sign, point or exponent, so at most 999999. The text is passed on as
// typed, leading zeros included. Narrower limits, such as the highest level, are not checked here.
bool smallWholeNumber(const std::string& value) {
    return !value.empty() && value.size() <= 6 &&
           std::all_of(value.begin(), value.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Reads the secret of --feed-secret-file and that of --wechat-secret-file. nullopt stands both for
// an unreadable file and for unsuitable content, so the callers' messages cover the two together.
std::optional<std::string> readFeedSecret(const std::string& path) {
    const auto text = platform::FileSystem::readFile(path);
    if (!text) return std::nullopt;
    // White space at the end is dropped first, so the line break an editor leaves does not count.
    // White space elsewhere stays and fails the character check below: a file with two lines of
    // text is refused.
    std::string secret = *text;
    while (!secret.empty() && std::isspace(static_cast<unsigned char>(secret.back()))) secret.pop_back();
    // Printable, no spaces, long enough not to be guessed.
    if (secret.size() < 16 || secret.size() > 256) return std::nullopt;
    // The bytes accepted run from 0x21 to 0x7e. The cast to unsigned char of the loop variable
    // puts bytes above 0x7f over the upper limit instead of making them negative.
    for (unsigned char c : secret)
        if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    return secret;
}

// Reads the whole list or nothing: the first bad entry ends it with nullopt and a message in
// *error that names the file. An empty JSON list is valid and gives no apps.
std::optional<std::vector<OpenApp>> readOpenApps(const std::string& path, std::string* error) {
    const auto text = platform::FileSystem::readFile(path);
    if (!text) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is no array, so
    // bad JSON and JSON of another kind end in the same message below.
    const auto list = nlohmann::json::parse(*text, nullptr, false);
    if (!list.is_array()) {
        *error = path + " holds no JSON list of apps";
        return std::nullopt;
    }
    std::vector<OpenApp> apps;
    for (const auto& entry : list) {
        // A missing key, a value that is not a string and an entry that is not an object all give
        // empty text. The check of the required fields below then refuses them, while
        // "callbackUrl" may stay empty.
        const auto textOf = [&](const char* key) {
            const auto it = entry.is_object() ? entry.find(key) : entry.end();
            return entry.is_object() && it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        OpenApp app{textOf("appId"), textOf("appSecret"), textOf("name"), textOf("callbackUrl"), false};
        // Absent means false, but a value of the wrong type is an error: "certified": "true" in
        // quotes stops the reading instead of passing for false.
        if (entry.is_object() && entry.contains("certified")) {
            if (!entry["certified"].is_boolean()) {
                *error = path + ": \"certified\" must be true or false";
                return std::nullopt;
            }
            app.certified = entry["certified"].get<bool>();
        }
        if (app.appId.empty() || app.appSecret.empty() || app.name.empty()) {
            *error = path + ": every app needs \"appId\", \"appSecret\" and \"name\"";
            return std::nullopt;
        }
        // Compares with the apps already accepted, so it is the second entry of a pair that is
        // reported. The id has to be unique for an app to be found by it.
        for (const auto& other : apps)
            if (other.appId == app.appId) {
                *error = path + ": app id " + app.appId + " is listed twice";
                return std::nullopt;
            }
        apps.push_back(std::move(app));
    }
    return apps;
}

// The text is written by hand and nothing ties it to the parser, so a new option, default or limit
// in parseCommandLine has to be entered here as well.
std::string usageText() {
    return "usage: zpchat-devserver --data DIR [options]\n"
           "       zpchat-devserver --data DIR [options] create-user (--phone N | --account NAME)\n"
           "                        [--area-code C] [--nickname NAME] [--password-file F]\n"
           "                        [--friend-of ID]\n"
           "       zpchat-devserver --data DIR [options] send-samples --from ID --to ID\n"
           "                        [--password-file F] [--xmpp-ca-file F]\n"
           "       zpchat-devserver --data DIR [options] send-samples --from ID --room JID [--to ID]\n"
           "                        [--room-commands LIST] [--password-file F] [--xmpp-ca-file F]\n"
           "       zpchat-devserver --data DIR [options] end-conference --room R\n"
           "       zpchat-devserver --data DIR [options] set-balance --user ID --yuan N\n"
           "       zpchat-devserver --data DIR [options] money --who USER [--change +N | -N]\n"
           "       zpchat-devserver --data DIR [options] confirm-bank-order --who USER\n"
           "       zpchat-devserver --data DIR [options] approve-withdrawal --who USER\n"
           "       zpchat-devserver --data DIR [options] refuse-withdrawal --who USER\n"
           "       zpchat-devserver --data DIR [options] release-coins --who USER [--order N]\n"
           "       zpchat-devserver --data DIR [options] set-coins --who USER --coins N\n"
           "       zpchat-devserver --data DIR [options] set-level --who USER --level N\n"
           "       zpchat-devserver --data DIR [options] make-pass-cards --who USER --count N\n"
           "       zpchat-devserver --data DIR [options] disable-live-room --room ID\n"
           "       zpchat-devserver --data DIR [options] block-url --url U\n"
           "       zpchat-devserver --data DIR [options] reports\n"
           "       zpchat-devserver --data DIR [options] post-samples --from ID\n"
           "       zpchat-devserver --data DIR [options] set-discover --file F\n"
           "       zpchat-devserver --data DIR [options] make-order --app APPID --yuan N [--desc TEXT]\n"
           "  --data DIR            the server's state (SQLite file, uploads); created when missing\n"
           "  --host ADDR           address to listen on (default 127.0.0.1)\n"
           "  --port N              port to listen on (default 8092; 0 picks a free one)\n"
           "  --upload-dir DIR      uploaded files and avatars (default DIR/uploads)\n"
           "  --api-key KEY         the signing key (default: \"apiKey\" of the settings file)\n"
           "  --settings FILE       the client's settings file (default " ZPCHAT_DEVSERVER_SETTINGS ")\n"
           "  --xmpp-domain D       the XMPP domain of every account (default localhost)\n"
           "  --xmpp-host H         the XMPP server the client connects to (default 127.0.0.1)\n"
           "  --xmpp-port P         its client port (default 5222)\n"
           "  --xmpp-http-port P    the XMPP server's loopback HTTP port, where the rooms'\n"
           "                        messages go (with --feed-secret-file; default: none sent)\n"
           "  --prosody-config FILE register new accounts with the Prosody of this configuration\n"
           "                        (one --write-prosody-config wrote: its data beside it)\n"
           "  --token-lifetime S    seconds a login token stays valid (default 2592000)\n"
           "  --max-body BYTES      largest request body (default 50331648)\n"
           "  --feed-secret-file F  the archive feed's shared secret, read from this file\n"
           "                        (without it the XMPP server's archive feed is refused)\n"
           "  --wechat-app-id ID    the app's WeChat app id (WeChat login is off without it)\n"
           "  --wechat-secret-file F  its WeChat app secret, read from this file\n"
           "  --qq-app-id ID        the app's QQ app id (QQ login is off without it)\n"
           "  --sign-in-zone ZONE   the time zone whose days group sign-ins count in\n"
           "                        (default Asia/Shanghai)\n"
           "  --open-apps-file F    the partner apps of the open authorisation, a JSON list of\n"
           "                        {\"appId\", \"appSecret\", \"name\", \"callbackUrl\", \"certified\"}\n"
           "  --sms-codes 0|1       registration by phone needs the SMS code sent to the number\n"
           "                        (default 0); sent codes are printed on standard output\n"
           "  --register-invite-code 0|1|2\n"
           "                        invitation codes: none (default), required, optional\n"
           "  --invite-codes LIST   the invitation codes accepted, joined by \",\"\n"
           "  --locating 0|1        the client locates itself (default 0)\n"
           "  --questions-open 0|1  security questions at account-name registration (default 0)\n"
           "  --regedit-phone-or-name 0|1|2\n"
           "                        registration by phone, by account name or both (default 2)\n"
           "  --object-storage 0|1  a stand-in of the object storage at <base>cos (default 0):\n"
           "                        the configuration turns object storage on; set the client's\n"
           "                        \"objectStorageEndpoint\" to that address\n"
           "  --object-storage-kind 1|2\n"
           "                        the configuration's \"osType\" (default 2); both kinds' signed\n"
           "                        uploads are taken\n"
           "  --object-storage-fails 0|1\n"
           "                        the object storage refuses every object (default 0)\n"
           "  --rtmp-url URL        the stack's RTMP server, rtmp://HOST:PORT/live: live streams\n"
           "                        are made there and its publish callback is answered (with\n"
           "                        --feed-secret-file; default: no live streams)\n"
           "  --write-rtmp-config DIR\n"
           "                        write the RTMP server's nginx configuration, DIR/nginx.conf\n"
           "                        (its pid file and logs in DIR), for --rtmp-url and exit;\n"
           "                        needs --feed-secret-file\n"
           "  --conference-port N   run the conference service on this port of --host (default 0:\n"
           "                        none); the configuration names it as \"jitsiServer\"\n"
           "  --open-cluster 0|1    the configuration's \"isOpenCluster\" (default 0): 1 gives\n"
           "                        one-to-one calls the conference service's address through\n"
           "                        user/openMeet\n"
           "  --quiet               no line per request\n"
           "  --write-prosody-config\n"
           "                        write the stack's Prosody configuration to the\n"
           "                        --prosody-config file (its pidfile, log and data beside\n"
           "                        it) for these options and exit; needs --feed-secret-file,\n"
           "                        --prosody-modules and --prosody-certificates\n"
           "  --prosody-modules DIR the stack's Prosody modules (prosody-modules of the checkout)\n"
           "  --prosody-certificates DIR\n"
           "                        the XMPP server's TLS key and certificate, DIR/server.key\n"
           "                        and DIR/server.pem\n"
           "create-user adds one account to the data of DIR (and, with --prosody-config, its\n"
           "XMPP account), as the client's registration would, and exits; a server may be\n"
           "running on the same data. The password is the first line of standard input, or\n"
           "of --password-file F; it is never taken from the command line.\n"
           "  --phone N             a phone account: the number, signed in with as typed\n"
           "  --area-code C         its dialling code (default 86)\n"
           "  --account NAME        a named account instead\n"
           "  --nickname NAME       the shown name (default: the number or the name)\n"
           "  --friend-of ID        make the new account and user ID friends (both ways), so\n"
           "                        the two can chat at once\n"
           "send-samples logs in to the XMPP server (--xmpp-host, --xmpp-port, --xmpp-domain)\n"
           "as user --from, with the password read as for create-user, and sends user --to\n"
           "sample chat messages: texts with emoji, a link, a mobile number, a burning text\n"
           "and a sticker of this server (--host, --port).\n"
           "  --xmpp-ca-file F      the XMPP server's certificate authority (default: the system's)\n"
           "  --room JID            send room commands instead, as the room itself (user --from\n"
           "                        must be its owner or an administrator); --to names the member\n"
           "  --pay-switches LIST   the wallet's switches the configuration turns on, joined by\n"
           "                        \",\": ali-pay, wechat-pay, yun-pay, hm-pay, hm-withdraw,\n"
           "                        ali-withdraw, wechat-withdraw, withdraw-to-admin (default: none)\n"
           "  --transfer-rate P     the withdrawal fee in percent (default 0.6)\n"
           "  --min-withdraw N      the smallest withdrawal for review in yuan (default 1)\n"
           "  --max-red-packet N    the largest red packet in yuan (default 200)\n"
           "  --room-commands LIST  which, joined by \",\" (default: all, in this order):\n"
           "                        mute-all, mute, admin, no-admin, unmute, unmute-all, notice\n"
           "                        (mute, admin, no-admin and unmute need --to)\n"
           "end-conference asks the running stack's conference service (--host,\n"
           "--conference-port, with the secret of --feed-secret-file) to end the conference in\n"
           "room R: every participant's stream is terminated.\n"
           "reports asks the running server (--host, --port, with the secret of\n"
           "--feed-secret-file) for the reports its users made of users, rooms and web pages\n"
           "(\"user/report\"), one a line, oldest first.\n"
           "set-balance, money and disable-live-room ask the running server (--host, --port,\n"
           "with the secret of --feed-secret-file): set-balance sets user ID's balance to N yuan\n"
           "(at most two decimals: whole fen), money prints USER's balance (a user id, phone\n"
           "number or account name) after crediting (+N) or debiting (-N) it by N yuan, when\n"
           "--change is given, disable-live-room disables the live room ID (its\n"
           "\"roomId\"): it stops broadcasting, cannot start or be entered again, and its chat\n"
           "is told (926). post-samples asks the running server the same way to make friend-\n"
           "circle posts of user ID, one of each kind (a long text, pictures, voice, video, a\n"
           "file, a link) on freshly made media, with 25 comments by a friend of theirs.\n"
           "make-order asks it the same way to make an order of the partner app APPID (of\n"
           "--open-apps-file) for N yuan and prints the \"qxPay\" link that app would open.\n"
           "set-discover asks it the same way to serve the discover list of file F, a JSON\n"
           "array of {\"discoverNum\", \"discoverImg\", \"discoverName\", \"discoverLinkURL\"}\n"
           "(\"console/appDiscoverList\"; an empty list until set; [] empties it again).\n"
           "confirm-bank-order asks it the same way to credit USER's newest bank-transfer\n"
           "top-up order still waiting (placed within ten minutes), once, and to tell USER (98).\n"
           "approve-withdrawal and refuse-withdrawal ask it the same way to decide USER's newest\n"
           "withdrawal waiting for review: approved it is paid out, refused its amount goes back\n"
           "to USER's balance.\n"
           "release-coins asks it the same way to release USER's newest coin order reported\n"
           "paid (or order number N of USER's): it is done and its coins are credited, once (a\n"
           "second release changes nothing and says so). set-coins makes USER's coins N (a\n"
           "whole number); money also prints USER's coins, coin orders and coin withdrawals.\n"
           "set-level makes USER's level (\"vip\", 0 for new users; signing in daily takes 1\n"
           "or more) N, 0 to 10; make-pass-cards gives USER N new pass cards (1 to 100),\n"
           "one-use invitation codes, and prints them.\n";
}

// Returns nullopt with the reason in *error, which must not be null. An empty *error means that
// help was asked for, so the caller can tell that case from a mistake. When two rules are broken,
// the one checked first is reported: mistakes in single values come before wrong combinations.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string* error) {
    Options options;
    std::optional<std::string> apiKey;
    // Holds a path only; the file is not opened until the end, and then only when --api-key was
    // not given.
    std::string settings = ZPCHAT_DEVSERVER_SETTINGS;
    bool writeProsodyConfig = false;
    std::string rtmpConfigFolder;
    std::string feedSecretFile;
    // 0 stands for "not given", which works because the option itself accepts 1 to 65535.
    int xmppHttpPort = 0;
    std::string prosodyModules;
    std::string prosodyCertificates;
    bool creating = false;
    bool sending = false;
    bool endingConference = false;
    // An empty name means that no stack command was given. The fields stay empty until the
    // command's own block below has checked its options.
    StackCommand stackCommand;
    std::optional<int64_t> balanceUser;
    std::optional<std::string> discoverFile;
    std::optional<std::string> blockedUrl;
    std::optional<std::string> orderApp;
    std::optional<std::string> orderDescription;
    // Filled by --yuan, which serves set-balance and make-order. The optional keeps an amount of
    // 0, valid for set-balance, apart from a missing option.
    std::optional<int64_t> balanceCents;
    std::optional<std::string> moneyUser;
    std::optional<int64_t> moneyChange;
    std::optional<std::string> coinOrder;
    std::optional<std::string> coinCount;
    std::optional<std::string> levelValue;
    std::optional<std::string> cardCount;
    SampleMessages samples;
    // Records that an option describing a new account was seen, even one with an empty value,
    // which the fields of newUser could not show.
    bool userOptions = false;
    NewUser newUser;
    // Words that stand alone are handled first and end in continue. What gets past them takes the
    // next argument as its value, so a new switch without a value has to go above the "missing
    // value" check.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Acts at once, before required options such as --data are checked, so help works on an
        // otherwise incomplete command line. A mistake in an earlier argument is still reported
        // first.
        if (arg == "--help" || arg == "-h") {
            *error = "";
            return std::nullopt;
        }
        if (arg == "--quiet") {
            options.logRequests = false;
            continue;
        }
        if (arg == "--write-prosody-config") {
            writeProsodyConfig = true;
            continue;
        }
        // The commands create-user, send-samples and end-conference only set a flag here. That
        // they exclude each other and the stack commands is checked after the loop.
        if (arg == "create-user") {
            creating = true;
            continue;
        }
        if (arg == "send-samples") {
            sending = true;
            continue;
        }
        if (arg == "end-conference") {
            endingConference = true;
            continue;
        }
        if (arg == "set-balance" || arg == "disable-live-room" || arg == "post-samples" || arg == "set-discover" ||
            arg == "block-url" || arg == "make-order" || arg == "reports" || commandLineTakesWho(arg)) {
            // Repeating the same command is refused too, since the test asks for an earlier name
            // and not for a different one.
            if (!stackCommand.name.empty()) {
                *error = "one command at a time";
                return std::nullopt;
            }
            stackCommand.name = std::string(arg);
            continue;
        }
        // Caught before the value is read, so that the user gets the reason and not the "unknown
        // option" message. The message leaves out the argument after it, which may be the
        // password.
        if (arg == "--password") {
            *error = "a password is never taken from the command line: give it on standard input or "
                     "with --password-file";
            return std::nullopt;
        }
        // Comes before the option's name is looked up, so an unknown word at the very end is
        // reported as missing its value.
        if (i + 1 >= argc) {
            *error = "missing value after " + std::string(arg);
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like; "--change -5" depends on this, as its
        // value starts with a dash.
        const std::string value = argv[++i];
        double number = 0;
        // Sets the common message for the current option. It returns nullopt itself, so a branch
        // can end with "return bad()".
        auto bad = [&] {
            *error = "bad value for " + std::string(arg) + ": " + value;
            return std::nullopt;
        };
        if (arg == "--data") options.dataFolder = value;
        else if (arg == "--host") options.host = value;
        else if (arg == "--port") {
            // 0 is allowed and lets the system pick a port. The cast drops the fraction, so 80.5
            // differs from its cast 80 and is refused. The range is tested first, which keeps the
            // cast within int.
            if (!readNumber(value, 0, 65535, &number) || number != static_cast<int>(number)) return bad();
            options.port = static_cast<int>(number);
        } else if (arg == "--conference-port") {
            if (!readNumber(value, 0, 65535, &number) || number != static_cast<int>(number)) return bad();
            // 0 is stored as no port at all, so later code has one way to ask whether the service
            // runs, and end-conference treats "--conference-port 0" like a missing option.
            options.conferencePort = number == 0 ? std::nullopt : std::optional<int>(static_cast<int>(number));
        } else if (arg == "--upload-dir") options.uploadFolder = value;
        else if (arg == "--api-key") apiKey = value;
        else if (arg == "--settings") settings = value;
        else if (arg == "--xmpp-domain") options.xmppDomain = value;
        else if (arg == "--xmpp-host") options.xmppHost = value;
        else if (arg == "--xmpp-port") {
            if (!readNumber(value, 1, 65535, &number) || number != static_cast<int>(number)) return bad();
            options.xmppPort = static_cast<int>(number);
        } else if (arg == "--xmpp-http-port") {
            if (!readNumber(value, 1, 65535, &number) || number != static_cast<int>(number)) return bad();
            xmppHttpPort = static_cast<int>(number);
        } else if (arg == "--prosody-config") options.prosodyConfig = value;
        else if (arg == "--rtmp-url") {
            // The address is checked here and stored as text; the block that fills the RTMP
            // configuration splits it again and counts on this check.
            if (!rtmpApplicationAddress(value)) return bad();
            options.rtmpUrl = value;
        } else if (arg == "--write-rtmp-config") rtmpConfigFolder = value;
        else if (arg == "--token-lifetime") {
            // No whole-number test here: a lifetime with a fraction of a second is kept, and 0 is
            // allowed.
            if (!readNumber(value, 0, 1e10, &number)) return bad();
            options.tokenLifetime = number;
        } else if (arg == "--feed-secret-file") {
            // The file is read at once, so an unreadable or unsuitable secret stops the program
            // even if the chosen command would not use it.
            const auto secret = readFeedSecret(value);
            if (!secret) {
                *error = "cannot read an archive feed secret from " + value;
                return std::nullopt;
            }
            options.archiveFeedSecret = *secret;
            // The path is kept beside the secret because the Prosody configuration is given the
            // file's path and not its content.
            feedSecretFile = value;
        } else if (arg == "--wechat-app-id") options.weChatAppId = value;
        else if (arg == "--wechat-secret-file") {
            // The WeChat secret goes through the same reader, so the same limits hold for it: 16
            // to 256 printable characters without spaces.
            const auto secret = readFeedSecret(value);
            if (!secret) {
                *error = "cannot read a WeChat app secret from " + value;
                return std::nullopt;
            }
            options.weChatAppSecret = *secret;
        } else if (arg == "--qq-app-id") options.qqAppId = value;
        else if (arg == "--sign-in-zone") {
            if (!platform::DateFormatter::isKnownTimeZone(value)) {
                *error = "--sign-in-zone: unknown time zone " + value;
                return std::nullopt;
            }
            options.signInTimeZone = value;
        }
        else if (arg == "--open-apps-file") {
            // readOpenApps has already put its message into *error, so it is passed on without a
            // text of its own. A second --open-apps-file replaces the first list.
            auto apps = readOpenApps(value, error);
            if (!apps) return std::nullopt;
            options.openApps = std::move(*apps);
        }
        else if (arg == "--prosody-modules") prosodyModules = value;
        else if (arg == "--prosody-certificates") prosodyCertificates = value;
        else if (arg == "--from" || arg == "--to") {
            // 9e15 lies below 2 to the power of 53, up to which a double holds each whole number
            // exactly, so an id does not change on its way through readNumber. The lower limit of
            // 1 leaves 0 free to mean "not given" in the checks below.
            if (!readNumber(value, 1, 9e15, &number) || number != static_cast<int64_t>(number)) return bad();
            (arg == "--from" ? samples.fromUserId : samples.toUserId) = static_cast<int64_t>(number);
        } else if (arg == "--xmpp-ca-file") samples.xmppCaFile = value;
        else if (arg == "--room") {
            // A room JID for send-samples (64 at most), any conference room for end-conference.
            if (value.empty() || value.size() > 256) return bad();
            // Also holds the live room's id for disable-live-room. The tighter limit for
            // send-samples has to wait until the command is known, since --room may come before
            // it.
            samples.roomJid = value;
        } else if (arg == "--room-commands") {
            // The last --room-commands wins: the list starts anew instead of growing. The order
            // typed is kept, and a name given twice stays in twice.
            samples.roomCommands.clear();
            // Splits at commas, with the end of the text closing the last name. For "mute,notice"
            // of 11 characters the first name ends at 4, the next starts at 5 and ends at 11, and
            // start becomes 12, which ends the loop. The "<=" lets a trailing comma yield an empty
            // name, which is refused as unknown.
            for (std::size_t start = 0; start <= value.size();) {
                const std::size_t end = std::min(value.find(',', start), value.size());
                const std::string name = value.substr(start, end - start);
                const auto& known = roomSampleCommandNames();
                if (std::find(known.begin(), known.end(), name) == known.end()) return bad();
                samples.roomCommands.push_back(name);
                start = end + 1;
            }
        }
        else if (arg == "--file") discoverFile = value;
        else if (arg == "--url") {
            if (value.empty() || value.size() > 4096) return bad();
            blockedUrl = value;
        } else if (arg == "--app") {
            if (value.empty() || value.size() > 128) return bad();
            orderApp = value;
        } else if (arg == "--desc") {
            // Unlike the app id, the description may be empty; an empty one still counts as given
            // and is passed on.
            if (value.size() > 128) return bad();
            orderDescription = value;
        }
        else if (arg == "--who") {
            if (value.empty() || value.size() > 64) return bad();
            moneyUser = value;
        } else if (arg == "--change") {
            // Signed and kept in fen: "+100.00" is 10000 and "-5" is -500. Without a sign the
            // amount counts as a credit.
            moneyChange = commandLineSignedFen(value);
            if (!moneyChange) return bad();
        } else if (arg == "--order") {
            if (value.empty() || value.size() > 64) return bad();
            coinOrder = value;
        } else if (arg == "--level" || arg == "--count") {
            // Both values remain text, because they are sent on as fields; the optionals record
            // which of the two was given.
            if (!smallWholeNumber(value)) return bad();
            (arg == "--level" ? levelValue : cardCount) = value;
        } else if (arg == "--coins") {
            // Up to twelve digits, so at most 999999999999, which fits an int64_t. A minus sign is
            // no digit, so a negative count stops here.
            if (value.empty() || value.size() > 12 ||
                !std::all_of(value.begin(), value.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
                return bad();
            coinCount = value;
        } else if (arg == "--pay-switches") {
            // Puts the switches back to their defaults and carries the three amounts over. Thus
            // --transfer-rate keeps its effect whether it comes before or after this option, and a
            // second --pay-switches replaces the first instead of adding to it.
            options.wallet = WalletSwitches{.transferRatePercent = options.wallet.transferRatePercent,
                                            .minWithdrawToAdmin = options.wallet.minWithdrawToAdmin,
                                            .maxSendRedPacketAmount = options.wallet.maxSendRedPacketAmount};
            // Pairs each name with a pointer to its member, so that one loop can set any switch. A
            // new switch needs an entry here and a word in the usage text.
            const std::pair<const char*, bool WalletSwitches::*> names[] = {
                {"ali-pay", &WalletSwitches::aliPay},           {"wechat-pay", &WalletSwitches::weChatPay},
                {"yun-pay", &WalletSwitches::yunPay},           {"hm-pay", &WalletSwitches::hmPay},
                {"hm-withdraw", &WalletSwitches::hmWithdraw},   {"ali-withdraw", &WalletSwitches::aliWithdraw},
                {"wechat-withdraw", &WalletSwitches::weChatWithdraw},
                {"withdraw-to-admin", &WalletSwitches::withdrawToAdmin}};
            // Splits like --room-commands, except that an empty value is allowed and turns no
            // switch on. In "ali-pay,yun-pay" the names end at 7 and 15. An empty name between or
            // after commas is refused as unknown.
            for (std::size_t start = 0; !value.empty() && start <= value.size();) {
                const std::size_t end = std::min(value.find(',', start), value.size());
                const std::string name = value.substr(start, end - start);
                const auto known = std::find_if(std::begin(names), std::end(names),
                                                [&](const auto& n) { return name == n.first; });
                if (known == std::end(names)) return bad();
                options.wallet.*(known->second) = true;
                start = end + 1;
            }
        } else if (arg == "--transfer-rate") {
            if (!readNumber(value, 0, 100, &number)) return bad();
            options.wallet.transferRatePercent = number;
        } else if (arg == "--min-withdraw" || arg == "--max-red-packet") {
            // Parsing to fen first limits the amount to two decimals; what is stored is the
            // ledger's shortest form, so "2.50" and "2.5" give the same setting.
            const auto fen = commandLineFen(value);
            if (!fen) return bad();
            (arg == "--min-withdraw" ? options.wallet.minWithdrawToAdmin : options.wallet.maxSendRedPacketAmount) =
                ledger::shortestYuan(*fen);
        }
        else if (arg == "--user") {
            // Same limits as --from: whole numbers up to 9e15, which a double holds exactly.
            if (!readNumber(value, 1, 9e15, &number) || number != static_cast<int64_t>(number)) return bad();
            balanceUser = static_cast<int64_t>(number);
        } else if (arg == "--yuan") {
            // 0 passes here because a balance may be set to nothing; make-order asks for more than
            // 0 in its own block.
            balanceCents = commandLineFen(value);
            if (!balanceCents) return bad();
        }
        else if (arg == "--friend-of") {
            // Handled apart from the text options below because it is a number, but it marks the
            // account options as used in the same way.
            if (!readNumber(value, 1, 9e15, &number) || number != static_cast<int64_t>(number)) return bad();
            userOptions = true;
            newUser.friendOf = static_cast<int64_t>(number);
        }
        else if (arg == "--phone" || arg == "--area-code" || arg == "--account" || arg == "--nickname" ||
                 arg == "--password-file") {
            // Set for --password-file too, which send-samples shares; that command clears the mark
            // once it has taken the file.
            userOptions = true;
            // Chooses the member by reference, so one assignment serves the five options. The last
            // case stands for --password-file, so a name added to the condition above needs its
            // own case before it.
            std::string& field = arg == "--phone"       ? newUser.phone
                                 : arg == "--area-code" ? newUser.areaCode
                                 : arg == "--account"   ? newUser.account
                                 : arg == "--nickname"  ? newUser.nickname
                                                        : newUser.passwordFile;
            field = value;
        } else if (arg == "--sms-codes" || arg == "--locating" || arg == "--questions-open" ||
                   arg == "--register-invite-code" || arg == "--regedit-phone-or-name") {
            // Two of these options have three choices, 0 to 2; the others are plain 0 or 1.
            const double max = arg == "--register-invite-code" || arg == "--regedit-phone-or-name" ? 2 : 1;
            if (!readNumber(value, 0, max, &number) || number != static_cast<int>(number)) return bad();
            const int choice = static_cast<int>(number);
            if (arg == "--sms-codes") options.signUp.smsCodes = choice == 1;
            else if (arg == "--locating") options.signUp.locating = choice == 1;
            else if (arg == "--questions-open") options.signUp.questionsOpen = choice;
            else if (arg == "--register-invite-code") options.signUp.registerInviteCode = choice;
            else options.signUp.regeditPhoneOrName = choice;
        } else if (arg == "--open-cluster") {
            if (!readNumber(value, 0, 1, &number) || number != static_cast<int>(number)) return bad();
            options.openCluster = number == 1;
        } else if (arg == "--object-storage" || arg == "--object-storage-fails") {
            if (!readNumber(value, 0, 1, &number) || number != static_cast<int>(number)) return bad();
            (arg == "--object-storage" ? options.objectStorage : options.objectStorageFails) = number == 1;
        } else if (arg == "--object-storage-kind") {
            if (!readNumber(value, 1, 2, &number) || number != static_cast<int>(number)) return bad();
            options.objectStorageKind = static_cast<int>(number);
        } else if (arg == "--invite-codes") {
            // The codes given replace the earlier list, so of two --invite-codes options the last
            // one counts.
            options.signUp.inviteCodes.clear();
            std::size_t start = 0;
            // The comma split of --room-commands again, but with a check of shape instead of a
            // list of known names: "a1,b2" gives two codes, while "a1," is refused for the empty
            // code after the comma.
            while (start <= value.size()) {
                const std::size_t end = std::min(value.find(',', start), value.size());
                const std::string code = value.substr(start, end - start);
                if (code.empty() || code.size() > 64) return bad();
                options.signUp.inviteCodes.push_back(code);
                start = end + 1;
            }
        } else if (arg == "--max-body") {
            // The lower limit of 1024 bytes keeps a tiny value from refusing ordinary requests. A
            // fraction is cut off by the cast.
            if (!readNumber(value, 1024, 1e10, &number)) return bad();
            options.maxBodyBytes = static_cast<std::size_t>(number);
        } else {
            *error = "unknown option " + std::string(arg);
            return std::nullopt;
        }
    }
    // Holds for the commands as well as for the server, including those that just ask a running
    // one.
    if (options.dataFolder.empty()) {
        *error = "--data DIR is required";
        return std::nullopt;
    }
    // Each stack command has a block of this kind: refuse foreign options, require the secret,
    // fill the fields. An option that a condition does not name is caught by the "belongs to"
    // branch of its own command further on, such as --file here.
    if (stackCommand.name == "post-samples") {
        if (sending || creating || endingConference || writeProsodyConfig || userOptions || samples.fromUserId == 0 ||
            samples.toUserId != 0 || !samples.roomCommands.empty() || !samples.xmppCaFile.empty() ||
            !rtmpConfigFolder.empty() || !samples.roomJid.empty() || balanceUser || balanceCents) {
            *error = "post-samples needs --from ID (and takes no other command's options)";
            return std::nullopt;
        }
        // The command is sent to the running server, which accepts it on the strength of this
        // secret; without it the request could not succeed, so it fails here with a clear message.
        if (options.archiveFeedSecret.empty()) {
            *error = "post-samples needs --feed-secret-file F (and the server's --host and --port)";
            return std::nullopt;
        }
        stackCommand.fields = {{"userId", std::to_string(samples.fromUserId)}};
        // The id now lives in the fields. Left in samples, it would trigger the later rule that
        // --from belongs to send-samples.
        samples.fromUserId = 0;
    }
    if (stackCommand.name == "block-url") {
        if (sending || creating || endingConference || writeProsodyConfig || userOptions || samples.fromUserId != 0 ||
            samples.toUserId != 0 || !samples.roomCommands.empty() || !samples.xmppCaFile.empty() ||
            !rtmpConfigFolder.empty() || !samples.roomJid.empty() || balanceUser || balanceCents || discoverFile ||
            orderApp || orderDescription || !blockedUrl) {
            *error = "block-url needs --url U (and takes no other command's options)";
            return std::nullopt;
        }
        if (options.archiveFeedSecret.empty()) {
            *error = "block-url needs --feed-secret-file F (and the server's --host and --port)";
            return std::nullopt;
        }
        // The optional holds a value here, since the condition above refuses the command without
        // --url.
        stackCommand.fields = {{"url", *blockedUrl}};
    } else if (blockedUrl) {
        *error = "--url belongs to block-url";
        return std::nullopt;
    }
    // Has no fields to fill, as the command takes no values. Stray --level and --count options are
    // not named in this condition but fail in the --who branch further on.
    if (stackCommand.name == "reports") {
        if (sending || creating || endingConference || writeProsodyConfig || userOptions || samples.fromUserId != 0 ||
            samples.toUserId != 0 || !samples.roomCommands.empty() || !samples.xmppCaFile.empty() ||
            !rtmpConfigFolder.empty() || !samples.roomJid.empty() || balanceUser || balanceCents || discoverFile ||
            orderApp || orderDescription || moneyUser || moneyChange || coinOrder || coinCount) {
            *error = "reports takes no other command's options";
            return std::nullopt;
        }
        if (options.archiveFeedSecret.empty()) {
            *error = "reports needs --feed-secret-file F (and the server's --host and --port)";
            return std::nullopt;
        }
    }
    // balanceCents is tested for presence before it is dereferenced, and the order of these terms
    // must stay so. "--yuan 0" is refused here, although the option itself accepts it.
    if (stackCommand.name == "make-order") {
        if (sending || creating || endingConference || writeProsodyConfig || userOptions || samples.fromUserId != 0 ||
            samples.toUserId != 0 || !samples.roomCommands.empty() || !samples.xmppCaFile.empty() ||
            !rtmpConfigFolder.empty() || !samples.roomJid.empty() || balanceUser || !balanceCents || !orderApp ||
            *balanceCents <= 0) {
            *error = "make-order needs --app APPID and --yuan N above 0 (and takes --desc, no other command's options)";
            return std::nullopt;
        }
        if (options.archiveFeedSecret.empty()) {
            *error = "make-order needs --feed-secret-file F (and the server's --host and --port)";
            return std::nullopt;
        }
        // Values travel as text: "--yuan 12.5" becomes "fen" = "1250". The description is added
        // only if it was given, so the receiver can tell a missing one from an empty one.
        stackCommand.fields = {{"appId", *orderApp}, {"fen", std::to_string(*balanceCents)}};
        if (orderDescription) stackCommand.fields.emplace_back("desc", *orderDescription);
        balanceCents.reset();
    } else if (orderApp || orderDescription) {
        *error = "--app and --desc belong to make-order";
        return std::nullopt;
    }
    if (stackCommand.name == "set-discover") {
        if (sending || creating || endingConference || writeProsodyConfig || userOptions || samples.fromUserId != 0 ||
            samples.toUserId != 0 || !samples.roomCommands.empty() || !samples.xmppCaFile.empty() ||
            !rtmpConfigFolder.empty() || !samples.roomJid.empty() || balanceUser || balanceCents || !discoverFile) {
            *error = "set-discover needs --file F (and takes no other command's options)";
            return std::nullopt;
        }
        if (options.archiveFeedSecret.empty()) {
            *error = "set-discover needs --feed-secret-file F (and the server's --host and --port)";
            return std::nullopt;
        }
        // The list is read and checked on this side, so a bad file is reported with its name
        // before the server is asked.
        const auto text = platform::FileSystem::readFile(*discoverFile);
        if (!text) {
            *error = "set-discover: cannot read " + *discoverFile;
            return std::nullopt;
        }
        std::string problem;
        // Used as a check only; the entries it returns are dropped and the file's own text is
        // sent.
        if (!discoverEntries(*text, &problem)) {
            *error = "set-discover: " + *discoverFile + " " + problem;
            return std::nullopt;
        }
        stackCommand.fields = {{"list", *text}};
    } else if (discoverFile) {
        *error = "--file belongs to set-discover";
        return std::nullopt;
    }
    // One block serves the --who commands; the flags pick the error text and say which extra
    // option goes with which command.
    if (commandLineTakesWho(stackCommand.name)) {
        const bool money = stackCommand.name == "money";
        const bool release = stackCommand.name == "release-coins";
        const bool setCoins = stackCommand.name == "set-coins";
        const bool setLevel = stackCommand.name == "set-level";
        const bool makeCards = stackCommand.name == "make-pass-cards";
        // The "!=" terms refuse two mistakes at once: set-coins without --coins, and --coins with
        // another command. "money --who 7 --coins 5" fails as setCoins is false while coinCount is
        // set. --change and --order are optional for their commands, so those terms look at misuse
        // only.
        if (sending || creating || endingConference || writeProsodyConfig || userOptions || samples.fromUserId != 0 ||
            samples.toUserId != 0 || !samples.roomCommands.empty() || !samples.xmppCaFile.empty() ||
            !rtmpConfigFolder.empty() || !samples.roomJid.empty() || balanceUser || balanceCents || !moneyUser ||
            (!money && moneyChange) || (!release && coinOrder) || setCoins != coinCount.has_value() ||
            setLevel != levelValue.has_value() || makeCards != cardCount.has_value()) {
            *error = money       ? "money needs --who USER (and takes --change, no other command's options)"
                     : release   ? "release-coins needs --who USER (and takes --order, no other command's options)"
                     : setCoins  ? "set-coins needs --who USER and --coins N (and takes no other command's options)"
                     : setLevel  ? "set-level needs --who USER and --level N (and takes no other command's options)"
                     : makeCards ? "make-pass-cards needs --who USER and --count N (and takes no other command's options)"
                                 : stackCommand.name + " needs --who USER (and takes no other command's options)";
            return std::nullopt;
        }
        if (options.archiveFeedSecret.empty()) {
            *error = stackCommand.name + " needs --feed-secret-file F (and the server's --host and --port)";
            return std::nullopt;
        }
        // After the check above, a value present here belongs to this command, so the fields can
        // be added without asking for its name again. "money --who 7 --change -0.5" gives "user" =
        // "7" and "fen" = "-50".
        stackCommand.fields = {{"user", *moneyUser}};
        if (moneyChange) stackCommand.fields.emplace_back("fen", std::to_string(*moneyChange));
        if (coinOrder) stackCommand.fields.emplace_back("ordernum", *coinOrder);
        if (coinCount) stackCommand.fields.emplace_back("coins", *coinCount);
        if (levelValue) stackCommand.fields.emplace_back("vip", *levelValue);
        if (cardCount) stackCommand.fields.emplace_back("count", *cardCount);
    } else if (moneyUser || moneyChange || coinOrder || coinCount || levelValue || cardCount) {
        *error = "--who belongs to money, confirm-bank-order, approve-withdrawal, refuse-withdrawal, release-coins, "
                 "set-coins, set-level and make-pass-cards, --change to money, --order to release-coins, --coins to "
                 "set-coins, --level to set-level, --count to make-pass-cards";
        return std::nullopt;
    }
    // What is left is set-balance and disable-live-room. A new stack command with a block of its
    // own has to be excluded in this condition, or it would be checked and packed as
    // disable-live-room.
    if (!stackCommand.name.empty() && stackCommand.name != "post-samples" && stackCommand.name != "set-discover" &&
        stackCommand.name != "block-url" && stackCommand.name != "make-order" && stackCommand.name != "reports" &&
        !commandLineTakesWho(stackCommand.name)) {
        const bool balance = stackCommand.name == "set-balance";
        // The two commands need opposite things: set-balance wants --user and --yuan and no
        // --room, disable-live-room wants --room and neither of the others.
        if (sending || creating || endingConference || writeProsodyConfig || userOptions ||
            samples.fromUserId != 0 || samples.toUserId != 0 || !samples.roomCommands.empty() ||
            !samples.xmppCaFile.empty() || !rtmpConfigFolder.empty() ||
            (balance ? (!balanceUser || !balanceCents || !samples.roomJid.empty())
                     : (samples.roomJid.empty() || balanceUser || balanceCents))) {
            *error = balance ? "set-balance needs --user ID and --yuan N (and takes no other command's options)"
                             : "disable-live-room needs --room ID (and takes no other command's options)";
            return std::nullopt;
        }
        if (options.archiveFeedSecret.empty()) {
            *error = stackCommand.name + " needs --feed-secret-file F (and the server's --host and --port)";
            return std::nullopt;
        }
        // The amount goes out in fen under the name "cents": "--user 7 --yuan 0.99" gives "userId"
        // = "7" and "cents" = "99". The room id is passed as typed, with no check that it is a
        // number.
        if (balance)
            stackCommand.fields = {{"userId", std::to_string(*balanceUser)}, {"cents", std::to_string(*balanceCents)}};
        else
            stackCommand.fields = {{"roomId", samples.roomJid}};
        // Clears what disable-live-room has used; otherwise the later rule that --room belongs to
        // send-samples would refuse the command.
        samples.roomJid.clear();
    } else if (stackCommand.name.empty() && (balanceUser || balanceCents)) {
        *error = "--user and --yuan belong to set-balance";
        return std::nullopt;
    }
    // Stack commands need no mention in this condition, because their own blocks have already
    // refused endingConference.
    if (endingConference) {
        if (sending || creating || writeProsodyConfig || userOptions || samples.roomJid.empty() ||
            samples.fromUserId != 0 || samples.toUserId != 0 || !samples.roomCommands.empty() ||
            !samples.xmppCaFile.empty()) {
            *error = "end-conference needs --room R (and takes no other command's options)";
            return std::nullopt;
        }
        // Of the conference service's address, the host has a default but the port has none, so
        // the port must be given along with the secret.
        if (!options.conferencePort || options.archiveFeedSecret.empty()) {
            *error = "end-conference needs --conference-port N and --feed-secret-file F";
            return std::nullopt;
        }
    } else if (sending) {
        // The default list is filled in before the checks below look at it. As it includes the
        // member commands, --room without --room-commands needs --to as well.
        if (samples.roomCommands.empty() && !samples.roomJid.empty()) samples.roomCommands = roomSampleCommandNames();
        const bool forMember = std::any_of(samples.roomCommands.begin(), samples.roomCommands.end(),
                                           roomSampleCommandNamesMember);
        if (!samples.roomCommands.empty() && samples.roomJid.empty()) {
            *error = "--room-commands goes with --room JID";
            return std::nullopt;
        }
        // A list such as "mute-all,notice" names no member and passes without --to.
        if (!samples.roomJid.empty() && forMember && samples.toUserId == 0) {
            *error = "the member commands (mute, admin, no-admin, unmute) need --to ID";
            return std::nullopt;
        }
        // The option was accepted with up to 256 characters for the sake of end-conference; now
        // that the command is known the tighter limit applies.
        if (samples.roomJid.size() > 64) {
            *error = "--room JID: a room JID has at most 64 characters";
            return std::nullopt;
        }
        // --password-file is left out of this condition on purpose of sharing: it is the one
        // account option send-samples takes. The dialling code has a default, so it is compared
        // with that of a fresh NewUser and not with empty text.
        if (creating || writeProsodyConfig || samples.fromUserId == 0 ||
            (samples.toUserId == 0 && samples.roomJid.empty()) ||
            !newUser.phone.empty() || !newUser.account.empty() ||
            !newUser.nickname.empty() || newUser.friendOf != 0 || newUser.areaCode != NewUser().areaCode) {
            *error = "send-samples needs --from ID and --to ID or --room JID (and takes --password-file, "
                     "--xmpp-ca-file)";
            return std::nullopt;
        }
        // The shared --password-file set this mark. It must be cleared before the check below,
        // which would otherwise demand create-user.
        userOptions = false;
        samples.passwordFile = newUser.passwordFile;
    } else if (samples.fromUserId != 0 || samples.toUserId != 0 || !samples.xmppCaFile.empty() ||
               !samples.roomJid.empty() || !samples.roomCommands.empty()) {
        *error = "--from, --to, --room, --room-commands and --xmpp-ca-file belong to send-samples";
        return std::nullopt;
    }
    if (userOptions && !creating) {
        *error = "--phone, --area-code, --account, --nickname, --password-file and --friend-of belong to create-user";
        return std::nullopt;
    }
    // The two sides are equal when both options are missing and when both are given, so exactly
    // one of --phone and --account passes.
    if (creating && newUser.phone.empty() == newUser.account.empty()) {
        *error = "create-user needs either --phone N or --account NAME";
        return std::nullopt;
    }
    if ((creating || sending) && !rtmpConfigFolder.empty()) {
        *error = "--write-rtmp-config goes with neither create-user nor send-samples";
        return std::nullopt;
    }
    // Applies to the running server as well as to --write-rtmp-config, and lets the next check
    // leave the secret out.
    if (!options.rtmpUrl.empty() && options.archiveFeedSecret.empty()) {
        *error = "--rtmp-url needs --feed-secret-file (the secret of its publish callback)";
        return std::nullopt;
    }
    // The configuration contains a callback address built from --port. With 0 the port is not
    // known until the server listens, so no usable address could be written.
    if (!rtmpConfigFolder.empty() && (options.rtmpUrl.empty() || options.port == 0)) {
        *error = "--write-rtmp-config needs --rtmp-url, --feed-secret-file and a --port other than 0";
        return std::nullopt;
    }
    if (creating && writeProsodyConfig) {
        *error = "create-user and --write-prosody-config do not go together";
        return std::nullopt;
    }
    // Checked in one direction only: a secret without an app id is accepted and leaves WeChat
    // login off.
    if (!options.weChatAppId.empty() && options.weChatAppSecret.empty()) {
        *error = "--wechat-app-id needs --wechat-secret-file";
        return std::nullopt;
    }
    // The settings file is read only when --api-key is absent, so with that option the file need
    // not exist. A key is required for the commands too, not just for the server.
    if (!apiKey) apiKey = readApiKeyFromSettings(settings);
    if (!apiKey) {
        *error = "no API key: " + settings + " has no \"apiKey\" (give --api-key or --settings)";
        return std::nullopt;
    }
    options.apiKey = *apiKey;
    // Built after the loop, when --xmpp-host has its final value, so the two options may come in
    // either order. Without the port the address keeps its default.
    if (xmppHttpPort > 0) options.roomMessagesUrl = roomMessagesUrl(options.xmppHost, xmppHttpPort);
    // The options fill the first member and the parts for commands start empty; those used are set
    // below, and the caller sees from them what to run.
    CommandLine commandLine{options, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    if (creating) commandLine.createUser = newUser;
    if (sending) commandLine.sendSamples = samples;
    if (!rtmpConfigFolder.empty()) {
        // Dereferenced below without a test: the checks above require --rtmp-url, and its value
        // passed this same function when it was read.
        const auto address = rtmpApplicationAddress(options.rtmpUrl);
        RtmpConfig& config = commandLine.rtmpConfig.emplace();
        config.writtenBy = "zpchat-devserver --write-rtmp-config for the local server stack";
        config.folder = rtmpConfigFolder;
        config.host = address->first;
        config.port = address->second;
        // The secret becomes part of this address, so the configuration made from it has to be
        // kept as private as the secret file.
        config.publishCheckUrl = rtmpPublishCheckUrl(options.host, options.port, options.archiveFeedSecret);
    }
    if (endingConference) commandLine.endConference = samples.roomJid;
    if (!stackCommand.name.empty()) commandLine.stackCommand = stackCommand;
    if (writeProsodyConfig) {
        // Tests feedSecretFile and not the secret itself, because the path is what goes into the
        // configuration.
        if (options.prosodyConfig.empty() || feedSecretFile.empty() || prosodyModules.empty() ||
            prosodyCertificates.empty()) {
            *error = "--write-prosody-config needs --prosody-config, --feed-secret-file, --prosody-modules and "
                     "--prosody-certificates";
            return std::nullopt;
        }
        ProsodyConfig& config = commandLine.prosodyConfig.emplace();
        config.writtenBy = "zpchat-devserver --write-prosody-config for the local server stack";
        // The folder is taken from the file's path, so the data lies beside it:
        // "stack/prosody.cfg.lua" gives "stack".
        config.folder = std::filesystem::path(options.prosodyConfig).parent_path().string();
        config.pluginPaths = {prosodyModules};
        config.domain = options.xmppDomain;
        config.host = options.xmppHost;
        config.port = options.xmppPort;
        config.certificateFolder = prosodyCertificates;
        // The two file names are fixed; --prosody-certificates names only their folder. Whether
        // the files exist is not checked here.
        config.serverKey = prosodyCertificates + "/server.key";
        config.serverCertificate = prosodyCertificates + "/server.pem";
        // The addresses point back to this server, so Prosody has to be configured with the --host
        // and --port the server is later started with. The last value is 0 when --xmpp-http-port
        // was not given.
        config.stack = ProsodyConfig::Stack{archiveFeedUrl(options.host, options.port), feedSecretFile,
                                            offlinePushUrl(options.host, options.port), xmppHttpPort};
        config.roomControl = true;
    }
    return commandLine;
}

} // namespace devserver
