#pragma once

#include <memory>
#include <string>

// A user as the app knows it; one shared instance is the signed-in user.
class QV_ZPUserObject {
public:
    // The signed-in user's record, made on first use.
    static std::shared_ptr<QV_ZPUserObject> sharedUserInstance();
    static void resetForTesting();

    std::string userId;
    std::string userNickname;
    // The MD5 hex digest of the password the user typed.
    std::string password;
    std::string telephone;
    std::string myInviteCode;
};
