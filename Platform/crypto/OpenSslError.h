#pragma once

#include <string>
#include <string_view>

namespace platform {

// Empties this thread's OpenSSL error queue and returns its entries joined
// with "; " (or `fallback` when the queue was empty). Every failed OpenSSL
// call in this layer goes through here, so no stale error is left behind for
// unrelated code on the same thread (TLS reads look at that queue).
std::string takeOpenSslError(std::string_view fallback = "unknown OpenSSL error");

} // namespace platform
