#pragma once

#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

#include <string>

// One friend as the friend-circle feed's publisher search lists it: the
// remark, the nickname, the user id, and the name it shows (the remark when
// there is one, else the nickname).
struct AddressBookFriendModel {
    std::string remarkName;
    std::string toNickname;
    std::string toUserId;
    std::string userNickname;

    // From one item of the friend list reply ("remarkName", "toUserId",
    // "toNickname").
    static AddressBookFriendModel fromFriendListItem(const nlohmann::json& item) {
        AddressBookFriendModel model;
        model.remarkName = ZPTextOrEmpty(ZPEntry(item, "remarkName"));
        model.toNickname = ZPTextOrEmpty(ZPEntry(item, "toNickname"));
        model.toUserId = ZPIdText(ZPEntry(item, "toUserId")).value_or(std::string());
        model.userNickname = model.remarkName.empty() ? model.toNickname : model.remarkName;
        return model;
    }
};
