#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// The file an address path names under the upload folder ("files/..." and
// "avatar/..."), or nullopt when the path names nothing there (also for
// "..", absolute names and links leading out of the folder).
std::optional<std::string> storedFileFor(const std::string& uploadFolder, std::string_view path);

// The content type a stored file is served with, by its extension.
std::string contentTypeFor(std::string_view fileName);

// The 32-bit room hash the client places room avatars by.
int32_t roomHash(std::string_view jid);

} // namespace devserver
