#pragma once

#include "ApiCall.h"

#include <cstdint>
#include <string>

namespace platform {
class Database;
}

namespace devserver {

// Creates the friend circle's tables (Circle.cpp).
void openCircle(platform::Database& db);
// The endpoints of the friend circle ("b/circle/msg/...").
void addCircleEndpoints(EndpointTable& table);
// The stack's own command "post-samples" (userId): one post of each kind by
// that user on freshly made media (SampleMedia.h), the long text commented
// 25 times by a friend of theirs.
void addCircleCommands(EndpointTable& table);
// A comment of that user on a post (the sample posts' comments); its id.
int64_t addCircleComment(platform::Database& db, int64_t msgId, int64_t userId, const std::string& body, double now);
// A favourite of "user/emoji/add" (its id) that collects a post (the
// entry's "collectMsgId"): the post's "isCollect" for that reader follows it
// and "b/circle/msg/deleteCollect" undoes it. Fails the request when the
// reader may not see such a post.
void noteCircleCollect(ApiCall& call, const std::string& collectMsgId, int64_t emojiId);
// Marks a post deleted: it is neither listed nor returned any more.
void deleteCirclePost(platform::Database& db, int64_t msgId);

} // namespace devserver
