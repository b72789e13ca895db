#pragma once

#include "LocationService.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Handing a place over to a navigation app: the desktop's maps (a "geo:"
// address, always offered) and the three route apps whose schemes are
// installed. Every value put into a URL is percent-encoded as a component,
// so a place's title never adds parameters of its own; the route starts at
// the user's position when it is known, else the app starts it there
// itself. Main thread only.

// One entry of the navigation sheet: its text's key, the URL it opens, and
// the URL whose openability decides whether the app is there.
struct ZPMapHandOffEntry {
    std::string titleKey;
    std::string url;
    std::string probeUrl;
};

// `text` with everything but letters, digits and "-._~" escaped as UTF-8
// bytes (%XX).
std::string ZPMapHandOffEncodeComponent(std::string_view text);

// The entries in the sheet's order: "ZP_MapApple" always, then
// "ZP_MapGaode", "ZP_MapBaidu" and "ZP_MapGoogle" when their schemes can be
// opened. `origin`: the user's position, when known.
std::vector<ZPMapHandOffEntry> ZPMapHandOffEntries(platform::LocationCoordinate destination, const std::string& title,
                                                   std::optional<platform::LocationCoordinate> origin);

// The user's position as the API client holds it; none while it is 0, 0.
std::optional<platform::LocationCoordinate> ZPMapHandOffUserPosition();

// The action sheet of the entries and "ZP_Cencal"; an entry opens its URL
// when that can be opened, else toasts "ZP_MapSelNotInstall"; a URL that
// no app took after all toasts "ZP_MapOpenFailed".
void ZPMapHandOffShowSheet(platform::LocationCoordinate destination, const std::string& title,
                           std::optional<platform::LocationCoordinate> origin);
