/*
 * Reads a member record from JSON key by key, logging values of the wrong kind instead of failing.
 * Absent keys leave their fields alone, so a second initWith merges into the record rather than
 * resetting it.
 */
#include "QV_ZPLiveMem_QVObject.h"

#include "Log.h"
#include "ZPJsonRead.h"

namespace {

// A present entry that is no scalar is logged and read as none.
const nlohmann::json* scalarEntry(const nlohmann::json& dict, const char* key) {
    const nlohmann::json* value = ZPEntry(dict, key);
    if (value && !value->is_primitive()) {
        ZPLOG_WARN("live member: \"{}\" is no text or number, left empty", key);
        return nullptr;
    }
    return value;
}

// Both a non-scalar and a scalar that is no whole number give an empty result, each with its own
// warning.
std::optional<std::int64_t> roleNumber(const nlohmann::json& dict, const char* key) {
    const nlohmann::json* value = scalarEntry(dict, key);
    if (!value) return std::nullopt;
    auto whole = ZPWholeNumber(*value);
    if (!whole) ZPLOG_WARN("live member: \"{}\" is no whole number, left empty", key);
    return whole;
}

} // namespace

// Returns a record even when the input is no dictionary; its fields then keep their defaults.
std::shared_ptr<QV_ZPLiveMem_QVObject> QV_ZPLiveMem_QVObject::liveMemObjectWith(const nlohmann::json& dict) {
    auto record = std::make_shared<QV_ZPLiveMem_QVObject>();
    record->initWith(dict);
    return record;
}

void QV_ZPLiveMem_QVObject::initWith(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("live member: the record is no dictionary, nothing read");
        return;
    }
    if (auto v = scalarEntry(dict, "createTime")) createTime = ZPScalar(v);
    if (auto v = scalarEntry(dict, "id")) memId = ZPScalar(v);
    if (auto v = scalarEntry(dict, "number")) number = ZPScalar(v);
    if (auto v = scalarEntry(dict, "online")) online = ZPScalar(v);
    if (auto v = scalarEntry(dict, "nickName")) nickName = ZPTextOrEmpty(v);
    if (auto v = scalarEntry(dict, "roomId")) roomId = ZPTextOrEmpty(v);
    if (auto v = scalarEntry(dict, "userId")) userId = ZPTextOrEmpty(v);
    // A present key without a usable number clears the field, whereas the entries above keep their
    // old value when theirs is an array or object.
    if (dict.contains("state")) state = roleNumber(dict, "state");
    if (dict.contains("type")) type = roleNumber(dict, "type");
}
