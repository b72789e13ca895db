// The long-press menu's actions, the check boxes of multi-select mode, the
// multi-select bar with its sheets and confirmations, and the
// failed-message sheet.

#include "QV_ZPChat_QVViewController.h"

#include "AppPaths.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "Clock.h"
#include "FileInfo.h"
#include "Font.h"
#include "ZPChatNotifications.h"
#include "ZPLabel.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "Image.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "QCheckBox.h"
#include "QV_SkinManage.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextView.h"
#include "ZIDadaImageDownloader.h"
#include "ZPChatComposer.h"
#include "ZPChatRoomState.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Emoticon.h"
#include "ZPServer+History.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

using ZPActionsMsg = QV_ZPMessageObject;

// The collect type of a sticker added to my own emoticons.
constexpr uint64_t kZPActionsStickerCollect = 6;

// Compact on one line by default; a non-negative indent pretty-prints. With the `replace` handler,
// broken UTF-8 in a message becomes the replacement character; the default handler would throw out
// of the menu action.
std::string zpActionsJsonText(const nlohmann::json& value, int indent = -1) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool zpActionsIsHttp(const std::string& text) {
    auto lower = text.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// The pattern with each "%@" taking the next value.
std::string zpActionsFill(std::string pattern, const std::vector<std::string>& values) {
    // The search resumes behind each inserted value, so a nickname that itself contains "%@" is
    // not filled again: "%@ and %@" with "A%@" and "B" gives "A%@ and B". Surplus values are
    // dropped, and surplus placeholders stay as they are.
    size_t from = 0;
    for (const auto& value : values) {
        const size_t at = pattern.find("%@", from);
        if (at == std::string::npos) break;
        pattern.replace(at, 2, value);
        from = at + value.size();
    }
    return pattern;
}

// A name of its own for a downloaded video in the documents folder.
std::string zpActionsNewVideoPath() {
    // The engine is seeded once and kept between calls. Its 64 bits print as 16 hex digits, so a
    // name has 32 characters and fits the buffer with its terminator.
    static std::mt19937_64 random{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, "saved_video_%016llx.mp4", static_cast<unsigned long long>(random()));
    return platform::AppPaths::documents() + "/" + name;
}

// The bracketed text a merged record keeps of a kind it cannot carry.
std::string zpActionsFlatText(const ZPActionsMsg& msg) {
    auto bracketed = [](const std::string& text) { return "[" + text + "]"; };
    // Chosen by the record's current type, so a caller that turns the record into text must call
    // this before it changes `type`.
    switch (msg.typeValue()) {
    case ZPActionsMsg::kTypeExclusiveRedPacket: return bracketed(localized("ZPChatCard_ExclusiveRedPacket"));
    case ZPActionsMsg::kTypeRedPacket: return bracketed(localized("ZPredPacket"));
    case ZPActionsMsg::kTypeTransfer:
        return bracketed(localized("ZP_Transfer") + localized("Quvo_ZPMain_QuvoViewController_Message"));
    case ZPActionsMsg::kTypeAudioCallCancelled:
    case ZPActionsMsg::kTypeAudioCallEnded:
    case ZPActionsMsg::kTypeVideoCallCancelled:
    case ZPActionsMsg::kTypeVideoCallEnded:
    case ZPActionsMsg::kTypeVideoMeetingInvite:
    case ZPActionsMsg::kTypeAudioMeetingInvite: return bracketed(localized("ZP_AudioAndVideoCalls"));
    case ZPActionsMsg::kTypeGraphic:
    case ZPActionsMsg::kTypeGraphic2: return bracketed(localized("ZPGraphic"));
    case ZPActionsMsg::kTypeChatRecord: return bracketed(localized("ZP_ChatRecord"));
    default: return msg.getLastContent();
    }
}

// The kinds mergedRecordOf() carries with their own type and content; the rest are turned into
// plain text by zpActionsFlatText().
bool zpActionsKeptWhole(int type) {
    return type == ZPActionsMsg::kTypeText || type == ZPActionsMsg::kTypeImage || type == ZPActionsMsg::kTypeLocation ||
           type == ZPActionsMsg::kTypeGif || type == ZPActionsMsg::kTypeVideo;
}

} // namespace

