#pragma once

// Base fixture of the local store's tests: a temporary app home, the manual
// clock, the interface texts in English, a signed-in user and fresh shared
// objects of the store, the session, the API client and the app shell.

#include "AppDelegateHooks.h"
#include "AppHome.h"
#include "BuildSettings.h"
#include "Database.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFriendObject.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "UserDefaults.h"
#include "ZPDevice.h"
#include "ZPServer.h"
#include "ZPSharedDatabaseCopy.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// The signed-in user of most store tests, and another user.
inline constexpr const char* kMe = "10050";
inline constexpr const char* kAnn = "20001";

inline void resetStoreObjects() {
    ZPServer::resetForTesting();
    ZPXMPP::resetForTesting();
    QV_ZPUserObject::resetForTesting();
    ZPDevice::resetForTesting();
    ZPSharedDatabaseCopy::resetForTesting();
    QV_ZPLabelObject::resetForTesting();
    QV_ZPFriendObject::resetForTesting();
    QV_ZPMediaObject::resetForTesting();
    QV_ZPMessageObject::resetForTesting();
    QV_ZPLiveJid_QVManager::resetForTesting();
    AppDelegateHooks::resetForTesting();
    BuildSettings::resetForTesting();
    QV_ZPConstant::resetForTesting();
}

class StoreTest : public AppHomeTest {
protected:
    // The signed-in user of the test; none for an empty id.
    explicit StoreTest(std::string myId = kMe) : myId_(std::move(myId)) {}

    void SetUp() override {
        AppHomeTest::SetUp();
        resetStoreObjects();
        clock = platform::RunLoop::main().useManualClock();
        setLanguage("en");
        if (!myId_.empty()) {
            // Stored as a signed-in app has it: the API client reads the
            // stored id when it is first used.
            platform::UserDefaults::standard().set("myUserId", myId_);
            me()->userId = myId_;
        }
    }
    void TearDown() override {
        resetStoreObjects();
        platform::RunLoop::main().resetForTesting();
        AppHomeTest::TearDown();
    }

    static std::shared_ptr<QV_ZPUserObject> me() { return QV_ZPUserObject::sharedUserInstance(); }
    static std::shared_ptr<platform::Database> db() {
        return ZPXMPP::sharedInstance().openUserDb(me()->userId);
    }
    static void setLanguage(const std::string& code) {
        platform::UserDefaults::standard().set("kLocalLanguage", code);
        QV_ZPConstant::sharedConstant().resetlocalized();
    }
    static std::string text(const std::string& key) {
        return QV_ZPConstant::sharedConstant().LocalizedWithStr(key);
    }
    // A stored room (its row, under its JID and server id) with one member
    // of that role (1 owner, 2 administrator, 3 member), as the room sync
    // leaves them.
    static void storeRoomWithMember(const std::string& roomJid, const std::string& roomId, std::int64_t userId,
                                    int role) {
        auto room = std::make_shared<QV_ZPUserObject>();
        room->userId = roomJid;
        room->roomId = roomId;
        ASSERT_TRUE(room->insertRoom());
        auto member = std::make_shared<memberData>();
        member->roomId = roomId;
        member->userId = userId;
        member->role = role;
        ASSERT_TRUE(memberData::storeRoomMembers(roomId, {member}));
    }

    std::shared_ptr<platform::ManualClock> clock;

private:
    std::string myId_;
};
