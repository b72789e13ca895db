#pragma once

#include <string>

namespace devserver {

// Registers (or re-registers) an XMPP account with
// `prosodyctl --config <config> register <user> <domain>`, the password
// given on the tool's standard input (it is on no command line). The
// tool's output is appended to `logFile` (it never prints the password).
// A password with a line break is refused. False, with the reason in *error, when it cannot be run, fails
// or takes longer than 30 seconds.
bool registerXmppAccount(const std::string& prosodyctl, const std::string& config,
                         const std::string& user, const std::string& domain,
                         const std::string& password, const std::string& logFile,
                         std::string* error);

// Changes the password of an existing XMPP account with
// `prosodyctl --config <config> passwd <user>@<domain>`, the password
// given on the tool's standard input as above. Fails (false, the reason in
// *error) for an account Prosody does not have.
bool changeXmppPassword(const std::string& prosodyctl, const std::string& config, const std::string& user,
                        const std::string& domain, const std::string& password, const std::string& logFile,
                        std::string* error);

} // namespace devserver
