#pragma once

// Readers shared by the password tests that watch my other clients and the
// device: the message record in a stanza a raw client received, where in
// its messages the first of a type stands, whether the session takes one
// of my devices as online, and whether every credential of a login is gone
// from the secure stores.

#include "QV_ZPMessageObject.h"
#include "SecureStore.h"
#include "XmlElement.h"
#include "ZPDevice.h"
#include "ZPJsonRead.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The record in a stanza's body, when it is one.
inline std::optional<QV_ZPMessageObject> noticeBodyOf(const platform::XmlElement& stanza) {
    QV_ZPMessageObject m;
    if (stanza.body().empty() || !m.fromBodyText(stanza.body())) return std::nullopt;
    return m;
}

// The place of the first message of that type (and content, when given)
// among `messages`; -1 when there is none.
inline long noticeIndexOf(const std::vector<platform::XmlElement>& messages, int type, const char* content = nullptr) {
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto m = noticeBodyOf(messages[i]);
        if (m && m->typeValue() == type && (!content || m->content == content)) return static_cast<long>(i);
    }
    return -1;
}

// The stored online state of my device "<userId>_<kind>"; -1 without a row.
inline int64_t noticeDeviceOnline(const std::string& userId, const std::string& kind) {
    auto rows = ZPDevice::sharedInstance()->fetchAllDeviceFromLocal();
    if (!rows) return -1;
    for (const auto& d : *rows)
        if (d->userId == userId + "_" + kind) return ZPInteger(d->isOnLine);
    return -1;
}

// None of the four secure-store entries a login keeps is there.
inline bool loginCredentialsGone() {
    return !platform::SecureStore::app().get("myToken") && !platform::SecureStore::app().get("myUserPassword") &&
           !platform::SecureStore::shared().get("myShareExtensionToken") &&
           !platform::SecureStore::shared().get("myShareExtensionPassword");
}
