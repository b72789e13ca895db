/*
 * Loads device rows of the friend table as ZPDevice objects and writes two of their columns. Reads
 * go through doFetch() and writes through updateDeviceColumn(), and both ask QV_ZPUserBaseObj for
 * the database on each call. The shared object sits in a slot guarded by a mutex.
 */
#include "ZPDevice.h"

#include "Database.h"
#include "QV_ZPUserBaseObj+Values.h"
#include "SharedSlot.h"

#include <mutex>

namespace {

std::mutex& deviceMutex() {
    // Allocated and not freed, so the mutex still works while static objects are destroyed at
    // exit.
    static auto* mutex = new std::mutex();
    return *mutex;
}

bool updateDeviceColumn(std::string_view column, const nlohmann::json& value, const std::string& userId) {
    auto db = QV_ZPUserBaseObj::friendTableDatabase();
    if (!db) return false;
    // The column is spliced in as text because it cannot be bound; pass only fixed names.
    return db->executeUpdate("UPDATE friend SET " + std::string(column) + "=? WHERE userId=?",
                             {ZPSqlValue(value), userId.empty() ? platform::SqlValue() : platform::SqlValue(userId)});
}

} // namespace

std::shared_ptr<ZPDevice> ZPDevice::sharedInstance() {
    std::lock_guard<std::mutex> lock(deviceMutex());
    auto& slot = platform::sharedSlot<ZPDevice>();
    if (!slot) slot = std::make_shared<ZPDevice>();
    return slot;
}

void ZPDevice::resetForTesting() {
    std::lock_guard<std::mutex> lock(deviceMutex());
    // Drops just the slot's reference; a caller still holding the old object keeps it alive.
    platform::sharedSlot<ZPDevice>().reset();
}

ZPDevice::DeviceList ZPDevice::doFetch(std::string_view sql, const std::vector<platform::SqlValue>& values) {
    std::vector<std::shared_ptr<ZPDevice>> devices;
    // Declared outside the callback so that all rows of one query share it.
    RowColumns columns;
    const auto read = [&devices, &columns](const platform::ResultSet& rs) {
        auto device = std::make_shared<ZPDevice>();
        userFromDataset(*device, rs, columns);
        devices.push_back(std::move(device));
    };
    forEachRow(QV_ZPUserBaseObj::friendTableDatabase(), sql, values, read);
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
