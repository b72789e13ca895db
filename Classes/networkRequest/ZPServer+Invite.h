#pragma once

// Invitations: my invitation code, my pass cards and the users who joined
// with my invitation. The two lists come a page of "limit" 10 at a time,
// "page" counting from 0.
//
// Declared on ZPServer::Invite, a handle on the API client:
//     ZPServer::sharedServer().invite().<operation>(...);
// defined in ZPServer+Invite.cpp.

#include "ZPServerCall.h"

class ZPServer::Invite {
public:
    static constexpr int kPageLimit = 10;

    explicit Invite(ZPServer& server) : server_(server) {}

    void QueryUserInvitationCodeInformationWithUserId(const std::string& userId, const ToView& toView);
    void QueryUserInvitePassCardWithUserId(const std::string& userId, int pageIndex, const ToView& toView);
    void ClearHaveUsedPassCardWithUserId(const std::string& userId, const ToView& toView);
    void FindUserInviteMemberWithUserId(const std::string& userId, int pageIndex, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Invite ZPServer::invite() { return Invite(*this); }
