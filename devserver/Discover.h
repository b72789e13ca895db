#pragma once

#include "ApiCall.h"

#include <optional>
#include <string>

namespace platform {
class Database;
}

namespace devserver {

// Creates the table of the discover list (Discover.cpp).
void openDiscover(platform::Database& db);
// "console/appDiscoverList": the discover tab's entries the stack was given,
// in order; an empty list until then.
void addDiscoverEndpoints(EndpointTable& table);
// The stack's own command "set-discover" ("list": the JSON text of the
// entries): replaces the discover list.
void addDiscoverCommands(EndpointTable& table);

// The entries of a discover list as the command takes them: a JSON array of
// objects with "discoverNum" (a whole number, or its text), "discoverImg",
// "discoverName" and "discoverLinkURL" (texts, each optional); only those
// keys are kept, the number as a number. Nullopt, with the reason in
// *error, for anything else.
std::optional<nlohmann::json> discoverEntries(const std::string& text, std::string* error);

} // namespace devserver
