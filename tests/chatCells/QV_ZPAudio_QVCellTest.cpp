// The voice bubble: its width by length and screen, its row heights, the
// samples it plays, the end of every playback, the receipt of a received
// voice through the session, and a read-once voice's countdown and burn.

#include "QV_ZPAudio_QVCellTestSupport.h"

#include "ZPChatCellNotifications.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

namespace {

// Checks the voice bubble from its layout to the burning of a read-once voice. Most tests store a
// voice, show it, tap it and then move the test clock with step(), which drives playback and
// countdowns. A received voice is downloaded first, and that runs on real time, so those tests
// wait with waitReal before they step. Recorders are set up before the event they count. The last
// test runs against a started server and a connected peer, to see the receipt arrive.
platform::ScreenProfile audioCellPhone40() {
    platform::ScreenProfile p = platform::ScreenProfile::phone47();
    p.name = "phone40";
    p.size = {320, 568};
    return p;
}

} // namespace

TEST_F(AudioCellTest, BubbleWidthsByLengthAndScreenAndRowHeights) {
    struct WidthCase {
        double screen;
        double seconds;
        double width;
    };
    // The width starts at 70 and grows by 8 a second on the 375-point screen and by 6 on the
    // 320-point one, up to 200. So 16 s gives 70 + 128 = 198, while 17 s would give 206 and is
    // held at 200. On the small screen 17 s gives 172 and 30 s reaches the limit. A negative
    // length counts as 0.
    const WidthCase widths[] = {
        {375, 0, 70}, {375, 1, 78}, {375, 17, 200}, {375, 16, 198}, {375, 60, 200}, {375, -3, 70},
        {320, 0, 70}, {320, 1, 76}, {320, 17, 172}, {320, 10, 130}, {320, 30, 200},
    };
    for (const WidthCase& c : widths) {
        SCOPED_TRACE(testing::Message() << c.screen << " points, " << c.seconds << " s");
        // The profile has to be set before the window and host are made, so both are built anew
        // for each case.
        platform::Screen::setProfile(c.screen == 320 ? audioCellPhone40() : platform::ScreenProfile::phone58());
        makeWindowAndHost();
        // Length and screen are both part of the id, because the same length comes up on both
        // screens.
        auto mine = storeVoice("wm" + std::to_string(c.seconds) + std::to_string(c.screen), true, c.seconds, "");
        auto theirs = storeVoice("wr" + std::to_string(c.seconds) + std::to_string(c.screen), false, c.seconds,
                                 http.url("/none.amr"));
        show({mine, theirs});
        auto own = voiceCell(0);
        auto received = voiceCell(1);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(received, nullptr);
        EXPECT_DOUBLE_EQ(own->bubbleBg->frame().width(), c.width);
        EXPECT_DOUBLE_EQ(received->bubbleBg->frame().width(), c.width);
        EXPECT_DOUBLE_EQ(own->bubbleBg->frame().x(), c.screen - 58 - c.width);
        EXPECT_DOUBLE_EQ(received->bubbleBg->frame().x(), 58);
        EXPECT_DOUBLE_EQ(own->bubbleBg->frame().height(), 37);
        // The player covers the bubble; the length shows at least 1 s.
        EXPECT_EQ(own->audioPlayer->qv_frame(), own->bubbleBg->bounds());
        // The label has its own lower limit: 0 and -3 seconds both read 1'', though their bubbles
        // keep the width for 0.
        EXPECT_EQ(own->audioPlayer->qv_timeLenView->text(),
                  std::to_string(std::max<int64_t>(1, static_cast<int64_t>(c.seconds))) + "''");
    }

    struct HeightCase {
        const char* name;
        bool mine, group, timeLine;
        int isReadDel;
        double height;
    };
    // The parts add up: 55 as the base, 10 for a received voice in a group, 40 for the time line
    // and 30 for read-once. All of them together make 135. My own voice in a group does not get
    // the 10.
    const HeightCase heights[] = {
        {"mine", true, false, false, 0, 55},
        {"received one-to-one", false, false, false, 0, 55},
        {"mine in a group", true, true, false, 0, 55},
        {"received in a group", false, true, false, 0, 65},
        {"mine, time line", true, false, true, 0, 95},
        {"received in a group, time line", false, true, true, 0, 105},
        {"received in a group, time line, read-once", false, true, true, 2, 135},
        {"mine, read-once", true, false, false, 1, 85},
    };
    for (const HeightCase& c : heights) {
        SCOPED_TRACE(c.name);
        Msg m;
        m.type = Msg::kTypeVoice;
        m.fromUserId = c.mine ? kMe : kMember;
        m.isGroup = c.group;
        m.isShowTime = c.timeLine;
        m.isReadDel = c.isReadDel;
        m.timeLen = 17;
        m.isNotUpdateHeight = true;
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(m), c.height);
    }
    // Read-once off on the server: no room for the dial.
    server().config->isDelAfterReading = "1";
    Msg burn;
    burn.type = Msg::kTypeVoice;
    burn.fromUserId = kMe;
    burn.isReadDel = 1;
    burn.isNotUpdateHeight = true;
    // The same kind of message had 85 in the table above; with the setting at "1" the 30 for
    // read-once is gone.
    EXPECT_DOUBLE_EQ(QV_ZPAudio_QVCell::getChatCellHeight(burn), 55);
}

