#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Content another app shares in through the app's share link
// "<scheme>://<sharer>/RVL/<JSON>": reading the link's dictionary, and the
// one check of what its "content" may name. The app shell builds the
// record to forward from it; the forward picker reads it again for a
// friend-circle post and the chat screen for the answer to the sharer.
namespace zpsharein {

// The marker before the shared data.
inline constexpr const char* kMarker = "RVL";
// Pasteboard types a partner app hands data over in: its icon for the
// consent screen, and a shared picture.
inline constexpr const char* kLoginImagePasteboardType = "RVLLogin";
inline constexpr const char* kImagePasteboardType = "RVLImage";

// The link's dictionary: the link's text with its escapes removed, then the
// text after "RVL/" unescaped once more and parsed as a JSON object.
// Nullopt without "RVL/", for a broken escape or for anything but an object.
std::optional<nlohmann::json> shareDictionary(const std::string& url);

// The "content" of a dictionary as text (a JSON value other than text as
// its JSON text); empty when there is none.
std::string contentText(const nlohmann::json& dict);

// Whether a path a partner app handed over names a file this app may read:
// an absolute path inside the app's own folders or the shared container
// (links and ".." resolved first).
bool sharedPathIsAllowed(const std::string& path);

// The content of a picture, sound, video or file as the app may take it: a
// web address (http, https) as it is, a file path or file URL as its path
// when sharedPathIsAllowed; nullopt (logged) for anything else.
std::optional<std::string> acceptedSharedLocation(const std::string& content);

} // namespace zpsharein
