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

// A JPEG thumbnail of a picture that fits in `width` x `height` pixels
// (0: no bound that way) and in half the picture's longer side; nullopt for
// data that is no picture this server reads, or one too small to shrink.
std::optional<std::string> pictureThumbnail(const std::string& picture, int width = 200, int height = 200);

// The content type a stored file is served with, by its extension.
std::string contentTypeFor(std::string_view fileName);

// The 32-bit room hash the client places room avatars by.
int32_t roomHash(std::string_view jid);

} // namespace devserver