TEST_F(AudioCellTest, PlayingMyVoiceSoundsItsSamplesAndEveryEndIsPostedWithTheCell) {
    // The file lasts 0.3 s while the message says 1 s, so the steps below show that the end
    // follows the file and not timeLen.
    const auto tone = audioCellTone(0.3);
    auto m = storeVoice("p1", true, 1, writeTone("mine.wav", tone));
    show({m});
    auto cell = voiceCell(0);
    NotificationRecorder ends(zpchatcells::kVoiceStartNotification);

    tapVoice(0);
    EXPECT_TRUE(cell->audioPlayer->qv_isPlaying());
    EXPECT_TRUE(cell->audioPlayer->qv_waveView->isAnimating());
    EXPECT_EQ(cell->audioPlayer->qv_waveView->animationImages().size(), 3u);
    step(0.299);
    EXPECT_EQ(ends.count, 0);
    step(0.002);
    ASSERT_EQ(ends.count, 1);
    EXPECT_EQ(ends.objects[0], cell);
    EXPECT_FALSE(cell->audioPlayer->qv_isPlaying());
    EXPECT_FALSE(cell->audioPlayer->qv_waveView->isAnimating());

    // The device got the voice's samples, and nothing else.
    const auto sounded = waitForSounded(tone.samples.size());
    // The tone has no zero samples, so silence the device writes around it can be told apart and
    // the rest must match exactly.
    EXPECT_EQ(sounded, tone.samples);

    // Played again: another end, another post.
    tapVoice(0);
    step(0.31);
    EXPECT_EQ(ends.count, 2);
    // My own voice sends no receipt.
    EXPECT_TRUE(ZPXMPP::sharedInstance().poolSendRead.empty());
}

TEST_F(AudioCellTest, OneVoiceSoundsAtATimeAndAPausedOneGoesOnWhereItStood) {
    auto a = storeVoice("o1", true, 1, writeTone("a.wav", audioCellTone(1.0)));
    auto b = storeVoice("o2", true, 1, writeTone("b.wav", audioCellTone(1.0)));
    show({a, b});
    auto first = voiceCell(0);
    auto second = voiceCell(1);
    NotificationRecorder ends(zpchatcells::kVoiceStartNotification);
    tapVoice(0);
    // The first voice stands at 0.4 of its 1.0 s when the second one takes over.
    step(0.4);
    tapVoice(1);
    EXPECT_FALSE(first->audioPlayer->qv_isPlaying());
    EXPECT_TRUE(second->audioPlayer->qv_isPlaying());
    EXPECT_EQ(QV_AudioPlayerTool::soundingPlayer(), second->audioPlayer);
    // A pause is no end.
    step(1.0);
    ASSERT_EQ(ends.count, 1);
    EXPECT_EQ(ends.objects[0], second);
    tapVoice(0);
    // 0.4 + 0.59 = 0.99 s, just short of the end, and the next 0.02 passes it. Had the voice
    // started over, it would stand at 0.61 and no second end would come.
    step(0.59);
    EXPECT_EQ(ends.count, 1);
    step(0.02);
    EXPECT_EQ(ends.count, 2);
}