// ---- the guard

bool QV_ZPChat_QVViewController::isNoAllowedOpearitionOnJinYanStatus() {
    return roomState().isNoAllowedOpearitionOnJinYanStatus();
}

namespace {

// The guards every action runs first: the group's mute-all (its toast),
// then my own mute (its notice). True: the action stops.
bool zpActionsRefused(QV_ZPChat_QVViewController& chat) {
    // The short circuit matters: when mute-all refuses, my own mute is not asked, so the user does
    // not get a second notice for the same tap.
    return chat.roomState().refuseUnderMuteAll() || chat.showDisableSay();
}

// Cells report their row as a signed number, and the list may have shrunk since they were drawn.
// The negative test comes before the cast, which would turn -1 into a huge index. Callers must
// check for null.
std::shared_ptr<ZPActionsMsg> zpActionsAt(const QV_ZPChat_QVViewController& chat, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= chat.array.size()) {
        ZPLOG_DEBUG("chat actions: a row outside the list; ignored");
        return nullptr;
    }
    return chat.array[static_cast<size_t>(index)];
}

} // namespace

// ---- the long-press menu

void QV_ZPChat_QVViewController::chatCellReplyIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    // Nothing is sent here. The action only prepares the composer: `hisReplyMsg` holds the
    // readable quote and `objToMsg` the quoted message as JSON.
    if (zpActionsRefused(*this)) return;
    const auto msg = zpActionsAt(*this, index);
    if (!msg) return;
    auto& input = composer();
    if (input.recordBtnLeft && input.recordBtnLeft->isSelected()) recordSwitch();
    if (input.messageText) input.messageText->becomeFirstResponder();
    if (input.recordBtnLeft) {
        // The button belongs to this screen's own composer, so a strong reference in its handler
        // would keep the screen alive.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        input.recordBtnLeft->setBackgroundImage(QV_SkinManage::imageNamed("chat_back_reply"));
        // The earlier handlers must go first. Otherwise a tap would also run the button's former
        // action, and each further reply would stack another handler.
        input.recordBtnLeft->removeTargets();
        input.recordBtnLeft->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).composer().onBackForRecordBtnLeft();
        });
    }
    // Reads as the localized reply word, the sender, a colon and the kind of message; a sender
    // without a name leaves that part empty.
    hisReplyMsg = localized("ZP_Reply") + msg->fromUserName.value_or(std::string()) + ":" + msg->getTypeName();
    input.getTextViewWatermark();
    // The quoted message's wire form (a copy builds it: the list's record
    // keeps its own).
    objToMsg = zpActionsJsonText(msg->copy()->toDictionary());
}

// Deletes for me only. The row goes from the list and the local store at once, without waiting for
// the server's answer.
void QV_ZPChat_QVViewController::chatCellDeleteIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    if (zpActionsRefused(*this)) return;
    const auto msg = zpActionsAt(*this, index);
    // Without an id the server could not be told which message is meant, so nothing is removed
    // locally either.
    if (!msg || !msg->messageId) return;
    const std::string id = *msg->messageId;
    removeMessages({msg});
    auto& server = ZPServer::sharedServer();
    // Inside a course the message is part of the course's content, so the course is updated and
    // the chat history request below is not made.
    if (!courseId.empty()) {
        server.emoticons().QV_userCourseUpdateWithCourseId(courseId, std::nullopt, std::nullopt, id, courseReply());
        return;
    }
    // chatCellWithdrawIndexNum() stores a row here and uses the same deleteReply(); -1 says that
    // no row is being recalled.
    withdrawIndex = -1;
    // The number is the chat kind, 2 for a group and 1 for a one-to-one chat; the room id goes
    // along only for a group.
    server.history().QV_vornelDeleteMsgWithMsgId(id, isGroup() ? 2 : 1, kDeleteForMe,
                                       isGroup() ? roomJid : std::optional<std::string>(), deleteReply());
}

