#pragma once

#include "ApiCall.h"

namespace devserver {

// What the stack tells the app about releases and its launch advert:
// "newVersion" (the newest published version) and "basic/media/startup"
// (the launch advert pictures).
//
// Both read <dataFolder>/app-release.json on every request, so the file can
// be edited while the stack runs. Every key is optional:
//   "versionName"   dotted newest version; default: the app's own version,
//                   so an unedited stack offers no update
//   "versionNum"    the same as a whole number; default: the digits of
//                   "versionName" joined ("1.10.0" gives 1100)
//   "projectName", "updateContent", "downloadUrl", "thirdLoadURL": texts
//   "forceStatus"   1 for a forced update; default 0
//   "startupImages" paths of pictures under the upload folder ("files/...");
//                   default: one picture the stack draws itself
//                   (files/startup/advert.png, drawn when missing)
// A file that is no JSON object is ignored with a log line.
void addAppReleaseEndpoints(EndpointTable& table);

// The file name above, inside the data folder.
inline constexpr const char* kAppReleaseFile = "app-release.json";
// Where the drawn advert picture lives, as an address path.
inline constexpr const char* kDrawnAdvertPath = "files/startup/advert.png";

} // namespace devserver
