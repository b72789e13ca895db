#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

// One file shared in a group, as the group file list gets it from
// "room/share/find" and "room/add/share", or as the chat fills it by hand
// from a file message (then only fileName, url and size are set). Never
// stored. An empty text stands for a field not given.
class QV_ZPShareFileObject {
public:
    std::string createUserName; // "nickname": the uploader's
    std::string roomId;         // "roomId"
    std::string shareId;        // "shareId": the file's id in the room
    std::string size;           // "size": bytes as decimal text
    std::optional<double> time; // "time": seconds since 1970
    std::optional<int64_t> type; // "type": the file kind the list gave it
    std::string url;            // "url": where it is downloaded from
    std::string userId;         // "userId": the uploader's, as text
    std::string fileName;       // "name"

    static std::shared_ptr<QV_ZPShareFileObject> shareFileWithDict(const nlohmann::json& dict);
    // Sets each field whose key the item has; the others stay as they are.
    // "userId" and "size" become decimal text, "time" and "type" numbers
    // (a value of the wrong kind is dropped with a log line); anything but
    // an object changes nothing.
    void QV_getDataFromDict(const nlohmann::json& dict);

    // The address the file is fetched from: `url`, percent-encoded with the
    // URL-query characters when it holds Chinese, otherwise as it stands.
    std::string downloadAddress() const;
    // Whether the file may be previewed and downloaded: its download
    // address is an http or https address, never a local file or another
    // scheme.
    bool hasWebAddress() const;
};
