/*
 * Converts a label's member list between comma-joined text and separate ids, and builds the row
 * texts from it. The name, title and pruning functions all read the list through split(), so they
 * agree on what counts as an entry.
 */
#include "ZPLabelMembers.h"

#include "QV_ZPLabelObject.h"
#include "QV_ZPUserObject.h"

#include <algorithm>

namespace ZPLabelMembers {

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> ids;
    std::size_t start = 0;
    // For "a,,b" `start` goes 0, 2, 3, 5: "a" is taken, the empty entry skipped, "b" taken, and 5
    // is past the size of 4. An empty list makes one pass and yields nothing.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) ids.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return ids;
}

std::string join(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty()) text += ",";
        text += id;
    }
    return text;
}

std::string memberName(const std::string& id) {
    const auto name = QV_ZPUserObject::QV_getUserNameWithUserId(id);
    return name && !name->empty() ? *name : id;
}

std::string memberNames(const QV_ZPLabelObject& label) {
    std::string text;
    for (const auto& id : split(label.userIdList)) {
        if (!text.empty()) text += ", ";
        text += memberName(id);
    }
    return text;
}

std::string rowTitle(const QV_ZPLabelObject& label) {
    return label.groupName + " (" + std::to_string(split(label.userIdList).size()) + ")";
}

void prune(QV_ZPLabelObject& label) {
    std::vector<std::string> kept;
    for (auto& id : split(label.userIdList))
        if (std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(std::move(id));
    const std::string tidy = join(kept);
    // "7,,8,7" becomes "7,8" and is stored; "7,8" comes out unchanged and costs no write.
    if (tidy == label.userIdList) return;
    label.userIdList = tidy;
    label.update();
}

} // namespace ZPLabelMembers
