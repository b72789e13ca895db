#pragma once

#include "Utf16.h"

#include <string_view>
#include <vector>

// Finds the web addresses in a message text: an address with a scheme
// ("http://", "https://", "ftp://", any case) and a host of two or more
// labels, or a bare host whose last label is a known top-level name
// ("example.com", "shop.community", "例子.中国"); each with an optional port
// and path. A host is always taken whole (every label up to the first
// character that cannot be in a host), so the address found is the one the
// text shows: "h.community" is never cut to "h.com", and a bare host whose
// last label is no known top-level name is no address at all. Dots, dashes
// and ".!?:" at the end of an address are the sentence's, not the address's.
//
// Ranges are in UTF-16 units of `text`, in text order. Hosts may hold
// letters of any script.
std::vector<platform::TextRange> zpFindWebLinks(std::string_view text);

// Whether `label` (UTF-8) is a top-level name a bare host may end in.
bool zpIsKnownTopLevelName(std::string_view label);
