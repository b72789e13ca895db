#pragma once

// What the sticker screens (the store, my packs and the collected-sticker
// manager) announce; the emoticon panel observes all three and rebuilds the
// part they name.

namespace zpstickers {

// A pack was added to the user's packs (the store, once the server
// confirmed). Object: none; user info: none.
inline constexpr const char* kUpdateMyDownloadEmjioAddNotification = "kUpdateMyDownloadEmjioAddNotification";
// A pack was removed from the user's packs (my packs, once the server
// confirmed); the store reloads on it too. Object: none; user info: none.
inline constexpr const char* kUpdateMyDownloadEmjioNotification = "kUpdateMyDownloadEmjioNotification";
// The collected stickers changed (the manager after a confirmed delete; the
// chat screen when it loads and after collecting one). Object: none; user
// info: none.
inline constexpr const char* kFavoritesRefresh_QVNotification = "kFavoritesRefresh_QVNotification";

} // namespace zpstickers