// The keyboard goes before the guards run, so it is hidden even when forwarding is then refused.
void QV_ZPChat_QVViewController::chatCellRelayIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    hideKeyboard(true);
    if (zpActionsRefused(*this)) return;
    const auto msg = zpActionsAt(*this, index);
    if (!msg) return;
    auto picker = std::make_shared<QV_ZPRelay_QVVC>();
    picker->relayMsgArray = {msg};
    ZPNavigation::push(picker);
}

// Builds one entry for the favourites request. The chat's single actions pass `withUrl` true,
// which repeats the content under "url"; the multi-select bar passes false.
nlohmann::json QV_ZPChat_QVViewController::favoriteEntry(const QV_ZPMessageObject& msg, uint64_t collectType,
                                                         bool withUrl) const {
    const std::string content = msg.content.value_or(std::string());
    nlohmann::json entry = {{"msg", content}, {"type", std::to_string(collectType)}, {"collectType", 0}};
    // A sticker is collected for its picture and not as a message, so its entry does not carry the
    // message id.
    if (collectType != kZPActionsStickerCollect && msg.messageId) entry["msgId"] = *msg.messageId;
    // Relies on isGroup() being true only when `roomJid` holds a value.
    if (isGroup()) entry["roomJid"] = *roomJid;
    if (withUrl) entry["url"] = content;
    return entry;
}

void QV_ZPChat_QVViewController::chatCellFavoritIndexNumType(QV_ZPBaseChat_QVCell&, int32_t index, uint64_t type) {
    if (zpActionsRefused(*this)) return;
    const auto msg = zpActionsAt(*this, index);
    if (!msg) return;
    // A sticker already among my favourites, matched by its address, gets a tip and no request.
    // The check uses the locally held profile; if its favourites are not an array, the request is
    // sent unchecked.
    if (type == kZPActionsStickerCollect) {
        const std::string content = msg->content.value_or(std::string());
        const auto& me = ZPServer::sharedServer().myself;
        if (me && me->profile().favorites.is_array()) {
            for (const auto& sticker : me->profile().favorites) {
                if (!sticker.is_object() || !sticker.contains("url")) continue;
                if (ZPTextOrJson(sticker["url"]) == content) {
                    ZPMyTools::showTipView(localized("ZP_ExpressionAdded"));
                    return;
                }
            }
        }
    }
    // The request takes a list; the inner braces make a list of one.
    ZPServer::sharedServer().emoticons().QV_addFavoriteWithEmoji({favoriteEntry(*msg, type, true)}, favouriteReply());
}

// Only asks the server for the recall. The list stays unchanged here; once the server has
// answered, recallDidAnswer() sends the recall message to the chat.
void QV_ZPChat_QVViewController::chatCellWithdrawIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    if (zpActionsRefused(*this) || sendMsgCheck()) return;
    const auto msg = zpActionsAt(*this, index);
    if (!msg || !msg->messageId) return;
    // The reply names the message by the id this request carries.
    withdrawIndex = index;
    // The delete kind and the message id travel as post values, and recallDidAnswer() reads both
    // back from the request, so they must stay in it.
    ZPServer::sharedServer().history().QV_vornelDeleteMsgWithMsgId(*msg->messageId, isGroup() ? 2 : 1, kDeleteRecall,
                                                         isGroup() ? roomJid : std::optional<std::string>(),
                                                         deleteReply());
}

