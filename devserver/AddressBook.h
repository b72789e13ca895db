#pragma once

namespace platform {
class Database;
}

namespace devserver {

// The table of uploaded phone-book numbers, made once. Throws
// std::runtime_error.
void openAddressBooks(platform::Database& db);

} // namespace devserver