TEST_F(AudioCellTest, AReceivedVoiceNamingALocalFileDoesNotPlay) {
    const std::string local = writeTone("secret.wav", audioCellTone(0.2));
    auto m = storeVoice("l1", false, 1, local);
    show({m});
    auto cell = voiceCell(0);
    // The path is dropped when the cell is filled, before any tap, so the player has nothing to
    // open.
    EXPECT_EQ(cell->audioPlayer->qv_audioFile(), "");
    tapVoice(0);
    EXPECT_FALSE(cell->audioPlayer->qv_isPlaying());
    EXPECT_TRUE(ZPXMPP::sharedInstance().poolSendRead.empty());
    // Still unread: the dot stays.
    ASSERT_NE(cell->readImage, nullptr);
    EXPECT_FALSE(cell->readImage->isHidden());
}

TEST_F(AudioCellTest, InAGroupOpeningAReceivedVoiceStoresItRead) {
    const std::string room = "voiceroom";
    // The room has to exist before the message is inserted into its table.
    useRoomWithMember(room);
    host->showRead = true;
    http.reply("GET", "/g.wav", TestReply::text(fileBytes(writeTone("g.wav", audioCellTone(0.2)))));
    // Built by hand because storeVoice writes only to the friend's table.
    auto m = std::make_shared<Msg>();
    m->messageId = "g1";
    m->type = Msg::kTypeVoice;
    m->content = http.url("/g.wav");
    m->fromUserId = kMember;
    m->fromUserName = "Bob";
    m->toUserId = room;
    m->isGroup = true;
    m->isSend = 1;
    m->isRead = 0;
    m->timeLen = 1;
    m->timeSend = clock->wallNow() - 30;
    m->isTimeSendCorrected = true;
    ASSERT_TRUE(m->insert(room));
    show({m});
    // Shown is not read: the host sends no receipt for a voice.
    EXPECT_TRUE(ZPXMPP::sharedInstance().poolSendRead.empty());
    EXPECT_EQ(column("g1", "isRead", room), platform::SqlValue(int64_t{0}));

    tapVoice(0);
    auto cell = voiceCell(0);
    // The file arrives over HTTP in real time while the test clock stands still, so stepping the
    // clock would not bring it.
    ASSERT_TRUE(waitReal([&] { return cell->audioPlayer->qv_isPlaying(); }));
    step(0);
    EXPECT_EQ(column("g1", "isRead", room), platform::SqlValue(int64_t{1}));
    ASSERT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), 1u);
    // The receipt carries the voice's id as its content and goes to the room, not to the member
    // who sent the voice.
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead[0]->content, "g1");
    EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead[0]->toUserId, room);
}

// ---- read-once -------------------------------------------------------------------------------------

