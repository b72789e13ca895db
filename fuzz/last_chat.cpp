// The last-chat list: the items of the server's list of last chats merged
// into the signed-in user's conversation rows (a friend's and a room's rows
// exist), and the opening lines the merge schedules.

#include "FuzzApp.h"

#include "QV_ZPUserObject.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::App app;
    const auto list = nlohmann::json::parse(fuzz::asText(data, size), nullptr, false);
    if (list.is_discarded()) return 0;
    app.addContacts();
    QV_ZPUserObject::sharedUserInstance()->QV_updateUserLastChatList(list);
    app.advance(3);
    return 0;
}
