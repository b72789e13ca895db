#pragma once

#include <memory>
#include <string>

class QV_ZPMessageObject;

// The signed-in user's own request to join a group that verifies joins: a
// one-to-one message of type 916 to the room's owner whose objectId is the
// JSON {"userIds", "userNames", "roomJid", "reason", "isInvite": true},
// written in the indented form. Not sent yet. Main thread only.
std::shared_ptr<QV_ZPMessageObject> zpGroupJoinRequest(const std::string& roomJid, const std::string& ownerId,
                                                       const std::string& ownerName, const std::string& reason);
