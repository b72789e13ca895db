#pragma once

// Helpers of the group tests.

#include "QV_ZPUserObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A friend row of mine (status 2) in the signed-in user's store.
inline void storeGroupFriend(const std::string& id, const std::string& name) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = id;
    row->userNickname = name;
    row->status = 2;
    ASSERT_TRUE(row->insert()) << id;
}
