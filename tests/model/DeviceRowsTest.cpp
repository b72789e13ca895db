// My other devices: the rows the fixed-row step makes, their list and the
// two per-device writes.

#include "FriendTestSupport.h"

using platform::SqlValue;

class DeviceRowsTest : public FriendStoreTest {};

TEST_F(DeviceRowsTest, AfterSignInThereAreFourOfflineDevices) {
    auto& devices = *ZPDevice::sharedInstance();
    EXPECT_EQ(devices.fetchAllDeviceFromLocal(), std::nullopt);
    me()->QV_createSystemFriend();

    auto list = devices.fetchAllDeviceFromLocal();
    ASSERT_TRUE(list);
    std::vector<std::string> ids;
    for (const auto& d : *list) {
        ids.push_back(d->userId);
        EXPECT_EQ(d->isOnLine, 0) << d->userId;
        EXPECT_EQ(d->isDevice, 1) << d->userId;
        EXPECT_EQ(d->status, 10) << d->userId;
        EXPECT_EQ(d->timer, nullptr);
        EXPECT_EQ(d->timerNum, 0);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"10050_android", "10050_pc", "10050_mac", "10050_web"}));
    // Devices are conversation partners, never friends.
    EXPECT_EQ(idsOf(me()->QV_fetchAllFriendsFromLocal()), std::vector<std::string>{});
}

TEST_F(DeviceRowsTest, OnlineAndLivenessWrites) {
    me()->QV_createSystemFriend();
    auto& devices = *ZPDevice::sharedInstance();
    EXPECT_TRUE(devices.updateIsOnLineUserId(1, "10050_pc"));
    EXPECT_TRUE(devices.updateIsSendRecipt(1, "10050_pc"));
    EXPECT_EQ(column("10050_pc", "isOnLine"), SqlValue(1));
    EXPECT_EQ(column("10050_pc", "isSendRecipt"), SqlValue(1));
    EXPECT_EQ(column("10050_mac", "isOnLine"), SqlValue(0));

    // An id without a row: nothing changes, still a success.
    EXPECT_TRUE(devices.updateIsOnLineUserId(1, "10050_tv'"));
    EXPECT_EQ(rowCount(), 8);

    // The next sign-in starts every device offline again.
    me()->QV_createSystemFriend();
    EXPECT_EQ(column("10050_pc", "isOnLine"), SqlValue(0));

    // Without a signed-in user nothing is written.
    me()->userId = "";
    EXPECT_FALSE(devices.updateIsOnLineUserId(1, "10050_pc"));
    EXPECT_EQ(devices.fetchAllDeviceFromLocal(), std::nullopt);
}

TEST_F(DeviceRowsTest, TheTimerIsHeldByTheRecord) {
    auto device = std::make_shared<ZPDevice>();
    int ticks = 0;
    device->setTimer(platform::RunLoop::main().scheduleTimer(1.0, true, [&] { ++ticks; }));
    device->setTimerNum(3);
    clock->advance(2.5);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(device->timerNum, 3);
    device->timer->invalidate();
    device->setTimer(nullptr);
    clock->advance(2);
    EXPECT_EQ(ticks, 2);
}
