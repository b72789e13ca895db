#pragma once

#include "TypedNotification.h"

#include <string>

// The notifications the shared widgets post. Each comment names the object
// the notification carries and its user-info keys; observers match the texts
// exactly, spelling included.
namespace zpwidgets {

// A download of the small image loader (ZIDadaImageDownloaderOperation) has
// started, once per attempt. object: std::string (the image's URL); user
// info: none.
inline constexpr platform::Name<std::string> kImageDownloadStartNotification{"ZIDadaImageDownloadStartNotification"};
// That attempt has ended: finished, failed, refused or cancelled. object:
// std::string (the image's URL); user info: none.
inline constexpr platform::Name<std::string> kImageDownloadStopNotification{"ZIDadaImageDownloadStopNotification"};

} // namespace zpwidgets
