#pragma once

#include <string>

// Whether the logged-in user's telephone is the special account's number:
// the setting "specialAccountPhone" (empty by default, so nobody is). The
// nearby screen and its maps then show their extra lines.
bool QV_ZPNearIsSpecialAccount(const std::string& telephone);
