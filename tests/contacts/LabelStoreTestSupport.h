#pragma once

// Label rows of the signed-in user's "label" table, stored and read back
// directly: what the label screens' tests and the friend circle's
// who-can-see tests set up and measure.

#include "QV_ZPLabelObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace labeltest {

// A label row owned by `owner`, stored (the test fails when it is not).
inline std::shared_ptr<QV_ZPLabelObject> storeLabel(const std::string& owner, const std::string& id,
                                                    const std::string& name, const std::string& members) {
    auto label = std::make_shared<QV_ZPLabelObject>();
    label->groupId = id;
    label->userId = owner;
    label->groupName = name;
    label->userIdList = members;
    EXPECT_TRUE(label->insert()) << id;
    return label;
}

// The stored member lists by groupId.
inline std::map<std::string, std::string> storedMembers() {
    std::map<std::string, std::string> members;
    for (const auto& label : QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal())
        members[label->groupId] = label->userIdList;
    return members;
}

} // namespace labeltest