// Switches the whole list into multi-select mode, whichever row was pressed; that row is not
// ticked by it. leaveSelectMore() undoes each change made here.
void QV_ZPChat_QVViewController::chatCellSelectMoreIndexNum(QV_ZPBaseChat_QVCell&, int32_t) {
    hideKeyboard(true);
    if (zpActionsRefused(*this)) return;
    isSelectMore = true;
    // The footer can be rebuilt while the screen lives. A bar that still hangs in an old footer
    // would not be visible, so it is made anew for the current one.
    if (!selectMoreView || !qv_tableFooter || selectMoreView->superview() != qv_tableFooter) createSelectMoreView();
    // Checked again because createSelectMoreView() leaves no bar when there is no footer.
    if (selectMoreView) {
        selectMoreView->setHidden(false);
        if (qv_tableFooter) qv_tableFooter->bringSubviewToFront(selectMoreView);
    }
    if (qv_gotoBackBtn) {
        // The back button serves as the cancel key while the mode lasts: its picture gives way to
        // a title in the header's colour.
        qv_gotoBackBtn->setImage(nullptr);
        qv_gotoBackBtn->setTitle(localized("ZP_Cencal"));
        if (qv_headerTitle) qv_gotoBackBtn->setTitleColor(qv_headerTitle->textColor());
        qv_gotoBackBtn->titleLabel()->setFont(platform::Font::systemFont(kBackTitleFontSize));
        // Wide enough for its title; the image's width back when it leaves.
        auto frame = qv_gotoBackBtn->frame();
        // Saved before the frame grows, since leaveSelectMore() restores exactly this width.
        backButtonWidth_ = frame.width();
        // The button never gets narrower. At 40 wide, a title needing 50.3 gives 51 + 8 = 59,
        // while a title needing 20 gives 28 and the width stays 40.
        frame.size.width = std::max(frame.width(), std::ceil(qv_gotoBackBtn->sizeThatFits({200, frame.height()}).width) + 8);
        qv_gotoBackBtn->setFrame(frame);
    }
    if (tableView) tableView->reloadData();
}

void QV_ZPChat_QVViewController::leaveSelectMore() {
    isSelectMore = false;
    if (selectMoreView) selectMoreView->setHidden(true);
    if (qv_gotoBackBtn) {
        qv_gotoBackBtn->setTitle(std::string());
        qv_gotoBackBtn->setImage(QV_SkinManage::imageNamed(TGBaseViewController::kBackImage));
        // Zero means no width was saved, and the frame is left alone.
        if (backButtonWidth_ > 0) {
            auto frame = qv_gotoBackBtn->frame();
            frame.size.width = backButtonWidth_;
            qv_gotoBackBtn->setFrame(frame);
        }
    }
    // Emptied before the reload, so the rows are drawn again with no selection behind them.
    // Whoever still needs the selected messages must use them before calling this.
    selectMoreArr.clear();
    if (tableView) tableView->reloadData();
}

void QV_ZPChat_QVViewController::chatCellCheckBoxSelectIndexNumIsSelect(QV_ZPBaseChat_QVCell& cell, int32_t index,
                                                                        bool isSelect) {
    if (zpActionsRefused(*this)) return;
    const auto msg = zpActionsAt(*this, index);
    if (!msg) return;
    // The list may hold a new object for a message ticked earlier, so equal ids count as the same
    // message. Records without an id match only as the same object.
    auto sameMessage = [&](const MsgRef& m) { return m == msg || (m && m->messageId && m->messageId == msg->messageId); };
    // Read-once messages cannot be selected, which keeps them out of forwarding, collecting and
    // saving through the bar.
    if (isSelect && QV_ZPBaseChat_QVCell::isBurnMessage(*msg)) {
        // Unticking tells this screen again, with the box off.
        if (cell.checkBox) cell.checkBox->setChecked(false);
        AppDelegateHooks::shared().showAlert(localized("ZP_MessageBurningNo"));
        return;
    }
    // Ticking a message already held, or unticking one not held, changes nothing. That also makes
    // the extra call caused by switching the box off above harmless.
    const auto found = std::find_if(selectMoreArr.begin(), selectMoreArr.end(), sameMessage);
    if (isSelect && found == selectMoreArr.end()) selectMoreArr.push_back(msg);
    if (!isSelect && found != selectMoreArr.end()) selectMoreArr.erase(found);
}

void QV_ZPChat_QVViewController::chatCellResendIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    if (zpActionsRefused(*this)) return;
    if (!zpActionsAt(*this, index)) return;
    // The sheet later reports only the chosen button, so the row is kept here for actionSheet() to
    // post.
    indexNum = index;
    // The order of the titles is the contract with actionSheet(): 0 deletes, 1 sends again.
    actionSheetVC = QV_ZPActionSheet_QVVC::initWithImages(
        {}, {localized("ZP_Delete"), localized("QV_ZPBaseChat_QVCell_SendAngin")});
    actionSheetVC->qv_tag = kResendSheetTag;
    actionSheetVC->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(sharedSelf());
    presentViewController(actionSheetVC, false);
}

// ---- removing messages

