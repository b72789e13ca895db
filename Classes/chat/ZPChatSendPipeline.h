#pragma once

#include "ZPChatPart.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}
class OBSHanderToolUpload;
class QV_ZPConnection;
class QV_ZPMessageObject;

// Builds, stores and hands to the session every message the user sends:
// texts at once, images and media files once their upload is done, the
// local read-once notices, one copy per receiver in a mass send; and shows
// upload failures and send time-outs in the list.
//
// The send time is set on this device's clock; the store's insert (or the
// session's first send) adds the server clock offset once.
//
// Each upload is pending under a key (the message id, or a key of the
// caller's own for a file made before its message) until its result:
// object storage, the API's "upload/UploadServlet" fallback (whose request
// carries the key as its message id) and its failure all find the waiting
// message by that key. Leaving the screen cancels what is still pending and
// fails its messages.
//
// In a mass send the uploads are counted per run: a run is as many uploads
// as there are receivers, joined in the order they start; each counts once
// when it ends, stored or failed, and the run's last shows
// "ZP_SendComplete". Main thread only.
class ZPChatSendPipeline : public ZPChatPart {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    // What became of a text handed to sendIt().
    enum class TextOutcome {
        Blocked, // muted, out of the group, blocked: nothing built
        Blank,   // only spaces: refused with a toast; the input empties
        Sent,    // stored, sent and shown; the input empties
        MassSent // one copy per receiver, none shown; the screen closes
    };

    explicit ZPChatSendPipeline(QV_ZPChat_QVViewController& screen);
    ~ZPChatSendPipeline() override;

    // True when sending must not go on (the reason is shown). Starts a new
    // login when the last one ended.
    bool sendMsgCheck();
    // Whether the camera may be used: without a camera a toast says so;
    // with its use refused or restricted an alert offers the settings.
    // Not asked yet counts as yes (the camera asks).
    bool checkCameraLimits();
    // The typed text (plain: emoji as their codes). The caller empties its
    // input for Blank, Sent and MassSent.
    TextOutcome sendIt(const std::string& text);
    // "kSendInput_QVNotifaction" and the input's send key: the input's
    // text goes out and the input empties.
    void sendText(const platform::Notification& n);
    // An image file of `width` x `height` pixels; `userId` names the
    // receiver in a mass send.
    void sendImage(const std::string& path, int64_t width, int64_t height, const std::string& userId = {});
    // A video (`isVideo`) or audio file.
    void sendMedia(const std::string& path, bool isVideo, const std::string& userId = {});
    // The file's size in MiB; 0 when there is none.
    static double fileSizeAtPath(const std::string& path);
    // A new record of mine for this chat (to the room, the mass-send
    // receiver `massSendUserId` or the partner), sending, unread, with the
    // chat's read-once setting: what each sender fills in further.
    MsgRef buildMessageTo(const std::string& massSendUserId) const { return buildMessage(receiverFor(massSendUserId)); }

    // Uploads `path` for the message (its id is the key) and sends it when
    // the file is stored; a missing file fails it at once.
    void uploadThenSend(const MsgRef& msg, const std::string& path);
    // An upload finished: the entry {"oUrl", "oFileName", "status"} for the
    // upload named `key`.
    void QV_doSendAfterUpload(const nlohmann::json& entry, const std::string& key);
    // The API's upload failed or did not reach the server.
    void QV_doUploadError(const std::shared_ptr<QV_ZPConnection>& request);
    // The API's upload answered: its first entry goes on.
    void uploadServletResult(const std::shared_ptr<QV_ZPConnection>& request, const nlohmann::json& dict);
    // Cancels every pending upload and fails its message (the screen goes).
    void cancelUploads();
    // Whether an upload of that key is pending.
    bool isUploadPending(const std::string& key) const { return pending_.count(key) > 0; }

    // "xmppShowMsgNotifaction": a message sent elsewhere for this chat.
    void showMsg(const platform::Notification& n);
    // "xmppSendTimeOutNotifaction".
    void QV_onSendTimeout(const platform::Notification& n);
    // The local notice of this chat's read-once setting.
    void sendReadDelMsg(int64_t readDel);
    // The local notice of the partner's read-once setting `incoming`.
    void readReadDelMsg(const MsgRef& incoming);
    // The course's send button.
    void sendCourseAction();

private:
    // The uploads of one mass send: one per receiver.
    struct MassSendRun {
        size_t size = 0;
        size_t started = 0;
        size_t ended = 0;
    };
    struct Pending {
        MsgRef msg; // null for a file made before its message
        std::shared_ptr<OBSHanderToolUpload> upload;
        std::shared_ptr<MassSendRun> run; // null outside a mass send
    };

    // A new record of mine to `receiver` (the room, a mass-send receiver or
    // the partner), sending, unread, with the chat's read-once setting.
    MsgRef buildMessage(const std::string& receiver) const;
    std::string receiverFor(const std::string& massSendUserId) const;
    // Stores, shows and uploads a media record.
    void storeShowAndUpload(const MsgRef& msg, const std::string& path);
    void handToSession(const MsgRef& msg);
    // Marks the message failed (stored) and redraws its cell.
    void markFailed(const MsgRef& msg);
    void redrawSendState(const MsgRef& msg);
    // The run a new upload joins (a new one when the last has all its
    // uploads); null outside a mass send.
    std::shared_ptr<MassSendRun> joinMassSendRun();
    // One upload of the run ended, however.
    void countMassSendUpload(const std::shared_ptr<MassSendRun>& run);
    // A read-once setting notice (type 365): stored and shown, never sent.
    void storeAndShowReadDelNotice(const MsgRef& msg, std::optional<int> readDel);
    void openPasswordRedPacket(const std::string& text);

    std::map<std::string, Pending> pending_;
    std::shared_ptr<MassSendRun> openRun_;
};
