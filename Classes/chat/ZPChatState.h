#pragma once

#include "RunLoop.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class ChatMoreButton;
class QV_RoomData;
class QV_ZPBaseChat_QVCell;
class QV_ZPMessageObject;
class QV_ZPRoomObject;
class QV_ZPUserObject;
class QV_ZPVideoPlayer;
class ZPSynTask;

// Which kind of conversation the chat screen shows, by what its opener set
// (checked in this order).
enum class ZPChatMode {
    Course,    // courseId set: a saved series of messages replayed
    MassSend,  // isGroupMessages: one copy of each message per receiver
    Group,     // roomJid set
    OwnDevice, // the partner is one of my own devices ("<me>_<kind>")
    OneToOne,
};

// Everything the chat screen knows: what its opener set and the working
// state of the list, the sends, the events and the input. The chat screen
// is this state; its parts (history pager, table source, send pipeline,
// event handler, composer, title) read and write it directly. Plain values
// only: no logic in the fields. Main thread only.
class ZPChatState {
public:
    using Msg = QV_ZPMessageObject;
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    virtual ~ZPChatState() = default;

    // ---- set by the opener (roomJid, room, newMsgCount and chatPerson
    // before init; the rest may follow until the push)
    std::string title;
    // Non-empty: a group chat.
    std::optional<std::string> roomJid;
    std::optional<std::string> roomId;
    // The joined room; null for a one-to-one chat and a group I left.
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    // The room's settings and members; init makes an empty one.
    std::shared_ptr<QV_RoomData> room;
    // 0 normal; otherwise I was removed, or the group is dissolved or locked.
    nlohmann::json groupStatus;
    // Unread messages at entry; init caps it at kMaxNewMsgCount.
    int32_t newMsgCount = 0;
    // Non-zero: the next local load reads the whole stored chat.
    int32_t scrollLine = 0;
    int64_t rowIndex = 0;
    MsgRef lastMsg;
    bool isGroupMessages = false;
    std::vector<std::string> userIds;
    std::vector<std::string> userNames;
    std::string courseId;
    nlohmann::json courseArray = nlohmann::json::array();
    bool isQRCodePush = false;
    std::vector<MsgRef> relayMsgArray;
    bool isShare = false;
    std::string shareSchemes;
    std::string shareUrl;
    std::string userNickName;

    // The conversation row (partner, room row or own device); the screen's
    // setter also names it as the open conversation.
    const std::shared_ptr<QV_ZPUserObject>& chatPerson() const { return chatPerson_; }

    // ---- the list and its paging
    // The messages shown, oldest first: the table's rows.
    std::vector<MsgRef> array;
    std::vector<std::shared_ptr<ZPSynTask>> taskList;
    bool isGetServerMsg = false;
    bool isSyncMsg = false;
    bool isGotoLast = false;
    std::vector<MsgRef> orderRedPacketArray;
    // Loads that found messages, for the completion step.
    int64_t refreshCount = 0;

    // ---- the conversation
    int32_t friendStatus = 0; // zpfriend::Relation
    bool onlinestate = false;
    int64_t myReadDel = 0;
    bool isAdmin = false;
    int64_t groupSize = 0;
    bool isFirst = false;
    bool firstGetUser = false;
    std::vector<std::shared_ptr<class memberData>> atMemberArray;
    std::vector<MsgRef> selectMoreArr;
    int32_t groupMessagesIndex = 0;
    // The group's mute-all time (0: off).
    int64_t talkTime = 0;

    // ---- input, typing and layout while a panel is up
    double deltaY = 0;
    double deltaHeight = 0;
    platform::TimerToken enteringTimer;
    platform::TimerToken noEnteringTimer;
    bool isSendEntering = false;
    bool isSelectMore = false;
    int64_t withdrawIndex = 0;
    int32_t indexNum = 0;
    std::shared_ptr<QV_ZPBaseChat_QVCell> selCell;
    // Burnt messages since the last batched reload.
    int32_t readDelNum = 0;
    // The row continuous voice playback has reached.
    int64_t lastIndex = 0;
    int32_t isBeenBlack = 0;
    bool isDisable = false;
    std::string groupNum;
    std::string bannedRemind;
    nlohmann::json dataDict;
    std::string objToMsg;
    std::string hisReplyMsg;
    std::string meetingNo;
    std::string meetUrl;
    bool isAudioMeeting = false;
    bool isDidRedPacketRemind = false;
    nlohmann::json redPacketDict;

    // ---- the group's room state (ZPChatRoomState)
    // Muted in person in this room until then (seconds since 1970).
    double personalBannedTime = 0;
    std::string audioMeetingNo;
    std::string videoMeetingNo;

    // ---- the table
    // A shake message that has not shaken the screen yet.
    MsgRef shakeMsg;
    // The first second of layout is over: the list is no longer held at
    // its bottom.
    bool scrollBottom = false;
    std::shared_ptr<QV_ZPVideoPlayer> player;

    // ---- views of the layout (built by the screen)
    std::shared_ptr<platform::ImageView> backGroundImageView;
    std::shared_ptr<ChatMoreButton> rightNaviBtn;
    std::shared_ptr<platform::Button> memberBtn;
    std::shared_ptr<platform::View> groupMessagesHeader;
    std::shared_ptr<platform::View> screenShotView;
    std::shared_ptr<platform::ImageView> screenShotImageView;
    std::shared_ptr<platform::Button> jumpNewMsgBtn;
    std::shared_ptr<platform::Label> jumpNewMsgLabel;
    std::shared_ptr<platform::Button> courseSendBtn;
    std::shared_ptr<platform::View> shakeBgView;
    // The more panel and the recording overlay, 0.3 s after the layout.
    std::shared_ptr<platform::View> moreView;
    std::shared_ptr<platform::View> voiceView;
    int32_t noticeHeight = 0;

    // The group's notices; made empty on first use.
    nlohmann::json& noticesArry() {
        if (!noticesArry_.is_array()) noticesArry_ = nlohmann::json::array();
        return noticesArry_;
    }

    static constexpr int32_t kMaxNewMsgCount = 100;

    // ---- what the state says
    ZPChatMode mode() const;
    bool isGroup() const { return roomJid && !roomJid->empty(); }
    // The id of the conversation the requests name: the room JID of a
    // group, else the partner's id (empty without a partner).
    std::string chatId() const;
    // The partner is one of my own devices: its id is my id, "_" and a kind.
    static bool isOwnDeviceId(const std::string& userId);

protected:
    std::shared_ptr<QV_ZPUserObject> chatPerson_;

private:
    nlohmann::json noticesArry_;
};
