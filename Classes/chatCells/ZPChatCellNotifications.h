#pragma once

#include "TypedNotification.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

class QV_ZPAudio_QVCell;
class QV_ZPMessageObject;

// The notifications the chat's message cells post, and the one they observe
// that the screens post. The burn of a read-once message is announced with
// zpsession::kReadDelNotification (the session observes it and deletes the
// stored record). Observers match the texts exactly, spelling included.
namespace zpchatcells {

// object: std::shared_ptr<QV_ZPMessageObject> (the message whose avatar was tapped); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kHeadImageNotification{"kCellHeadImageNotification"};
// object: std::shared_ptr<QV_ZPMessageObject> (the message of someone else whose avatar was held); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kLongGesHeadImageNotification{"kCellLongGesHeadImageNotification"};
// object: int (the row of the message whose read count was tapped); user info: none.
inline constexpr platform::Name<int> kShowReadPersonsNotification{"kCellShowReadPersonsNotifaction"};

// Posted by the screens, observed by every cell.
// object: std::shared_ptr<QV_ZPMessageObject> (the received message whose media download ended); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kMsgDrawIsReceiveNotification{"kMsgDrawIsReceiveNotifaction"};

// Taps and ends the bubble cells report to the chat screen.
// object: int (the row of the tapped picture); user info: none.
inline constexpr platform::Name<int> kImageNotification{"kCellImageNotifaction"};
// object: std::shared_ptr<QV_ZPAudio_QVCell> (the cell whose voice has played to its end); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPAudio_QVCell>>
    kVoiceStartNotification{"kCellVoiceStartNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped file message); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSystemFileNotification{"kCellSystemFileNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped location message); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kLocationNotification{"kCellLocationNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped merged record); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSystemMergeRelayNotification{"kCellSystemMergeRelayNotifaction"};
// object: int (the row of the reply whose quote was tapped); user info: none.
inline constexpr platform::Name<int> kReplyNotification{"kCellReplyNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped card); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kShowCardNotification{"kCellShowCardNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped red packet); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kRedPacketDidTouchNotification{"kcellRedPacketDidTouchNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped transfer); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kTransferDidTouchNotification{"kcellTransferDidTouchNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped notice); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kRemindNotification{"kCellRemindNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped call record); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSystemAVCallNotification{"kCellSystemAVCallNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped nudge); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSystemShakeNotification{"kCellSystemShakeNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped single article); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSystemImage1DidTouchNotification{"kCellSystemImage1DidTouchNotifaction"};
// object: nlohmann::json (the tapped article's dictionary); user info: none.
inline constexpr platform::Name<nlohmann::json>
    kSystemImage2DidTouchNotification{"kCellSystemImage2DidTouchNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped link); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kSystemLinkNotification{"kCellSystemLinkNotifaction"};
// object: std::shared_ptr<QV_ZPMessageObject> (the tapped share); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>> kShareNotification{"kCellShareNotification"};

// Posted by the full-screen image browser when it closes.
// object: std::shared_ptr<QV_ZPMessageObject> (the message it showed); user info: none.
inline constexpr platform::Name<std::shared_ptr<QV_ZPMessageObject>>
    kImageDidTouchEndNotification{"kImageDidTouchEndNotification"};

} // namespace zpchatcells
