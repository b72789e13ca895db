#pragma once

// Fixture of the messages tab's row tests: the chat screen's fixture (a
// signed-in user, the real per-user database, the loopback API server, the
// manual clock, the window with the navigation stack) with stored
// conversations, the tab itself, the alert's sound and vibration reset, and
// what the API server heard of "user/changeMsgNum".

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "QV_AudioPlayerTool.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZP_QV2Cell.h"
#include "SystemSound.h"
#include "ZPJsonRead.h"

#include <gtest/gtest.h>

#include <cstdlib>

class MsgRowsTest : public ChatScreenTest {
protected:
    void SetUp() override {
        // The alert plays on no real device.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        ChatScreenTest::SetUp();
        platform::SystemSound::resetForTesting();
        QV_ZPMsg_QVViewController::resetAlertForTesting();
        me()->profile().isVibration = 0;
    }
    void TearDown() override {
        voice_.reset();
        ChatScreenTest::TearDown();
        platform::SystemSound::resetForTesting();
        QV_ZPMsg_QVViewController::resetAlertForTesting();
    }

    std::shared_ptr<QV_ZPMsg_QVViewController> openList() {
        auto list = std::make_shared<QV_ZPMsg_QVViewController>();
        list->init();
        navigation->pushViewController(list, false);
        settle();
        return list;
    }
    // A stored conversation whose last message (of theirs) came `sentAgo`
    // seconds ago; pinned at `topTime` when not 0.
    std::shared_ptr<QV_ZPUserObject> conversation(const std::string& id, const std::string& name,
                                                  const std::string& preview, double sentAgo, double topTime = 0) {
        auto row = friendRow(id, name);
        storeText(id + "-last", preview, false, sentAgo, id)->updateLastSend(0);
        if (topTime != 0) {
            row->topTime = topTime;
            row->QV_updateTopTime();
        }
        return row;
    }
    // A group conversation with 2 unread messages, in the given group status.
    std::shared_ptr<QV_ZPUserObject> roomConversation(int groupStatus) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kRoomJid;
        row->roomId = kRoomId;
        row->roomFlag = 1;
        row->userNickname = "Friends";
        row->groupStatus = groupStatus;
        EXPECT_TRUE(row->insert());
        for (const char* id : {"g1", "g2"}) {
            auto m = std::make_shared<Msg>();
            m->messageId = id;
            m->type = Msg::kTypeText;
            m->content = "hi all";
            m->fromUserId = kFriend;
            m->toUserId = kRoomJid;
            m->timeSend = clock->wallNow() - 10;
            m->isTimeSendCorrected = true;
            EXPECT_TRUE(m->doInsertRoomMsg(std::string(kRoomJid)));
            m->updateLastSend(1);
        }
        return row;
    }
    // A received text from `peer`, unread, counted in the peer's row.
    MsgRef receive(const std::string& id, const std::string& text, const std::string& peer) {
        auto m = storeText(id, text, false, 0.5, peer);
        m->isRead = 0;
        m->updateLastSend(1);
        return m;
    }
    std::vector<std::string> rowIds(const QV_ZPMsg_QVViewController& list) const {
        std::vector<std::string> ids;
        for (const auto& row : list.qv_array) ids.push_back(row->user->userId);
        return ids;
    }
    std::shared_ptr<QV_ZP_QV2Cell> cellAtRow(QV_ZPMsg_QVViewController& list, int row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZP_QV2Cell>(list.tableView->cellForRowAtIndexPath({0, row}));
    }
    // A voice bubble's player sounding the shipped alert file.
    std::shared_ptr<QV_AudioPlayerTool> playVoice() {
        voice_ = QV_AudioPlayerTool::initWithParentFrameIsLeft(home->view(), platform::Rect(0, 0, 100, 40), true);
        voice_->setQv_audioFile(platform::SystemSound::fileFor("/System/Library/Audio/UISounds/sms-received1.caf"));
        voice_->qv_switch();
        settle(0.05);
        return voice_;
    }
    std::vector<RecordedRequest> msgNumReports() const {
        std::vector<RecordedRequest> found;
        for (const auto& request : http.requests())
            if (request.path == "/user/changeMsgNum") found.push_back(request);
        return found;
    }
    size_t reportCount() const { return msgNumReports().size(); }
    std::string lastReportedNum() const {
        const auto found = msgNumReports();
        return found.empty() ? std::string() : found.back().formValue("num");
    }
    void runFor(double seconds) {
        runUntil([] { return false; }, seconds);
    }

    std::shared_ptr<QV_AudioPlayerTool> voice_;
};