TEST_F(AudioCellTest, AReceivedReadOnceVoiceCountsDownFromItsEndAndAReplayKeepsTheCountdown) {
    http.reply("GET", "/burn.wav", TestReply::text(fileBytes(writeTone("burn.wav", audioCellTone(0.3)))));
    auto m = storeVoice("b1", false, 1, http.url("/burn.wav"), 1); // 5 s
    show({m});
    auto cell = voiceCell(0);
    NotificationRecorder burns(zpsession::kReadDelNotification);
    EXPECT_FALSE(static_cast<bool>(cell->readDelTimer));

    tapVoice(0);
    ASSERT_TRUE(waitReal([&] { return cell->audioPlayer->qv_isPlaying(); }));
    step(0);
    // Playing is not enough: nothing counts down, even when drawn again.
    EXPECT_EQ(m->isRead, 1);
    host->reload();
    // The cell is fetched again after each reload, as the row may have been given another one.
    cell = voiceCell(0);
    EXPECT_FALSE(static_cast<bool>(cell->readDelTimer));
    step(0.31);
    ASSERT_TRUE(static_cast<bool>(cell->readDelTimer));
    EXPECT_EQ(cell->timerIndex, 5);
    // The end of playback sets readTime, and the countdown is measured from it. Later checks
    // compare with this exact value, so a replay that set it again would fail.
    const double firstEnd = m->readTime.value_or(0);
    EXPECT_NEAR(firstEnd, clock->wallNow(), 0.02);

    step(2);
    EXPECT_EQ(cell->timerIndex, 3);
    // Replayed to its end, in this cell and after a redraw: the same countdown.
    tapVoice(0);
    step(0.31);
    EXPECT_EQ(m->readTime, firstEnd);
    // About 2.3 of the 5 seconds have gone, so the dial still shows 3; a restarted countdown would
    // show 5.
    EXPECT_EQ(cell->timerIndex, 3);
    host->reload();
    cell = voiceCell(0);
    tapVoice(0);
    step(0.31);
    EXPECT_EQ(m->readTime, firstEnd);
    EXPECT_EQ(burns.count, 0);

    // Five seconds after the first end it burns, fades and leaves the list.
    step(5.0 - (clock->wallNow() - firstEnd) - 0.01);
    // The step above is worked out from firstEnd and stops 0.01 s before the five seconds are
    // over, so a burn that came early would be counted here.
    EXPECT_EQ(burns.count, 0);
    step(0.5);
    EXPECT_EQ(burns.count, 1);
    // The burn is posted first, and the row leaves the list and the table only after the fade,
    // which needs this extra time.
    step(0.6);
    ASSERT_EQ(host->readDeleCalls.size(), 1u);
    EXPECT_EQ(host->readDeleCalls[0], m);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_FALSE(stored("b1"));
    step(2);
    EXPECT_EQ(burns.count, 1);
    // The faded bubble must be opaque again, or the next message shown in this cell would be
    // invisible.
    EXPECT_EQ(cell->bubbleBg->alpha(), 1);
}

TEST_F(AudioCellTest, AReusedCellStartsTheNextReadOnceVoicesCountdown) {
    http.reply("GET", "/r1.wav", TestReply::text(fileBytes(writeTone("r1.wav", audioCellTone(0.2)))));
    http.reply("GET", "/r2.wav", TestReply::text(fileBytes(writeTone("r2.wav", audioCellTone(0.2)))));
    auto first = storeVoice("r1", false, 1, http.url("/r1.wav"), 3);  // 30 s
    auto second = storeVoice("r2", false, 1, http.url("/r2.wav"), 3);
    show({first});
    auto cell = voiceCell(0);
    tapVoice(0);
    ASSERT_TRUE(waitReal([&] { return cell->audioPlayer->qv_isPlaying(); }));
    step(0.21);
    ASSERT_TRUE(static_cast<bool>(cell->readDelTimer));

    // The same cell shows the next read-once voice.
    show({second});
    auto reused = voiceCell(0);
    // Without this the checks below could pass on a new cell and say nothing about reuse.
    ASSERT_EQ(reused, cell);
    // The first voice's timer must go with its message; left running, it would count for the wrong
    // voice.
    EXPECT_FALSE(static_cast<bool>(reused->readDelTimer));
    tapVoice(0);
    ASSERT_TRUE(waitReal([&] { return reused->audioPlayer->qv_isPlaying(); }));
    step(0.21);
    ASSERT_TRUE(static_cast<bool>(reused->readDelTimer));
    // A full 30, so nothing of the first voice's countdown is carried over.
    EXPECT_EQ(reused->timerIndex, 30);
    EXPECT_EQ(reused->msg, second);
}

TEST_F(AudioCellTest, MyReadOnceVoiceCountsDownFromItsSending) {
    auto m = storeVoice("s1", true, 2, writeTone("s1.wav", audioCellTone(0.2)), 2); // 10 s
    // An unsent voice must not count down, so the message is shown as still waiting first.
    m->isSend = 0;
    m->isShowWait = true;
    show({m});
    auto cell = voiceCell(0);
    EXPECT_FALSE(static_cast<bool>(cell->readDelTimer));
    NotificationRecorder burns(zpsession::kReadDelNotification);
    m->isSend = 1;
    // Setting isSend does not redraw anything; this call notices the change and starts the
    // countdown. The voice is never played, as my own counts from sending.
    cell->drawIsSend();
    ASSERT_TRUE(static_cast<bool>(cell->readDelTimer));
    EXPECT_EQ(cell->timerIndex, 10);
    step(10.2);
    EXPECT_EQ(burns.count, 1);
    step(0.6);
    EXPECT_EQ(host->readDeleCalls.size(), 1u);
    EXPECT_FALSE(stored("s1"));
}

