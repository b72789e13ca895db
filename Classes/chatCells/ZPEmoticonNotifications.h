#pragma once

#include "TypedNotification.h"

// The names of the emoticon panel: the one it posts (its send key) and
// those it observes, which the chat screen, the sticker store and the
// collected-sticker manager post when the user's stickers change.
namespace zpemoticon {

// The panel's send key was tapped: the chat screen sends the typed text.
// Object: none. User info: none.
inline constexpr platform::Name<> kSendInputNotification{"kSendInput_QVNotifaction"};
// The user's collected stickers changed (a chat screen loaded, a sticker
// was collected or deleted): the panel lists them again. Object: none.
// User info: none.
inline constexpr platform::Name<> kFavoritesRefreshNotification{"kFavoritesRefresh_QVNotification"};
// A sticker pack was removed from the user's packs. Object: none. User
// info: none.
inline constexpr platform::Name<> kUpdateMyDownloadEmjioNotification{"kUpdateMyDownloadEmjioNotification"};
// A sticker pack was added to the user's packs. Object: none. User info:
// none.
inline constexpr platform::Name<> kUpdateMyDownloadEmjioAddNotification{"kUpdateMyDownloadEmjioAddNotification"};

} // namespace zpemoticon
