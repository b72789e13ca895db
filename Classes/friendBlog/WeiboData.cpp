#include "WeiboData.h"

std::string WeiboData::firstMediaUrl() const {
    const std::vector<Media>* list = nullptr;
    switch (type) {
    case kTypeImages: list = &larges; break;
    case kTypeVoice: list = &audios; break;
    case kTypeVideo: list = &videos; break;
    case kTypeFile: list = &files; break;
    default: return {};
    }
    return list->empty() ? std::string() : list->front().url;
}
