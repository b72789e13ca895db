#pragma once

#include "ApiCall.h"

#include <string>

namespace devserver {

// The stack's background music ("music/list"): the tracks made at build
// time (MusicTracksGenerator.cpp) are put under <uploadFolder>/files/music/
// when the server opens, served there like uploads; the list pages them,
// optionally keeping those whose name or nikeName holds "keyword" (letters
// matched without regard to case). Without the generated tracks the list is
// empty (logged once).
void openMusic(const std::string& uploadFolder);
void addMusicEndpoints(EndpointTable& table);

} // namespace devserver