std::string QV_ZPChat_QVViewController::removeMessages(const std::vector<MsgRef>& messages) {
    // Gathers the ids of the messages really removed, joined for one server request: of "7", "9"
    // and "12" with "9" no longer listed, the result is "7,12". An empty result tells the caller
    // to send nothing. `messages` must not be `array` itself, as erasing would break the loop.
    std::string ids;
    for (const auto& msg : messages) {
        if (!msg || !msg->messageId) continue;
        // Searched by id, not by object, because the selection may hold an older object than the
        // list does.
        const auto at = std::find_if(array.begin(), array.end(),
                                     [&](const MsgRef& m) { return m && m->messageId == msg->messageId; });
        // No longer listed: neither removed nor sent.
        if (at == array.end()) continue;
        if (!ids.empty()) ids += ",";
        ids += *msg->messageId;
        // Keeps the record alive after the erase, which invalidates `at`; its stored row is
        // deleted last.
        const MsgRef listed = *at;
        // Only the newest message feeds the summary. When several go, each removal looks at the
        // list as it is by then: from A, B, C, removing B and C in either order ends with A as the
        // summary.
        if (at + 1 == array.end()) {
            if (at != array.begin()) {
                // The conversation's summary falls back to the message before.
                const MsgRef& before = *(at - 1);
                if (lastMsg) lastMsg->content = before->content;
                // Set before updateLastSend(), which runs on this record and not on the one being
                // removed.
                if (isGroup()) before->isGroup = true;
                before->updateLastSend(0);
            } else {
                // The only message: the summary is left empty.
                if (lastMsg) lastMsg->content = std::string();
                if (auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(chatId())) {
                    row->content = std::string();
                    row->updateLastContent();
                }
            }
        }
        array.erase(at);
        listed->deleteRow();
    }
    // One reload after the loop, however many messages went.
    if (tableView) tableView->reloadData();
    return ids;
}

// ---- the multi-select bar

void QV_ZPChat_QVViewController::createSelectMoreView() {
    // The old bar leaves its footer first, or two bars could lie on top of each other.
    if (selectMoreView) selectMoreView->removeFromSuperview();
    selectMoreView.reset();
    if (!qv_tableFooter) return;
    selectMoreView = std::make_shared<platform::View>(qv_tableFooter->bounds());
    // Shown while multi-select mode lasts (also when the footer is rebuilt in it).
    selectMoreView->setHidden(!isSelectMore);
    selectMoreView->setBackgroundColor(platform::Color::whiteColor());
    qv_tableFooter->addSubview(selectMoreView);
    constexpr int count = static_cast<int>(std::size(kSelectMoreKeyImages));
    // The free width is split into one gap more than there are keys, so the outer margins equal
    // the gaps between keys. Four keys 40 wide on a 360 screen would give (360 - 160) / 5 = 40.
    const double gap = (platform::Screen::width() - kSelectMoreKeySide * count) / (count + 1);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    double x = gap;
    for (int i = 0; i < count; ++i) {
        auto key = std::make_shared<platform::Button>(
            platform::Rect(x, kSelectMoreKeyTop, kSelectMoreKeySide, kSelectMoreKeySide));
        key->setBackgroundImage(QV_SkinManage::imageNamed(kSelectMoreKeyImages[i]));
        // The tag is the key's place in kSelectMoreKeyImages, and selectMoreViewBtnAction() picks
        // the action by it. Reordering the pictures without the cases there would swap the
        // actions.
        key->setTag(i);
        key->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto self = weak.lock())
                static_cast<QV_ZPChat_QVViewController&>(*self).selectMoreViewBtnAction(
                    static_cast<platform::Button&>(control));
        });
        selectMoreView->addSubview(key);
        x = key->frame().maxX() + gap;
    }
}

