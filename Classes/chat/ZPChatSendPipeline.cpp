/*
 * Turns texts, pictures, media and files into message records, stores them and hands them to the
 * chat session. A text goes out in one pass, while a local file is first shown in the list, then
 * uploaded, and is sent only when its address comes back. The link between those two halves is the
 * pending_ map: an entry is put in before an upload starts and taken out by whichever result
 * arrives first, so a later result for the same key finds nothing. Uploads of a mass send also
 * count into a shared run that decides when the completion tip appears. The callers run the
 * pre-send check before media; only the text path runs it itself.
 */
#include "ZPChatSendPipeline.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Application.h"
#include "CaptureDevices.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "OBSHanderTool.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_EmojiTextAttachment.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "TextView.h"
#include "Url.h"
#include "Uuid.h"
#include "ZPChatComposer.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPReply.h"
#include "ZPServer+Wallet.h"
#include "ZPSystemAccounts.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <algorithm>
#include <cctype>

namespace {

using ZPChatSendMsg = QV_ZPMessageObject;

// The last path component.
std::string zpChatSendLastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // A path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name without its folder and extension: the content a media
// record carries until its upload.
std::string zpChatSendBareName(const std::string& path) {
    std::string name = zpChatSendLastComponent(path);
    const auto dot = name.find_last_of('.');
    // Only the last extension goes, so "/tmp/a.b.jpg" gives "a.b". The dot > 0 test keeps a name
    // such as ".hidden" whole instead of leaving it empty.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// An empty text counts as only spaces too, because all_of is true for an empty range. Tabs and
// line breaks count as content.
bool zpChatSendOnlySpaces(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool zpChatSendEqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts are needed: tolower is undefined for a negative char, which bytes above 127
        // can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

constexpr double kZPChatSendBytesPerMiB = 1048576.0;
// A red packet already taken.
constexpr int64_t kZPChatSendPacketTaken = 2;

} // namespace

ZPChatSendPipeline::ZPChatSendPipeline(QV_ZPChat_QVViewController& owner) : ZPChatPart(owner) {}

// Failing the waiting messages reaches into screen and state, so both must still be usable when
// this part is destroyed.
ZPChatSendPipeline::~ZPChatSendPipeline() { cancelUploads(); }

// ---- the pre-send check

bool ZPChatSendPipeline::checkCameraLimits() {
    auto& devices = platform::CaptureDevices::shared();
    if (devices.cameraCount() == 0) {
        AppDelegateHooks::shared().showAlert(localized("ZP_CameraBad"));
        return false;
    }
    // Only a refusal or a restriction stops the user here; any other status falls through to true.
    const auto status = devices.authorizationStatus(platform::CaptureMediaType::Video);
    if (status == platform::CaptureAuthorization::Restricted || status == platform::CaptureAuthorization::Denied) {
        auto alert = platform::AlertController::make(localized("ZP_CameraNotTake"), "");
        alert->addAction({localized("Quvo_ZPSetting_QuvoVC_Set"), platform::AlertActionStyle::Default, [] {
                              auto& app = platform::Application::shared();
                              if (app.canOpenURL(platform::Application::kOpenSettingsURL))
                                  app.openURL(platform::Application::kOpenSettingsURL);
                          }});
        alert->addAction({localized("ZP_Cencal"), platform::AlertActionStyle::Cancel, {}});
        screen.presentViewController(alert, true);
        return false;
    }
    return true;
}

bool ZPChatSendPipeline::sendMsgCheck() {
    auto& session = ZPXMPP::sharedInstance();
    // The login is only started here. The check does not wait for it and its result does not block
    // this send.
    if (session.isLogined == -1) session.login();
    const auto& person = state.chatPerson();
    if (state.roomJid) {
        // The message stays empty while nothing blocks the room. Later tests overrule earlier
        // ones, so a disabled room shows ZP_GroupNotUse even if a status or connection message was
        // already chosen.
        std::string message;
        const int64_t status = ZPInteger(state.groupStatus);
        if (status == 1) message = "ZP_OutOfTheGroup1";
        if (status == 2) message = "ZP_DissolutionGroup1";
        // Reconnecting is tried only when neither group status applies, so a room the user has
        // left or that was dissolved is not joined again.
        if (message.empty() && (!state.chatRoom || !state.chatRoom->isConnected) && person) {
            auto& pool = session.roomPool();
            // The old pool entry is removed before joining again. The current send is still
            // refused, even though the new join is under way, and the user has to send again.
            pool.delRoom(person->userId);
            state.chatRoom = pool.joinRoom(person->userId, person->userNickname, false);
            message = "ZP_GroupConnectionFailed";
        }
        if (state.isDisable) message = "ZP_GroupNotUse";
        if (message.empty()) return false;
        screen.hideKeyboard(false);
        ZPServer::sharedServer().showMsg(localized(message));
        return true;
    }
    // From here on the chat is not a room: it is a partner chat or a mass send.
    if (person) {
        const int64_t id = ZPIntegerOfText(person->userId);
        if (zpaccount::isSystemIdOrFirstUserId(id)) return false; // a system account is never blocked
    }
    if (state.isGroupMessages) return false;
    if (state.isBeenBlack > 0) {
        AppDelegateHooks::shared().showAlert(localized("TO_BLACKLIST"));
        return true;
    }
    return false;
}

// ---- building

std::string ZPChatSendPipeline::receiverFor(const std::string& massSendUserId) const {
    // The room takes precedence over a mass-send receiver, and that over the partner. The
    // dereference relies on isGroup() being true only while roomJid is set. Without a partner the
    // result is an empty id.
    if (state.isGroup()) return *state.roomJid;
    if (state.isGroupMessages) return massSendUserId;
    return state.chatPerson() ? state.chatPerson()->userId : std::string();
}

// Makes a fresh record on each call, so the receivers of a mass send never share one. Type,
// content and size are left to the caller, and so is storing it.
ZPChatSendPipeline::MsgRef ZPChatSendPipeline::buildMessage(const std::string& receiver) const {
    auto msg = std::make_shared<ZPChatSendMsg>();
    msg->setTimeSend(platform::wallNow());
    const auto& myself = ZPServer::sharedServer().myself;
    msg->fromUserId = myself ? myself->userId : std::string();
    msg->toUserId = receiver;
    msg->isGroup = state.isGroup();
    if (state.isGroup()) msg->fromUserName = state.userNickName;
    msg->isSend = 0;
    msg->isRead = 0;
    // The partner's setting is the default; a sender that must not use it overwrites the field
    // afterwards, as sendFile does.
    msg->isReadDel = state.chatPerson() ? ZPInteger32(state.chatPerson()->isOpenReadDel) : 0;
    return msg;
}

void ZPChatSendPipeline::handToSession(const MsgRef& msg) { ZPXMPP::sharedInstance().sendMessage(msg, state.roomJid); }

// ---- texts

ZPChatSendPipeline::TextOutcome ZPChatSendPipeline::sendIt(const std::string& text) {
    // The order matters: when showDisableSay() already refuses, sendMsgCheck() is skipped, and
    // with it its login, its rejoin and a second notice.
    if (screen.showDisableSay() || sendMsgCheck()) return TextOutcome::Blocked;
    // The ids of the mentioned members, separated by spaces. A member without an idStr gives its
    // numeric userId: members with idStr "a1" and userId 34 make "a1 34".
    std::string mentions;
    for (const auto& member : state.atMemberArray) {
        if (!member) continue;
        if (!mentions.empty()) mentions += ' ';
        mentions += member->idStr && !member->idStr->empty() ? *member->idStr : std::to_string(member->userId);
    }
    // Mentions and a quoted message share the one objectId field, so a quote replaces the
    // mentions.
    if (!state.objToMsg.empty()) mentions = state.objToMsg;
    if (zpChatSendOnlySpaces(text)) {
        screen.composer().doEndEdit();
        AppDelegateHooks::shared().showAlert(localized("ZP_CannotSendBlankMessage"));
        return TextOutcome::Blank;
    }
    // The whole mass send is finished inside this branch; the single-receiver code below must not
    // run for it.
    if (state.isGroupMessages) {
        // One record per receiver, none shown.
        for (const auto& receiver : state.userIds) {
            auto msg = buildMessage(receiver);
            msg->type = state.objToMsg.empty() ? ZPChatSendMsg::kTypeText : ZPChatSendMsg::kTypeReply;
            msg->content = text;
            if (!mentions.empty()) msg->objectId = mentions;
            msg->insert(state.roomJid);
            handToSession(msg);
            ++state.groupMessagesIndex;
        }
        state.groupMessagesIndex = 0;
        // The mentions and the quote are used up by the loop above and are cleared before
        // actionQuit() closes the screen.
        state.atMemberArray.clear();
        state.objToMsg.clear();
        screen.hideKeyboard(true);
        AppDelegateHooks::shared().showAlert(localized("ZP_SendComplete"));
        screen.actionQuit();
        return TextOutcome::MassSent;
    }
    auto msg = buildMessage(receiverFor({}));
    msg->type = state.objToMsg.empty() ? ZPChatSendMsg::kTypeText : ZPChatSendMsg::kTypeReply;
    msg->content = text;
    if (!mentions.empty()) msg->objectId = mentions;
    // The record is stored before the session gets it, so whatever the session later reports
    // concerns a message the store already has.
    msg->insert(state.roomJid);
    handToSession(msg);
    screen.QV_show_QVOneMsg(msg);
    // The sent text may also be the password of a packet waiting in this chat, so it is tried once
    // the message is out.
    openPasswordRedPacket(text);
    state.atMemberArray.clear();
    state.objToMsg.clear();
    if (const auto& person = state.chatPerson()) {
        // The saved draft is emptied along with the input, otherwise the sent text would remain as
        // the partner's last input.
        person->lastInput = std::string();
        person->updateLastInput();
    }
    return TextOutcome::Sent;
}

// Looks for a waiting red packet whose content equals the text, ignoring case, and opens at most
// one. The search runs from the end of the array, so with two equal passwords the packet added
// last is taken.
void ZPChatSendPipeline::openPasswordRedPacket(const std::string& text) {
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string me = myself ? myself->userId : std::string();
    for (auto it = state.orderRedPacketArray.rbegin(); it != state.orderRedPacketArray.rend(); ++it) {
        const auto& packet = *it;
        if (!packet || !zpChatSendEqualsIgnoringCase(packet->content.value_or(""), text)) continue;
        if (packet->fileSize.value_or(0) == kZPChatSendPacketTaken) continue;
        // In a partner chat the user's own packet is passed over; in a group it may be opened by
        // its sender.
        if (!packet->getIsGroup() && packet->fromUserId.value_or("") == me) continue;
        screen.hideKeyboard(false);
        ZPServer::sharedServer().wallet().QV_getRedPacketWithMsg(packet->objectId.value_or(""), screen.redPacketReply());
        return;
    }
}

void ZPChatSendPipeline::sendText() {
    auto input = screen.composer().messageText;
    if (!input || input->text().empty()) return;
    // The attributed text is converted first, because emoji sit in the input as attachments and
    // sendIt() expects plain text.
    const TextOutcome outcome = sendIt(getPlainString(input->attributedText()));
    // A blocked text stays in the input, so the user can send it again later.
    if (outcome == TextOutcome::Blocked) return;
    // Emptied: the mention marks and the quote go with the text.
    input->setAttributedText(platform::AttributedString());
    input->setText(std::string());
    if (outcome == TextOutcome::Sent) screen.composer().onBackForRecordBtnLeft();
    // After a mass send actionQuit() has already been called, so the table is not laid out again.
    if (outcome != TextOutcome::MassSent) screen.composer().setTableFooterFrame(*input);
}

// ---- images and media files

double ZPChatSendPipeline::fileSizeAtPath(const std::string& path) {
    // The division is done in double, so parts of a MiB count: 1572864 bytes give 1.5.
    const auto size = platform::FileSystem::fileSize(path);
    return size ? static_cast<double>(*size) / kZPChatSendBytesPerMiB : 0;
}

// Stores and shows an image record at once and lets the upload complete it. For "/tmp/cat.jpg" the
// content is "cat" until QV_doSendAfterUpload() puts the stored file's address there; the file
// name keeps the full path. The two location fields carry the width and height.
void ZPChatSendPipeline::sendImage(const std::string& path, int64_t width, int64_t height, const std::string& userId) {
    if (path.empty()) return;
    auto msg = buildMessage(receiverFor(userId));
    msg->type = ZPChatSendMsg::kTypeImage;
    msg->content = zpChatSendBareName(path);
    msg->setFileName(path);
    msg->location_x = static_cast<double>(width);
    msg->location_y = static_cast<double>(height);
    msg->isUpload = 0;
    storeShowAndUpload(msg, path);
}

bool ZPChatSendPipeline::checkFileSizeLimit(const std::string& path) {
    const auto& config = ZPServer::sharedServer().config;
    const int32_t limit = config ? config->uploadMaxSize : 0;
    // A missing configuration or a limit of 0 or less means no limit. With a limit of 20 a file of
    // exactly 20 MiB passes and one of 20.5 MiB is refused. A missing file measures 0 and passes
    // too; startUpload() is what reports it.
    if (limit <= 0 || fileSizeAtPath(path) <= limit) return true;
    std::string text = localized("ZPChatSend_FileTooLarge");
    const auto mark = text.find("%d");
    // The number is put in by hand in place of the first "%d", which is two characters long. A
    // translation without that mark is shown as it is.
    if (mark != std::string::npos) text.replace(mark, 2, std::to_string(limit));
    AppDelegateHooks::shared().showAlert(text);
    return false;
}

void ZPChatSendPipeline::sendMedia(const std::string& path, bool isVideo, const std::string& userId) {
    if (!checkFileSizeLimit(path)) return;
    if (path.empty()) return;
    auto msg = buildMessage(receiverFor(userId));
    // Video and audio differ only in the type; the rest of the path is the same as for an image.
    msg->type = isVideo ? ZPChatSendMsg::kTypeVideo : ZPChatSendMsg::kTypeAudio;
    msg->content = zpChatSendBareName(path);
    msg->setFileName(path);
    msg->location_x = 100;
    msg->location_y = 100;
    msg->isUpload = 0;
    storeShowAndUpload(msg, path);
}

void ZPChatSendPipeline::sendRemoteImage(const std::string& url, int64_t width, int64_t height) {
    if (url.empty()) return;
    // A file name of the address's kind; nothing is written there.
    std::string extension;
    if (auto parsed = platform::Url::parse(url)) {
        const std::string last = parsed->lastPathComponent();
        const auto dot = last.find_last_of('.');
        // Something must follow the dot: "cat.png" gives "png", while "cat" and "cat." leave the
        // extension empty.
        if (dot != std::string::npos && dot + 1 < last.size()) extension = last.substr(dot + 1);
    }
    // Despite its name this also stores and sends the record. It captures by reference, so it must
    // not be kept beyond this call.
    auto build = [&](const std::string& receiver) {
        auto msg = buildMessage(receiver);
        msg->type = ZPChatSendMsg::kTypeImage;
        msg->content = url;
        msg->setFileName(FileInfo::getUUIDFileName(extension));
        msg->location_x = static_cast<double>(width);
        msg->location_y = static_cast<double>(height);
        msg->insert(state.roomJid);
        handToSession(msg);
        return msg;
    };
    if (state.isGroupMessages) {
        // The returned records are dropped here, since a mass send shows none of them in the list.
        for (const auto& receiver : state.userIds) build(receiver);
        state.groupMessagesIndex = 0;
        AppDelegateHooks::shared().showAlert(localized("ZP_SendComplete"));
        return;
    }
    screen.QV_show_QVOneMsg(build(receiverFor({})));
}

void ZPChatSendPipeline::sendFile(const std::string& path, const std::string& userId) {
    if (!checkFileSizeLimit(path)) return;
    if (path.empty()) return;
    auto msg = buildMessage(receiverFor(userId));
    msg->type = ZPChatSendMsg::kTypeFile;
    // Unlike images and media, a file message holds its full path as content until the upload
    // replaces it.
    msg->content = path;
    msg->setFileName(path);
    msg->isUpload = 0;
    // Overrides the chat's read-once setting that buildMessage() has just filled in, so files are
    // not sent as read-once.
    msg->isReadDel = 0;
    storeShowAndUpload(msg, path);
}

void ZPChatSendPipeline::storeShowAndUpload(const MsgRef& msg, const std::string& path) {
    // Showing must come before the upload: a missing file fails the message before
    // uploadThenSend() returns, and redrawSendState() can only redraw a message that is already in
    // the list.
    msg->insert(state.roomJid);
    screen.QV_show_QVOneMsg(msg);
    uploadThenSend(msg, path);
}

ZPChatSendPipeline::MsgRef ZPChatSendPipeline::messageTo(const std::string& massSendUserId) const {
    return buildMessage(receiverFor(massSendUserId));
}

void ZPChatSendPipeline::storeAndSend(const MsgRef& msg) {
    msg->insert(state.roomJid);
    handToSession(msg);
}

// ---- mass-send runs

ZPChatSendPipeline::MassSendScope::MassSendScope(ZPChatSendPipeline& pipeline) : pipeline_(pipeline) {
    // Scopes may be nested. Only the outermost one makes a run, and the inner ones add their
    // uploads to it.
    if (pipeline_.scopeDepth_++ == 0) pipeline_.scopeRun_ = std::make_shared<MassSendRun>();
}

ZPChatSendPipeline::MassSendScope::~MassSendScope() {
    // An inner scope only lowers the depth; the run stays open until the outermost scope ends.
    if (--pipeline_.scopeDepth_ > 0) return;
    auto run = std::move(pipeline_.scopeRun_);
    pipeline_.scopeRun_.reset();
    // Closing comes before the check, because all uploads may already have ended, for example when
    // every file was missing. If some are still under way, the last uploadEnded() finishes the
    // run. A scope that started no upload says nothing.
    run->closed = true;
    pipeline_.endRunIfDone(run);
}

std::shared_ptr<ZPChatSendPipeline::MassSendRun> ZPChatSendPipeline::joinRun() {
    // Outside a mass send there is no run, and uploadEnded() ignores the null pointer.
    if (!state.isGroupMessages) return nullptr;
    std::shared_ptr<MassSendRun> run = scopeRun_;
    if (!run) {
        // One upload per receiver, as the senders are called once each.
        if (!looseRun_ || looseRun_->closed) looseRun_ = std::make_shared<MassSendRun>();
        run = looseRun_;
    }
    ++run->started;
    // A run without a scope closes itself when it has one upload per receiver. With three
    // receivers the third upload closes it, and a fourth would begin a new run.
    if (run == looseRun_ && run->started >= state.userIds.size()) run->closed = true;
    return run;
}

void ZPChatSendPipeline::uploadEnded(const std::shared_ptr<MassSendRun>& run) {
    if (!run) return;
    // Failed uploads count the same as sent ones, so one bad file cannot hold back the completion
    // tip.
    ++run->ended;
    endRunIfDone(run);
}

void ZPChatSendPipeline::endRunIfDone(const std::shared_ptr<MassSendRun>& run) {
    // The closed test prevents an early end: if the first of three files is missing, started and
    // ended are both 1 before the second upload joins.
    if (!run || !run->closed || run->started == 0 || run->ended < run->started) return;
    // Said once: a finished run takes no further count.
    run->started = 0;
    state.groupMessagesIndex = 0;
    ZPMyTools::showTipView(localized("ZP_SendComplete"));
}

// ---- uploads

bool ZPChatSendPipeline::startUpload(const std::string& key, const std::string& path) {
    const auto& person = state.chatPerson();
    std::optional<std::string> validTime;
    if (person && person->chatRecordTimeOut && !person->chatRecordTimeOut->empty()) validTime = person->chatRecordTimeOut;
    // An upload can outlast the screen, so its callback holds only a weak pointer and does nothing
    // once the screen is gone.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    // Set before handleUploadFile returns when the file is missing; a
    // storage failure comes later and is followed by the API's upload.
    auto missing = std::make_shared<bool>(false);
    auto upload = OBSHanderTool::handleUploadFile(
        path, validTime, key, uploadReply(),
        [weak](int status, const std::string& url, const std::string& fileName, const std::string& k) {
            // The uploader may report off the main loop.
            platform::RunLoop::main().post([weak, status, url, fileName, k] {
                auto self = weak.lock();
                // Other statuses are ignored here. The message keeps waiting for the API's upload,
                // whose outcome comes through uploadReply().
                if (!self || status != 1) return;
                auto& chat = static_cast<QV_ZPChat_QVViewController&>(*self);
                // The result is put in the same form as an entry of the API's reply, so both kinds
                // of upload go through one method.
                chat.sendPipeline().QV_doSendAfterUpload(
                    nlohmann::json{{"oUrl", url}, {"oFileName", fileName}, {"status", "1"}}, k);
            });
        },
        [missing](OBSHanderTool::FileFailure why, const std::string&) {
            if (why == OBSHanderTool::FileFailure::MissingFile) *missing = true;
        });
    if (*missing) return false;
    // Looked up with find and not with the index operator, which would create an empty entry if
    // the upload had already been settled.
    auto it = pending_.find(key);
    if (it != pending_.end()) it->second.upload = std::move(upload);
    return true;
}

void ZPChatSendPipeline::uploadThenSend(const MsgRef& msg, const std::string& path) {
    if (!msg || !msg->messageId || msg->messageId->empty()) {
        ZPLOG_WARN("chat send: an upload for a message without an id; not started");
        return;
    }
    const std::string key = *msg->messageId;
    Pending pending;
    pending.msg = msg;
    // The run is joined before the upload starts, so a failure during startUpload() is counted
    // against an upload already counted as started.
    pending.run = joinRun();
    pending_[key] = std::move(pending);
    if (startUpload(key, path)) return;
    ZPLOG_WARN("chat send: the media file is missing; the message fails");
    auto it = pending_.find(key);
    if (it == pending_.end()) return;
    // The entry is taken out of the map before the failure is handled, so nothing called from
    // there can find it or settle it a second time.
    Pending failed = std::move(it->second);
    pending_.erase(it);
    uploadFailed(std::move(failed));
}

std::string ZPChatSendPipeline::uploadFile(const std::string& path, std::function<void(const nlohmann::json&)> stored,
                                           std::function<void()> failed) {
    // The prefix sets these keys apart from the message ids used by uploadThenSend(). No run is
    // joined, so such an upload does not count towards the completion tip.
    const std::string key = "upload-" + platform::Uuid::randomLowercase();
    Pending pending;
    pending.stored = std::move(stored);
    pending.failed = std::move(failed);
    pending_[key] = std::move(pending);
    if (startUpload(key, path)) return key;
    ZPLOG_WARN("chat send: the file to upload is missing");
    auto it = pending_.find(key);
    if (it != pending_.end()) {
        Pending gone = std::move(it->second);
        pending_.erase(it);
        // For a missing file the failed callback runs before this method returns, so the caller
        // does not have the key yet at that point.
        uploadFailed(std::move(gone));
    }
    return {};
}

// Takes the entry by value, already removed from pending_. The run is told last, so the completion
// tip comes after the message is marked and the caller has been informed.
void ZPChatSendPipeline::uploadFailed(Pending pending) {
    if (pending.msg) markFailed(pending.msg);
    if (pending.failed) pending.failed();
    uploadEnded(pending.run);
}

void ZPChatSendPipeline::QV_doSendAfterUpload(const nlohmann::json& entry, const std::string& key) {
    auto it = pending_.find(key);
    if (it == pending_.end()) {
        ZPLOG_INFO("chat send: an upload result for no waiting message; dropped");
        return;
    }
    Pending pending = std::move(it->second);
    // Removing the entry here makes each key good for one result; a repeated one ends in the
    // branch above and cannot send the message twice.
    pending_.erase(it);
    // Success needs status 1 and a non-empty text in oUrl. A reply lacking either fails the
    // message, so none goes out without an address.
    const bool stored = entry.is_object() && ZPInteger(entry.value("status", nlohmann::json())) == 1 &&
                        entry.contains("oUrl") && entry["oUrl"].is_string() &&
                        !entry["oUrl"].get<std::string>().empty();
    if (!stored) return uploadFailed(std::move(pending));
    if (pending.msg) {
        // The content must be replaced before the hand-over, otherwise the receiver would get the
        // local file name instead of the address.
        pending.msg->content = entry["oUrl"].get<std::string>();
        pending.msg->updateIsUpload(true);
        handToSession(pending.msg);
    }
    if (pending.stored) pending.stored(entry);
    uploadEnded(pending.run);
}

std::weak_ptr<ZPServerResult> ZPChatSendPipeline::uploadReply() {
    // Made on the first upload and then reused. The handlers capture this, so the pipeline holds
    // the owning pointer and gives callers only a weak one.
    if (!uploadReply_) {
        uploadReply_ =
            zpreply(uploadOwner_)
                .onOk([this](const ZPReply::Request& request, const nlohmann::json& dict, const nlohmann::json&) {
                    QV_ZPProgressIndicator::sharedInstance()->stop();
                    uploadServletResult(request, dict);
                })
                .onFail([this](const ZPReply::Request& request, const nlohmann::json&) {
                    // The waiting message is failed first; the screen's general handling of a
                    // refused request follows.
                    QV_doUploadError(request);
                    QV_ZPChat_QVViewController::requestRefused(request);
                    return 0;
                })
                .onError([this](const ZPReply::Request& request, const ZPConnectionError&) {
                    QV_doUploadError(request);
                    QV_ZPChat_QVViewController::requestNotConnected(request);
                    return 0;
                })
                .reply();
    }
    return uploadReply_;
}

void ZPChatSendPipeline::uploadServletResult(const std::shared_ptr<QV_ZPConnection>& request,
                                             const nlohmann::json& dict) {
    if (!request) return;
    // The last non-empty of audios, images and videos wins; "others" only
    // when none of them has an entry.
    nlohmann::json entry;
    if (dict.is_object()) {
        // The search stops at the first list with an entry, so this order is the precedence. Only
        // the first entry of that list is used.
        for (const char* list : {"videos", "images", "audios", "others"}) {
            auto found = dict.find(list);
            if (found != dict.end() && found->is_array() && !found->empty()) {
                entry = found->front();
                break;
            }
        }
    }
    if (!entry.is_object()) {
        ZPLOG_WARN("chat send: the upload's reply names no file; the message fails");
        // A reply without a usable entry would leave the message waiting forever, so it is treated
        // as a failed upload.
        QV_doUploadError(request);
        return;
    }
    QV_doSendAfterUpload(entry, request->messageId);
}

void ZPChatSendPipeline::QV_doUploadError(const std::shared_ptr<QV_ZPConnection>& request) {
    if (!request) return;
    auto it = pending_.find(request->messageId);
    if (it == pending_.end()) {
        ZPLOG_INFO("chat send: an upload failure for no waiting message");
        return;
    }
    Pending pending = std::move(it->second);
    pending_.erase(it);
    uploadFailed(std::move(pending));
}

void ZPChatSendPipeline::cancelUploads() {
    // The map is emptied before anything is cancelled, so a result that arrives meanwhile finds no
    // entry. The explicit clear is there because a moved-from map has no guaranteed content.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [key, upload] : pending) {
        if (upload.upload) upload.upload->cancel();
        if (upload.msg) {
            ZPLOG_INFO("chat send: the chat closed during an upload; the message fails");
            // Only the message is marked here. The stored and failed callbacks are dropped without
            // being called, and the runs are not counted on, so no completion tip appears for a
            // closed chat.
            markFailed(upload.msg);
        }
    }
}

// ---- the send state in the list

void ZPChatSendPipeline::markFailed(const MsgRef& msg) {
    msg->isSend = -2;
    msg->updateIsSend(-2);
    redrawSendState(msg);
}

void ZPChatSendPipeline::redrawSendState(const MsgRef& msg) {
    if (!screen.tableView) return;
    // Goes from the newest row back, where a message just sent is usually found. The decrement
    // inside the condition keeps the unsigned index from wrapping: three rows visit 2, 1, 0, and
    // an empty list none.
    for (size_t row = state.array.size(); row-- > 0;) {
        // Compares the pointers, not the ids, so the list must hold the very same record object.
        if (state.array[row] != msg) continue;
        auto cell = std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(
            screen.tableView->cellForRowAtIndexPath({0, static_cast<int>(row)}));
        // Null when the table gives no cell for the row or one of another kind; there is then
        // nothing to redraw.
        if (cell) cell->drawIsSend();
        return;
    }
}

void ZPChatSendPipeline::QV_onSendTimeout(const MsgRef& msg) {
    if (!msg) return;
    // A recall that timed out also has a progress indicator to stop, and it is reported with an
    // alert instead of a redrawn row.
    if (msg->typeValue() == ZPChatSendMsg::kTypeRecall) {
        QV_ZPProgressIndicator::sharedInstance()->stop();
        AppDelegateHooks::shared().showAlert(localized("ZP_WithdrawFailed"));
        return;
    }
    // The send state is not changed here; the cell is drawn again from what the record already
    // says.
    redrawSendState(msg);
}

void ZPChatSendPipeline::showMsg(const MsgRef& msg) {
    if (!msg || !state.chatPerson()) return;
    // Both must hold: the record belongs to the open partner's table and was sent by the user.
    // Other messages are left alone.
    if (msg->getTableName() == state.chatPerson()->userId && msg->getIsMySend()) screen.QV_show_QVOneMsg(msg);
}

// ---- read-once notices (stored and shown, never sent)

void ZPChatSendPipeline::storeAndShowReadDelNotice(const MsgRef& msg, std::optional<int> readDel) {
    msg->isGroup = false;
    msg->type = ZPChatSendMsg::kTypeReadDelSetting;
    msg->content = std::string();
    msg->isSend = 1;
    msg->isRead = 1;
    msg->isReadDel = readDel;
    msg->insert(state.roomJid);
    screen.QV_show_QVOneMsg(msg);
}

void ZPChatSendPipeline::sendReadDelMsg(int64_t readDel) {
    const auto& person = state.chatPerson();
    if (!person) return;
    auto msg = std::make_shared<ZPChatSendMsg>();
    msg->setTimeSend(platform::wallNow());
    const auto& myself = ZPServer::sharedServer().myself;
    msg->fromUserId = myself ? myself->userId : std::string();
    msg->fromUserName = state.userNickName;
    msg->toUserId = person->userId;
    storeAndShowReadDelNotice(msg, static_cast<int>(readDel));
}

void ZPChatSendPipeline::readReadDelMsg(const MsgRef& incoming) {
    if (!incoming) return;
    // The notice is a new record with the sender and receiver copied over, so the incoming message
    // itself stays unchanged.
    auto msg = std::make_shared<ZPChatSendMsg>();
    msg->readTime = platform::wallNow();
    msg->fromUserId = incoming->fromUserId;
    msg->fromUserName = incoming->fromUserName;
    msg->toUserId = incoming->toUserId;
    storeAndShowReadDelNotice(msg, incoming->isReadDel);
}

