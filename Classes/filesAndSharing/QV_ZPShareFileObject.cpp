/*
 * Turns one JSON item of a shared file into a record and works out the address it is fetched from.
 * shareFileWithDict() makes an empty record and lets QV_getDataFromDict() fill it.
 * downloadAddress() derives the address from `url` on each call, and hasWebAddress() judges that
 * derived form, not the raw text.
 */
#include "QV_ZPShareFileObject.h"

#include "FileInfo.h"
#include "Log.h"
#include "NSString+QV_ContainStr.h"
#include "PercentEncoding.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

std::shared_ptr<QV_ZPShareFileObject> QV_ZPShareFileObject::shareFileWithDict(const nlohmann::json& dict) {
    auto file = std::make_shared<QV_ZPShareFileObject>();
    file->QV_getDataFromDict(dict);
    return file;
}

void QV_ZPShareFileObject::QV_getDataFromDict(const nlohmann::json& dict) {
    if (!dict.is_object()) return;
    // A key that is absent or null leaves its field alone, so filling one record twice merges the
    // items: a second item with only "name" keeps the first one's url.
    auto text = [&dict](const char* key, std::string& field) {
        if (const auto* value = ZPEntry(dict, key); value && !value->is_null()) field = ZPTextOrEmpty(value);
    };
    text("nickname", createUserName);
    text("roomId", roomId);
    text("shareId", shareId);
    text("size", size);
    text("url", url);
    text("userId", userId);
    text("name", fileName);
    if (const auto* value = ZPEntry(dict, "time"); value && !value->is_null()) {
        if (value->is_number() || value->is_string())
            time = ZPReal(value);
        else
            ZPLOG_WARN("shared file: a \"time\" that is no number is dropped");
    }
    if (const auto* value = ZPEntry(dict, "type"); value && !value->is_null()) {
        if (value->is_number() || value->is_string())
            type = ZPInteger(*value);
        else
            ZPLOG_WARN("shared file: a \"type\" that is no number is dropped");
    }
}

std::string QV_ZPShareFileObject::downloadAddress() const {
    return NSString_QV_ContainStr::isHasChineseWithStr(url) ? platform::PercentEncoding::encodeQueryAllowed(url) : url;
}

bool QV_ZPShareFileObject::hasWebAddress() const { return FileInfo::isWebAddress(downloadAddress()); }