namespace {

// The tag is what actionSheet() uses to tell which sheet was answered, so each kind of sheet needs
// its own.
void zpActionsPresentSheet(QV_ZPChat_QVViewController& chat, int64_t tag, std::vector<std::string> names) {
    chat.actionSheetVC = QV_ZPActionSheet_QVVC::initWithImages({}, std::move(names));
    chat.actionSheetVC->qv_tag = tag;
    chat.actionSheetVC->delegate = std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(chat.sharedSelf());
    chat.presentViewController(chat.actionSheetVC, false);
}

// Cancel is button 0 and the confirming button is 1; alertView() acts only on 1. The alert is also
// kept in `actionAlert` until it is answered.
void zpActionsPresentAlert(QV_ZPChat_QVViewController& chat, long tag, const std::string& message,
                           const std::string& confirm) {
    auto alert = std::make_shared<AppAlert>();
    alert->message = message;
    alert->buttons = {localized("ZP_Cencal"), confirm};
    alert->tag = tag;
    alert->delegate = std::static_pointer_cast<AppAlertDelegate>(chat.sharedSelf());
    chat.actionAlert = alert;
    AppDelegateHooks::shared().presentAlert(alert);
}

} // namespace

void QV_ZPChat_QVViewController::selectMoreViewBtnAction(platform::Button& key) {
    // The selection is in the order of ticking; forwarding and merging need the order of sending.
    // A message without a time counts as 0 and comes first, and equal times keep their ticking
    // order.
    std::stable_sort(selectMoreArr.begin(), selectMoreArr.end(), [](const MsgRef& a, const MsgRef& b) {
        return (a ? a->timeSend.value_or(0) : 0) < (b ? b->timeSend.value_or(0) : 0);
    });
    if (selectMoreArr.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_PleaseSelectTheMessageRecord"));
        return;
    }
    switch (key.tag()) {
    case 0:
        zpActionsPresentSheet(*this, kForwardSheetTag, {localized("ZP_OneByOneForward"), localized("ZP_MergeAndForward")});
        return;
    case 1: zpActionsPresentAlert(*this, kFavoriteAlertTag, localized("ZP_CollectedType"), localized("ZP_Collection")); return;
    case 2: {
        // Must run before leaveSelectMore(), which empties the selection. The returned ids leave
        // out messages that are no longer listed.
        const std::string ids = removeMessages(selectMoreArr);
        if (!ids.empty()) {
            withdrawIndex = -1;
            ZPServer::sharedServer().history().QV_vornelDeleteMsgWithMsgId(
                ids, isGroup() ? 2 : 1, kDeleteForMe, isGroup() ? roomJid : std::optional<std::string>(), deleteReply());
        }
        if (isSelectMore) leaveSelectMore();
        return;
    }
    case 3: zpActionsPresentSheet(*this, kSaveSheetTag, {localized("ZP_SaveToTheAlbum")}); return;
    default: return;
    }
}

// ---- the sheets

void QV_ZPChat_QVViewController::actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) {
    // A tag not known here is taken as the call sheet's.
    switch (sheet.qv_tag) {
    case kForwardSheetTag: forwardSheetChoice(index); return;
    case kSaveSheetTag: saveSheetChoice(index); return;
    case kResendSheetTag: {
        // The row kept when the sheet opened is posted, and the observers of these notifications
        // do the work. A choice other than 0 or 1 does nothing.
        if (index == 1) platform::post(zpchat::kResendMsgNotification, indexNum);
        else if (index == 0) platform::post(zpchat::kDeleteMsgNotification, indexNum);
        return;
    }
    default: callSheetChoice(index); return;
    }
}

