#pragma once

#include "ZPChatPart.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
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
class ZPReply;
class ZPServerResult;

// Builds, stores and hands to the session every message the user sends:
// texts at once, images and media files once their upload is done, the
// local read-once notices, one copy per receiver in a mass send; and shows
// upload failures and send time-outs in the list.
//
// The send time is set on this device's clock; the store's insert (or the
// session's first send) adds the server clock offset once.
//
// Each upload is pending under a key (the message id, or a key of its own
// for a file uploaded before its message exists, such as a location's map
// snapshot) until its result: object storage, the API's
// "upload/UploadServlet" fallback (whose request carries the key as its
// message id) and its failure all find the waiting message, or the
// caller's completion, by that key and by nothing else. Leaving the screen
// cancels what is still pending and fails its messages.
//
// In a mass send every message uploaded for one pick belongs to one run;
// the run ends when each of its uploads has ended, sent or failed, and only
// then says the send is complete. Main thread only.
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
    // zpemoticon::kSendInputNotification and the input's send key: the
    // input's text goes out and the input empties.
    void sendText();
    // An image file of `width` x `height` pixels; `userId` names the
    // receiver in a mass send.
    void sendImage(const std::string& path, int64_t width, int64_t height, const std::string& userId = {});
    // A video (`isVideo`) or audio file.
    void sendMedia(const std::string& path, bool isVideo, const std::string& userId = {});
    // An image that is already on a server (a sticker: `url`, `width` x
    // `height` points, 0 when unknown): stored, sent and shown with no
    // upload; in a mass send one record per receiver, none shown, then
    // "ZP_SendComplete". The caller runs the send checks.
    void sendRemoteImage(const std::string& url, int64_t width, int64_t height);
    // A file message (type 9) of a local file: refused with a toast above
    // the configuration's size limit; stored, shown and uploaded.
    void sendFile(const std::string& path, const std::string& userId = {});
    // The file's size in MiB; 0 when there is none.
    static double fileSizeAtPath(const std::string& path);
    // Whether a file of that size may be sent; when not, the toast says the
    // limit.
    static bool checkFileSizeLimit(const std::string& path);

    // A new record of mine to the current receiver (the room, the mass-send
    // receiver `massSendUserId`, or the partner), sending, unread, with the
    // chat's read-once setting.
    MsgRef messageTo(const std::string& massSendUserId) const;
    // Stores the record (with the room) and hands it to the session.
    void storeAndSend(const MsgRef& msg);
    void handToSession(const MsgRef& msg);

    // The uploads started while a scope lives, in a mass send, are one run:
    // "ZP_SendComplete" once the last of them has ended. Outside a scope
    // every receiver's upload joins a run of one upload per receiver.
    class MassSendScope {
    public:
        explicit MassSendScope(ZPChatSendPipeline& pipeline);
        ~MassSendScope();
        MassSendScope(const MassSendScope&) = delete;
        MassSendScope& operator=(const MassSendScope&) = delete;

    private:
        ZPChatSendPipeline& pipeline_;
    };

    // Uploads a file no message waits for yet, under a key of its own:
    // `stored` gets the entry {"oUrl", "oFileName", "status"} once the file
    // is stored, `failed` runs when it is not (also at once for a missing
    // file). Neither runs once the screen has gone. Returns the key (empty
    // for a missing file).
    std::string uploadFile(const std::string& path, std::function<void(const nlohmann::json&)> stored,
                           std::function<void()> failed);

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

    // zpchat::kShowMsgNotification: a message sent elsewhere for this chat.
    void showMsg(const MsgRef& msg);
    // zpstore::kSendTimeOutNotification.
    void QV_onSendTimeout(const MsgRef& msg);
    // The local notice of this chat's read-once setting.
    void sendReadDelMsg(int64_t readDel);
    // The local notice of the partner's read-once setting `incoming`.
    void readReadDelMsg(const MsgRef& incoming);

private:
    // One mass send's uploads: how many were started and how many ended.
    struct MassSendRun {
        std::size_t started = 0;
        std::size_t ended = 0;
        // No further upload joins it.
        bool closed = false;
    };
    struct Pending {
        MsgRef msg; // null for a file uploaded before its message
        std::shared_ptr<OBSHanderToolUpload> upload;
        std::shared_ptr<MassSendRun> run;
        std::function<void(const nlohmann::json&)> stored;
        std::function<void()> failed;
    };

    MsgRef buildMessage(const std::string& receiver) const;
    std::string receiverFor(const std::string& massSendUserId) const;
    // Stores, shows and uploads a media record.
    void storeShowAndUpload(const MsgRef& msg, const std::string& path);
    // Starts the upload of `path` under `key` (pending_ holds its entry).
    // False when the file is missing (the entry is gone again).
    bool startUpload(const std::string& key, const std::string& path);
    // The run a mass-send upload joins now.
    std::shared_ptr<MassSendRun> joinRun();
    void uploadEnded(const std::shared_ptr<MassSendRun>& run);
    void endRunIfDone(const std::shared_ptr<MassSendRun>& run);
    // A pending upload failed: its message is marked, its caller told.
    void uploadFailed(Pending pending);
    // Marks the message failed (stored) and redraws its cell.
    void markFailed(const MsgRef& msg);
    void redrawSendState(const MsgRef& msg);
    // A read-once setting notice (type 365): stored and shown, never sent.
    void storeAndShowReadDelNotice(const MsgRef& msg, std::optional<int> readDel);
    void openPasswordRedPacket(const std::string& text);
    // The reply of the API's uploads, made once and kept here, because the
    // object store's failure may fall back to the API's upload later. It
    // belongs to uploadOwner_ rather than to the screen, so the screen's
    // leaving stops none of the uploads' requests (cancelUploads and the
    // upload tool decide what becomes of them).
    std::weak_ptr<ZPServerResult> uploadReply();

    std::shared_ptr<ZPReply> uploadReply_;
    const std::shared_ptr<const int> uploadOwner_ = std::make_shared<const int>(0);
    std::map<std::string, Pending> pending_;
    // The run of the open scope, or of uploads outside one.
    std::shared_ptr<MassSendRun> scopeRun_;
    std::shared_ptr<MassSendRun> looseRun_;
    int scopeDepth_ = 0;
};