// ---- through the session -----------------------------------------------------------------------

class AudioCellSessionTest : public AudioCellTest {
protected:
    // The login and the peer below need a running server, which the base fixture is told here to
    // start.
    bool startServerInSetUp() const override { return true; }
};

TEST_F(AudioCellSessionTest, PlayingAReceivedVoiceStoresAndSendsOneReceiptThatThePeerSees) {
    // 25 frames of 20 ms make 0.5 s, the length the steps below rely on.
    const auto amr = audioCellAmrBytes(25); // 0.5 s as the phone records it
    http.reply("GET", "/voice/v1.amr", TestReply::text(amr));
    ASSERT_TRUE(loginAndWait());
    auto peer = connectPeer(kFriend, "phone");
    peer->send(platform::XmlElement::presence());
    ASSERT_TRUE(peer->sync());

    auto m = storeVoice("v1", false, 1, http.url("/voice/v1.amr"));
    show({m});
    auto cell = voiceCell(0);
    ASSERT_NE(cell->readImage, nullptr);
    EXPECT_FALSE(cell->readImage->isHidden());
    NotificationRecorder ends(zpchatcells::kVoiceStartNotification);

    // Asked for at the tap (the loop not run yet: on loopback the file can
    // arrive within one turn of it).
    ASSERT_TRUE(driver->tap(cell->audioPlayer->qv_tapView));
    EXPECT_TRUE(cell->audioPlayer->isDownloading());
    step(0);
    ASSERT_TRUE(waitReal([&] { return cell->audioPlayer->qv_isPlaying(); }));
    step(0);
    // Playing hides the dot at once; the AMR file is cached and plays its
    // length.
    EXPECT_TRUE(cell->readImage->isHidden());
    EXPECT_EQ(fileBytes(QV_AudioPlayerTool::cachePathForURL(http.url("/voice/v1.amr"))), amr);

    const auto receiptsFor = [&] {
        size_t n = 0;
        for (const auto& stanza : peer->messages) {
            // Parsing without exceptions gives a discarded value for a body that is not JSON, and
            // is_object then skips it.
            const auto body = nlohmann::json::parse(stanza.body(), nullptr, false);
            if (body.is_object() && body.value("type", 0) == Msg::kTypeReadReceipt && body.value("content", "") == "v1")
                ++n;
        }
        return n;
    };
    ASSERT_TRUE(peer->waitFor([&] { return receiptsFor() == 1; }));
    step(0.5);
    EXPECT_EQ(ends.count, 1);

    // Paused, played on, stopped and loaded again: no second receipt.
    tapVoice(0);
    // The first tap plays the finished voice again and this one pauses it. After qv_stop the next
    // tap has to load the file anew.
    tapVoice(0);
    cell->audioPlayer->qv_stop();
    tapVoice(0);
    // No waitReal is needed this time: the cached file is there at once, and the single request
    // counted below confirms it.
    EXPECT_TRUE(cell->audioPlayer->qv_isPlaying());
    step(0.6);
    EXPECT_EQ(ends.count, 2);
    // A second receipt could still be on its way, so the peer is synced before the count.
    ASSERT_TRUE(peer->sync());
    EXPECT_EQ(receiptsFor(), 1u);
    EXPECT_EQ(http.requestsTo("/voice/v1.amr").size(), 1u);

    // The receipt is a row of its own in the friend's table, with the voice's id as content, and
    // playing again must not add another.
    auto rs = db()->executeQuery("SELECT COUNT(*) FROM " + Msg::quotedMsgTableName(kFriend) +
                                     " WHERE type=? AND content=?",
                                 Msg::kTypeReadReceipt, "v1");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.valueForColumn(0), platform::SqlValue(int64_t{1}));
}