// Packs the messages into one new chat-record message. Its content is a JSON array of strings,
// each string being the JSON text of one message, so a reader has to parse twice. The order is the
// one given; selectMoreViewBtnAction() has sorted the selection before.
QV_ZPChat_QVViewController::MsgRef
QV_ZPChat_QVViewController::mergedRecordOf(const std::vector<MsgRef>& messages) const {
    nlohmann::json records = nlohmann::json::array();
    for (const auto& msg : messages) {
        if (!msg) continue;
        // The changes below are made on a copy, so the messages in the chat keep their type,
        // content and file.
        auto copy = msg->copy();
        if (!zpActionsKeptWhole(copy->typeValue())) {
            // The text must be taken while the copy still has its own type; after the next line it
            // would be treated as plain text.
            copy->content = zpActionsFlatText(*copy);
            copy->type = ZPActionsMsg::kTypeText;
            copy->setFileName(std::string());
        } else if (copy->fileName() && !copy->fileName()->empty() && !zpActionsIsHttp(*copy->fileName())) {
            // A path on this device means nothing to the reader.
            copy->setFileName(std::string());
        }
        records.push_back(zpActionsJsonText(copy->toDictionary()));
    }
    auto record = std::make_shared<ZPActionsMsg>();
    record->type = ZPActionsMsg::kTypeChatRecord;
    // `objectId` carries the record's title: a fixed one for a group, else one naming the partner
    // and me, in that order.
    if (isGroup()) {
        record->objectId = localized("ZP_GroupChatLogs");
    } else {
        const auto& me = ZPServer::sharedServer().myself;
        record->objectId = zpActionsFill(localized("ZP_GroupChat%@And%@"),
                                         {chatPerson_ ? chatPerson_->userNickname : std::string(),
                                          me ? me->userNickname : std::string()});
    }
    record->content = zpActionsJsonText(records, 2);
    record->fromUserId = ZPXMPP::myUserId();
    record->setTimeSend(platform::wallNow());
    return record;
}

// Choice 1 forwards one merged record, choice 0 the messages one by one; another choice, such as a
// dismissal, opens nothing. Multi-select mode is not left here.
void QV_ZPChat_QVViewController::forwardSheetChoice(int index) {
    std::vector<MsgRef> forwarded;
    if (index == 1) forwarded = {mergedRecordOf(selectMoreArr)};
    else if (index == 0) forwarded = selectMoreArr;
    else return;
    auto picker = std::make_shared<QV_ZPRelay_QVVC>();
    picker->relayMsgArray = std::move(forwarded);
    ZPNavigation::push(picker);
}

// Saves nothing yet: the confirmation says that only some kinds are saved, and alertView() does
// the work.
void QV_ZPChat_QVViewController::saveSheetChoice(int index) {
    if (index != 0) return;
    zpActionsPresentAlert(*this, kSaveAlertTag, localized("ZP_SaveOnlyPictureMessages"), localized("ZP_Save"));
}

// ---- the confirmations

void QV_ZPChat_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    if (!alert) return;
    // Released before the button is looked at, so cancelling lets go of the alert as well.
    if (alert == actionAlert) actionAlert.reset();
    if (buttonIndex != 1) return;
    if (alert->tag == kFavoriteAlertTag) {
        std::vector<nlohmann::json> entries;
        for (const auto& msg : selectMoreArr) {
            if (!msg) continue;
            // Kinds without a collect type are passed over silently, so fewer entries than
            // selected messages may be sent.
            if (const auto type = QV_ZPBaseChat_QVCell::collectType(msg->typeValue()))
                entries.push_back(favoriteEntry(*msg, *type, false));
        }
        ZPServer::sharedServer().emoticons().QV_addFavoriteWithEmoji(entries, favouriteReply());
        return;
    }
    // Confirmations with other tags end here; below this line only saving to the album is left.
    // Selected messages that are neither pictures nor videos are skipped.
    if (alert->tag != kSaveAlertTag) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    for (const auto& msg : selectMoreArr) {
        if (!msg) continue;
        // My own file inside my folders, a received one's plain name among
        // my downloads, else a web address.
        const std::string source = FileInfo::messageMediaSource(msg->fileName(), msg->content, msg->getIsMySend());
        // Not starting with a slash also holds for an empty source, so both branches below test
        // for empty before they look at this.
        const bool web = !source.starts_with('/');
        if (msg->typeValue() == ZPActionsMsg::kTypeImage) {
            if (source.empty()) {
                ZPLOG_INFO("chat actions: a picture that is neither a web address nor a file of mine; not saved");
            } else if (!web) {
                if (auto image = platform::Image::fromFile(source)) saveImageToPhotos(image);
            } else {
                // The answer may come after the screen has closed, hence the weak reference. A
                // late, failed or empty download is dropped without a tip.
                ZIDadaImageDownloader::shareDownlader().downBitmapWithURL(
                    source, nullptr,
                    [weak](const platform::ImageRef& image, const std::string&, const std::optional<ZIDadaError>& error,
                           bool) {
                        auto self = weak.lock();
                        if (!self || !image || error) return;
                        static_cast<QV_ZPChat_QVViewController&>(*self).saveImageToPhotos(image);
                    },
                    kZIDadaDefaultOptions, nullptr);
            }
        } else if (msg->typeValue() == ZPActionsMsg::kTypeVideo) {
            if (source.empty())
                ZPLOG_INFO("chat actions: a video that is neither a web address nor a file of mine; not saved");
            else if (web)
                playerDownload(source);
            else
                saveVideo(source);
        }
    }
    // Left at once, while downloads may still run; they hold their own data and do not need the
    // selection.
    if (isSelectMore) leaveSelectMore();
}

