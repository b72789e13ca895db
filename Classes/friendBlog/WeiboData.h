#pragma once

#include <string>
#include <vector>

// One stored favourite (or feed post) as the chat sends it: its kind, its
// text and its media lists, each entry with the stored file's address.
class WeiboData {
public:
    // The kinds of favourite.
    enum Type { kTypeText = 1, kTypeImages = 2, kTypeVoice = 3, kTypeVideo = 4, kTypeFile = 5 };

    // One media entry: its address, and for voice its length in seconds,
    // for a file its name.
    struct Media {
        std::string url;
        double timeLen = 0;
        std::string name;
    };

    int type = 0;
    std::string content;
    std::vector<Media> larges;
    std::vector<Media> audios;
    std::vector<Media> videos;
    std::vector<Media> files;

    // The first entry's address of the list the kind names (the first
    // image of an images favourite); empty when there is none.
    std::string firstMediaUrl() const;
};
