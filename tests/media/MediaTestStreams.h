#pragma once

// A media file's streams as the ffmpeg libraries read them back: each
// stream's codec and its packets' bytes, in file order.

#include <string>
#include <vector>

namespace mediateststreams {

struct Stream {
    std::string codec;
    std::vector<std::string> packets;
    bool operator==(const Stream&) const = default;
};

// Empty when the file cannot be read.
std::vector<Stream> streamsOf(const std::string& path);
// The packets of the first picture stream.
std::vector<std::string> videoPacketsOf(const std::string& path);

} // namespace mediateststreams
