// Invitations: my invitation code, my pass cards and the users who joined
// with my invitation.

#include "ZPServer+Invite.h"

#include "ZPEndpoints.h"
#include "ZPServer.h"

// Asks for a user's invitation code, pass cards and invited members, and clears used cards, each
// with one request whose user id comes from the caller and not from the client's own account.
void ZPServer::Invite::QueryUserInvitationCodeInformationWithUserId(const std::string& userId,
                                                                    const ToView& toView) {
    server_.call(zpendpoints::kInviteGetUserInvite, {{"userId", userId}}, toView);
}

void ZPServer::Invite::QueryUserInvitePassCardWithUserId(const std::string& userId, int pageIndex,
                                                         const ToView& toView) {
    // The paging keys are "page" and "limit" and sit in the form. With a limit of 10 and counting
    // from 0, page 2 stands for entries 20 to 29.
    server_.call(zpendpoints::kInviteFindUserPassCard,
                 {{"userId", userId}, {"page", pageIndex}, {"limit", kPageLimit}}, toView);
}

void ZPServer::Invite::ClearHaveUsedPassCardWithUserId(const std::string& userId, const ToView& toView) {
    server_.call(zpendpoints::kInviteDelUserPassCard, {{"userId", userId}}, toView);
}

void ZPServer::Invite::FindUserInviteMemberWithUserId(const std::string& userId, int pageIndex,
                                                      const ToView& toView) {
    server_.call(zpendpoints::kInviteFindUserInviteMember,
                 {{"userId", userId}, {"page", pageIndex}, {"limit", kPageLimit}}, toView);
}