// ---- saving to the album

void QV_ZPChat_QVViewController::saveImageToPhotos(const platform::ImageRef& image) {
    if (!image) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The result comes back later. If the screen is gone by then, the tip is simply not shown.
    platform::PhotoLibrary::saveImage(image, [weak](const platform::PhotoLibrary::SaveResult& result) {
        if (auto self = weak.lock())
            static_cast<QV_ZPChat_QVViewController&>(*self).imageDidFinishSaving(result.error ==
                                                                                 platform::PhotoLibrary::SaveError::None);
    });
}

// Runs once for each picture, so saving three pictures shows three tips.
void QV_ZPChat_QVViewController::imageDidFinishSaving(bool saved) {
    ZPMyTools::showTipView(saved ? localized("ZP_SaveSuessed") : localized("ZP_SaveFiled"));
}

// A video is first downloaded to a file of its own, since saveVideo() takes a path. It is reached
// for sources that are not absolute paths, so the scheme still has to be checked.
void QV_ZPChat_QVViewController::playerDownload(const std::string& url) {
    if (!zpActionsIsHttp(url)) {
        ZPLOG_INFO("chat actions: a video address that is not http(s); not downloaded");
        return;
    }
    const std::string path = zpActionsNewVideoPath();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::HttpClient::shared().start(platform::HttpRequest::download(url, path),
                                         [weak, path](const platform::HttpResponse& response) {
                                             if (!response.isSuccess()) {
                                                 ZPLOG_INFO("chat actions: a video download failed; not saved");
                                                 // A failed download may have left part of the file
                                                 // under this path; it is removed so that it does not
                                                 // stay in the documents folder.
                                                 std::remove(path.c_str());
                                                 return;
                                             }
                                             auto self = weak.lock();
                                             if (!self) return;
                                             // The path reported by the client comes first; the
                                             // requested one is used when it reports none.
                                             static_cast<QV_ZPChat_QVViewController&>(*self).saveVideo(
                                                 response.downloadedFile.empty() ? path : response.downloadedFile);
                                         });
}

// ---- the server's answer to a recall

void QV_ZPChat_QVViewController::recallDidAnswer(const std::shared_ptr<QV_ZPConnection>& request) {
    // Deletions for me are answered through the same reply as recalls, so the request's own
    // "delete" value decides. Only a recall goes on to tell the chat.
    if (!request || ZPInteger(request->postValue("delete")) != kDeleteRecall) return;
    // The id the request named: the list may have changed while it waited.
    const std::string recalledId = ZPTextOrJson(request->postValue("messageId"));
    if (recalledId.empty()) return;
    QV_ZPProgressIndicator::sharedInstance()->start();
    // The recall travels as an ordinary message of the recall type whose content is the id of the
    // message to take back.
    auto msg = std::make_shared<QV_ZPMessageObject>();
    msg->setTimeSend(platform::wallNow());
    msg->fromUserId = ZPXMPP::myUserId();
    if (isGroup()) {
        msg->isGroup = true;
        msg->fromUserName = userNickName;
        msg->toUserId = *roomJid;
    } else {
        const auto& me = ZPServer::sharedServer().myself;
        msg->fromUserName = me ? me->userNickname : std::string();
        msg->toUserId = chatPerson_ ? chatPerson_->userId : std::string();
    }
    msg->content = recalledId;
    msg->type = QV_ZPMessageObject::kTypeRecall;
    msg->isSend = 0;
    // Neither stored nor shown: its receipt finishes the recall.
    ZPXMPP::sharedInstance().sendMessage(msg, roomJid);
}
