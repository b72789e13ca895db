#pragma once

#include "DevServer.h"

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace platform {
class Database;
}

namespace devserver {

class LiveStreams;

// The tables of the live rooms ("liveRoom/..."), their members, the gift
// catalogue and the users' balances, made once; the catalogue's rows are
// added once and its pictures drawn into <uploadFolder>/files/gifts/ when
// they are missing (served there like uploads). Throws std::runtime_error.
void openLiveRooms(platform::Database& db, const std::string& uploadFolder);

// Makes the stream of every live room known to the RTMP server's publish
// check again (after a restart of the server).
void restoreLiveStreams(platform::Database& db, LiveStreams& streams);

// Posts one stack command (Service::runStackCommand: {"command", fields})
// to the running server of `options` (its --host and --port) with the
// stack's secret, and waits for its reply. True when it succeeded, with
// its "data" in *data; false with the reason in *error.
bool sendStackCommand(const Options& options, const StackCommand& command, nlohmann::json* data,
                      std::string* error);

} // namespace devserver
