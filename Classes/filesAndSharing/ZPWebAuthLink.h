#pragma once

#include <string>

// Whether `link` is a web page's login request: an address whose host is
// the setting "webAuthLinkHost" (not set: nothing is). The host must be the
// address's own; the name elsewhere in the text (a query, a path) does not
// count. The web page and the link router ask the same question.
bool ZPIsWebAuthLink(const std::string& link);
