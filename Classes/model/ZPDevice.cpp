#include "ZPDevice.h"

#include "Database.h"
#include "QV_ZPUserBaseObj+Values.h"

#include <mutex>

namespace {

std::mutex& sharedMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::shared_ptr<ZPDevice>& sharedSlot() {
    static auto* slot = new std::shared_ptr<ZPDevice>();
    return *slot;
}

std::shared_ptr<platform::Database> friendTableDatabase() {
    auto db = QV_ZPUserBaseObj::myDatabase();
    if (!db) return nullptr;
    QV_ZPUserBaseObj friendTable;
    return friendTable.checkTableCreatedInDb(db) ? db : nullptr;
}

bool updateDeviceColumn(std::string_view column, const nlohmann::json& value, const std::string& userId) {
    auto db = friendTableDatabase();
    if (!db) return false;
    return db->executeUpdate("UPDATE friend SET " + std::string(column) + "=? WHERE userId=?",
                             {ZPSqlValue(value), userId.empty() ? platform::SqlValue() : platform::SqlValue(userId)});
}

} // namespace

std::shared_ptr<ZPDevice> ZPDevice::sharedInstance() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<ZPDevice>();
    return slot;
}

void ZPDevice::resetForTesting() {
    std::lock_guard<std::mutex> lock(sharedMutex());
    sharedSlot().reset();
}

ZPDevice::DeviceList ZPDevice::doFetch(std::string_view sql, const std::vector<platform::SqlValue>& values) {
    std::vector<std::shared_ptr<ZPDevice>> devices;
    forEachRow(friendTableDatabase(), sql, values, [&devices](const platform::ResultSet& rs) {
        auto device = std::make_shared<ZPDevice>();
        userFromDataset(*device, rs);
        devices.push_back(std::move(device));
    });
    if (devices.empty()) return std::nullopt;
    return devices;
}

ZPDevice::DeviceList ZPDevice::fetchAllDeviceFromLocal() {
    return doFetch("SELECT * FROM friend WHERE isDevice=1 ORDER BY rowid");
}

bool ZPDevice::updateIsOnLineUserId(const nlohmann::json& value, const std::string& id) {
    return updateDeviceColumn("isOnLine", value, id);
}

bool ZPDevice::updateIsSendRecipt(const nlohmann::json& value, const std::string& id) {
    return updateDeviceColumn("isSendRecipt", value, id);
}
