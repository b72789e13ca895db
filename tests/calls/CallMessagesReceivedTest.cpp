// Received call messages over a real XMPP server: every type of the family
// is announced to the screens, and only the ended and cancelled calls
// become rows of the chat.

#include "CallsTestSupport.h"

#include <set>
#include <string>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;

// A friend signed in to the test server sends one message of each call type to the session under
// test. The test waits until as many announcements as messages have come in, then looks up each
// message by its id in the friend's chat to see whether a row was kept. The lists of types and ids
// run in parallel, so an index names the same message in both.
class CallMessagesReceivedTest : public CallsTest {};

TEST_F(CallMessagesReceivedTest, EveryCallMessageIsAnnouncedAndOnlyEndsAndCancelsAreStored) {
    startServer();
    auto peer = signInWithFriendOnline();
    friendRow();
    // Only the session's side here: nothing rings or answers.
    meeting->QV_doTerminate();
    // Listens before the first message is sent, so no announcement can be missed.
    NotificationRecorder<MsgRef> announced(zpstore::kNewMsgNotification);
    // The order matters at the end of the test, where index 4 has to be the ended audio call.
    const std::vector<int> types = {Msg::kTypeAudioCallInvite,    Msg::kTypeAudioCallReady,
                                    Msg::kTypeAudioCallAccepted,  Msg::kTypeAudioCallCancelled,
                                    Msg::kTypeAudioCallEnded,     Msg::kTypeVideoCallInvite,
                                    Msg::kTypeVideoCallReady,     Msg::kTypeVideoCallAccepted,
                                    Msg::kTypeVideoCallCancelled, Msg::kTypeVideoCallEnded,
                                    Msg::kTypeVideoMeetingInvite, Msg::kTypeAudioMeetingInvite,
                                    Msg::kTypeCallPing,           Msg::kTypeCallBusy};
    std::vector<std::string> ids;
    for (const int type : types) {
        auto m = callMessage(type);
        // Only the two ended types carry a length; the 42 comes back in the stored text below.
        m->timeLen = type == Msg::kTypeAudioCallEnded || type == Msg::kTypeVideoCallEnded ? 42 : 0;
        // A meeting in the friend's own room.
        if (type == Msg::kTypeVideoMeetingInvite || type == Msg::kTypeAudioMeetingInvite) m->objectId = kFriend;
        peer->sendChat(session().myJid(), m->toBodyText(), *m->messageId);
        ids.push_back(*m->messageId);
    }
    ASSERT_TRUE(runUntil([&] { return announced.count >= static_cast<int>(types.size()); }));
    // The wait above only counts announcements, so a repeated one could stand in for a missing
    // one; comparing the set of types rules that out.
    std::set<int> announcedTypes;
    for (const auto& m : announced.objects)
        if (m) announcedTypes.insert(m->typeValue());
    EXPECT_EQ(announcedTypes, std::set<int>(types.begin(), types.end()));
    const std::set<int> rows = {Msg::kTypeAudioCallCancelled, Msg::kTypeAudioCallEnded, Msg::kTypeVideoCallCancelled,
                                Msg::kTypeVideoCallEnded};
    // Checks both ways: the four types in `rows` must have a row, the other ten must have none.
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i]);
        EXPECT_EQ(storedRow(kFriend, ids[i]) != nullptr, rows.count(types[i]) == 1);
    }
    const auto ended = storedRow(kFriend, ids[4]);
    ASSERT_TRUE(ended);
    // The row's text is put together from the localized parts, with the 42 seconds sent above
    // after the colon.
    EXPECT_EQ(ended->content, localized("ZPSip_finished") + localized("ZPSip_Audiocall") + "," +
                                  localized("ZPSip_timeLenth") + ":42" + localized("ZP_second"));
}

} // namespace
