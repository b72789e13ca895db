#pragma once

#include <string>
#include <string_view>

// The one name a downloaded voice or video is kept under, shared by the API
// client's saving and every player that reads the file back.
namespace zpmediacache {

// "<md5 of the whole address>" plus the extension of the address's path
// (".amr", ".mp4"; none when the path has none or it is no plain word).
// Two addresses that end in the same file name get two names.
std::string cacheFileName(std::string_view address);

// The file's full path in the signed-in user's temporary media folder
// (FileInfo::temporaryMediaFolder); empty while nobody is signed in.
std::string cachedPathFor(std::string_view address);

} // namespace zpmediacache
