// The live room's room-control events (the live commands, as the session
// applied and announced them), its notices and chat lines as they arrive,
// and its requests with their replies. The session lets these events
// through only from the room itself or a system account
// (ZPXMPP+DispatchRules.cpp); here they are taken for this room's chat alone.

#include "QV_ZPLiveRoom_QVViewController.h"

#include "DMHeartFlyView.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ZPAccountNotifications.h"
#include "QV_AnimOperationManager.h"
#include "QV_BulletGroupView.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ZPImageLoader.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Live.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPSystemAccounts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

using Msg = QV_ZPMessageObject;

// A user id as a whole number (leading spaces and a sign allowed); nullopt
// when it is none.
std::optional<std::int64_t> liveIdNumber(const std::string& text) {
    // from_chars takes a minus but neither spaces nor a plus, so those are stepped over by hand: "
    // +42" gives 42. Text with no digits, or a number too large for 64 bits, sets ec and gives
    // nullopt.
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && text[at] == '+') ++at;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data() + at) return std::nullopt;
    return value;
}

// Ids are compared as numbers, so "007" and "7" are the same member. Two texts that are no numbers
// never match, even when equal; an empty id, such as myUserId() gives with no account, therefore
// matches nobody.
bool liveSameId(const std::string& a, const std::string& b) {
    const auto x = liveIdNumber(a);
    const auto y = liveIdNumber(b);
    return x && y && *x == *y;
}

} // namespace

// ---- chat lines and notices ----------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::newMsgCome(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    // Only visible lines whose toUserId is this room's jid go on; text lines are shown as they
    // are, tips only when they have content, and other types are left out.
    if (!msg || !msg->isVisible() || msg->toUserId.value_or("") != qv_jid()) return;
    const int type = msg->typeValue();
    if (type == Msg::kTypeText) {
        QV_show_QVOneMsg(msg);
        return;
    }
    if (type != Msg::kTypeTip || msg->content.value_or("").empty()) return;
    const auto sender = liveIdNumber(msg->fromUserId.value_or(""));
    // The system accounts' notices are labelled as the system's.
    if (sender && zpaccount::isSystemId(*sender)) {
        auto line = msg->copy();
        line->fromUserName = localized("ZPLiveVC_SystemMessage");
        QV_show_QVOneMsg(line);
        return;
    }
    QV_show_QVOneMsg(msg);
}

// ---- room-control events -------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::receiveRoomNotification(const ZPRoomChange& change) {
    if (!change.remind || qv_jid().empty() || change.roomJid != qv_jid()) return;
    const QV_ZPRoomRemind& remind = *change.remind;
    const std::string member = remind.toUserId.value_or("");
    switch (change.type) {
    case Msg::kTypeLiveBarrage:
        if (bulletView) bulletView->showNewBarrage(remind.content.value_or(""));
        break;
    case Msg::kTypeLiveGift: {
        const std::string giver = remind.userId.value_or("");
        if (liveSameId(giver, myUserId())) break; // shown when the give was answered
        showGiftAnimate(giver, remind.content.value_or(""), remind.fromUserName.value_or(""));
        break;
    }
    case Msg::kTypeLiveLike: {
        if (!heartView) break;
        auto heart = DMHeartFlyView::initWithFrame(platform::Rect(0, 0, kHeartSide, kHeartSide));
        heartView->addSubview(heart);
        heart->setPosition({40, heartView->bounds().height()});
        heart->animateInView(heartView);
        break;
    }
    case Msg::kTypeLiveEnter: memberEntered(member); break;
    case Msg::kTypeLiveLeft: memberLeft(member); break;
    case Msg::kTypeLiveMute: {
        auto record = memArrayObjectWithUserId(member);
        if (!record) break;
        // The content carries a number: above zero means muted, so "3600" gives state 1, while
        // "0", a negative number or unreadable text gives 0.
        const auto until = liveIdNumber(remind.content.value_or(""));
        record->state = until && *until > 0 ? QV_ZPLiveMem_QVObject::kStateMuted : 0;
        // myMember can be a different object from the strip's record for the same person, and
        // sendIt looks at myMember to refuse a muted user's lines, so both get the state.
        if (myMember && liveSameId(myMember->userId, member)) myMember->state = record->state;
        break;
    }
    case Msg::kTypeLiveAdmin: {
        // The content says the new role: 1 made an admin, anything else not.
        auto record = memArrayObjectWithUserId(member);
        if (!record || !liveSameId(member, myUserId())) break;
        const auto flag = liveIdNumber(remind.content.value_or(""));
        record->type = flag && *flag == 1 ? QV_ZPLiveMem_QVObject::kTypeAdmin : QV_ZPLiveMem_QVObject::kTypeMember;
        // openCard takes the viewer's role from myMember, so the new role has to reach it as well
        // as the strip's record.
        if (myMember) myMember->type = record->type;
        break;
    }
    default: break; // kTypeLiveClosed is the anchor's (QV_AnchorNVViewController)
    }
}

// Adds an arrival to the strip. The user's own arrival is passed over, the anchor goes to
// anchorMember instead of the array, and an id already in membersSet is not added twice.
void QV_ZPLiveRoom_QVViewController::memberEntered(const std::string& member) {
    if (member.empty() || liveSameId(member, myUserId())) return;
    auto record = QV_ZPLiveMem_QVObject::liveMemObjectWith({{"userId", member}});
    if (liveSameId(member, userId)) {
        anchorMember = record;
        membersSet.insert(record->userId);
        return;
    }
    if (!membersSet.insert(record->userId).second) return;
    membersArray.push_back(record);
    if (memberCollectionView) {
        // The array already holds the newcomer, as the strip reads it through numberOfItems. The
        // first member reloads the whole strip; later ones are inserted at the end, so the third
        // arrival gets index 2.
        if (membersArray.size() < 2)
            memberCollectionView->reloadData();
        else
            memberCollectionView->insertItems({platform::IndexPath::forItem(static_cast<int>(membersArray.size()) - 1, 0)});
    }
    count = static_cast<std::int64_t>(membersArray.size());
    refreshCount();
}

void QV_ZPLiveRoom_QVViewController::memberLeft(const std::string& member) {
    if (member.empty()) return;
    if (liveSameId(member, userId)) {
        // The screen closes when this alert is answered: alertView sees kAlertLeave and calls
        // quitLiveRoom.
        showAlert("ZP_TheAnchorHasStoppedBroadcasting", kAlertLeave, true);
        return;
    }
    if (liveSameId(member, myUserId())) {
        AppDelegateHooks::shared().showAlert(localized("ZPLiveVC_AlreadyKickOutRoom"));
        // The timer holds the screen weakly and is kept in kickedExit_, which actionQuit resets,
        // so closing the screen by hand first leaves no second exit pending.
        auto weak = weakSelf();
        kickedExit_ = platform::RunLoop::main().postAfter(kKickedExitSeconds, [weak] {
            if (auto self = weak.lock()) self->quitLiveRoom();
        });
        return;
    }
    // The id as the room wrote it, else every spelling of the same number.
    if (membersSet.erase(member) == 0) {
        for (auto it = membersSet.begin(); it != membersSet.end();) {
            if (liveSameId(*it, member))
                it = membersSet.erase(it);
            else
                ++it;
        }
    }
    auto record = memArrayObjectWithUserId(member);
    if (!record) return;
    const auto at = std::find(membersArray.begin(), membersArray.end(), record);
    // The index is worked out before the erase, which makes the iterator invalid, and the strip is
    // told only after the array has shrunk. The find cannot miss: the record came from this same
    // array.
    const int index = static_cast<int>(at - membersArray.begin());
    membersArray.erase(at);
    if (memberCollectionView) memberCollectionView->deleteItems({platform::IndexPath::forItem(index, 0)});
    count = static_cast<std::int64_t>(membersArray.size());
    refreshCount();
}

// Looks only in membersArray, which leaves the anchor out, so the anchor's id gives null. An id
// "0123" finds the record "123" on the second pass.
std::shared_ptr<QV_ZPLiveMem_QVObject> QV_ZPLiveRoom_QVViewController::memArrayObjectWithUserId(
    const std::string& memberId) const {
    // The id as written first (what the server sends), then the same number
    // written otherwise.
    for (const auto& record : membersArray)
        if (record && record->userId == memberId) return record;
    const auto wanted = liveIdNumber(memberId);
    if (!wanted) return nullptr;
    for (const auto& record : membersArray)
        if (record && liveIdNumber(record->userId) == wanted) return record;
    return nullptr;
}

// ---- gift banners --------------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::showGiftAnimate(const std::string& senderId, const std::string& giftId,
                                                     const std::string& fromUserName) {
    // giftNameDict is filled by giftListReply, so a gift event that comes before the catalogue
    // shows no banner. Each way out of this method posts the account update, with or without a
    // banner.
    const auto found = giftNameDict.find(giftId);
    if (found == giftNameDict.end() || !found->second) {
        ZPLOG_INFO("live room: a gift that is not in the catalogue; no banner");
        platform::post(zpaccount::kUpdateUserNotification, nullptr);
        return;
    }
    const QV_ZPLiveGiftRef gift = found->second;
    // The model is shared by the picture callbacks below, so an avatar that arrives before the
    // gift's picture is already in it when the banner starts.
    auto model = std::make_shared<GiftModel>();
    model->headImage = QV_SkinManage::imageNamed(kAvatarPlaceholder);
    model->name = fromUserName;
    model->giftName = gift->qv_name.value_or("");
    model->giftCount = 1;
    // Sender and gift together form the key, for example "100234_7", so two people giving the same
    // gift, or one person giving two kinds, are kept apart.
    const std::string key = senderId + "_" + giftId;
    auto& manager = QV_AnimOperationManager::sharedManager();
    manager.parentView = view();
    auto loader = ZPServer::sharedServer().imageLoader;
    if (!loader) {
        ZPLOG_WARN("live room: no picture loader; no gift banner");
        platform::post(zpaccount::kUpdateUserNotification, nullptr);
        return;
    }
    // The sender's avatar: set when it comes, never waited for.
    const auto number = liveIdNumber(senderId).value_or(0);
    const auto& config = ZPServer::sharedServer().config;
    const std::string avatar = (config ? config->downloadAvatarUrl : std::string()) + "avatar/t/" +
                               std::to_string(number % 10000) + "/" + senderId + ".jpg";
    if (loader->isImageCached(avatar)) {
        if (auto image = loader->cachedImage(avatar)) model->headImage = image;
    } else {
        loader->loadImageWithUrl(avatar, ZPImageLoader::RetryFailed, [model](platform::ImageRef image, bool) {
            if (image) model->headImage = std::move(image);
        });
    }
    // The gift's picture: the banner starts once it is there.
    const std::string photo = gift->qv_photo.value_or("");
    const auto start = [key, model](platform::ImageRef image) {
        if (!image) {
            ZPLOG_INFO("live room: the gift's picture could not be loaded; no banner");
            return;
        }
        model->giftImage = std::move(image);
        QV_AnimOperationManager::sharedManager().animWithUserID(key, *model);
    };
    // A gift without a picture address takes neither branch and gets no banner.
    if (!photo.empty() && loader->isImageCached(photo)) {
        start(loader->cachedImage(photo));
    } else if (!photo.empty()) {
        std::weak_ptr<QV_ZPLiveRoom_QVViewController> weak = weakSelf();
        loader->loadImageWithUrl(photo, ZPImageLoader::RetryFailed, [weak, start](platform::ImageRef image, bool) {
            if (weak.lock()) start(std::move(image));
        });
    }
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
}

// ---- replies -------------------------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::giftListReply(const nlohmann::json& array) {
    // The new catalogue is gathered aside and swapped in at the end, so a reply that is no list
    // leaves the old one whole, while an empty list does clear it.
    std::vector<QV_ZPLiveGiftRef> gifts;
    std::map<std::string, QV_ZPLiveGiftRef> byId;
    if (array.is_array()) {
        for (const auto& item : array) {
            if (!item.is_object() || !item.contains("name") || !item.contains("giftId")) continue;
            auto gift = QV_ZPLiveGift_QVObject::liveGiftObjectWith(item);
            if (!gift->qv_giftId) continue;
            byId[*gift->qv_giftId] = gift;
            gifts.push_back(gift);
        }
    } else {
        ZPLOG_WARN("live room: the gift list is no list; the catalogue stays as it was");
        return;
    }
    giftArray = std::move(gifts);
    giftNameDict = std::move(byId);
    giftCatalogueChanged();
}

void QV_ZPLiveRoom_QVViewController::memberListReply(const nlohmann::json& array) {
    if (!array.is_array()) {
        ZPLOG_WARN("live room: the member list is no list; the strip stays as it was");
        return;
    }
    // Cleared only once the reply is known to be a list. The set covers the anchor too, while the
    // array feeding the strip leaves the anchor out.
    membersSet.clear();
    std::vector<std::shared_ptr<QV_ZPLiveMem_QVObject>> list;
    const std::string me = myUserId();
    for (const auto& item : array) {
        if (!item.is_object()) continue;
        auto record = QV_ZPLiveMem_QVObject::liveMemObjectWith(item);
        if (record->userId.empty()) continue;
        if (liveSameId(record->userId, userId))
            anchorMember = record;
        else
            list.push_back(record);
        if (liveSameId(record->userId, me)) myMember = record;
        membersSet.insert(record->userId);
    }
    membersArray = std::move(list);
    if (memberCollectionView) memberCollectionView->reloadData();
    count = static_cast<std::int64_t>(membersArray.size());
    refreshCount();
}

// Takes the full record fetched by showMemDetail and puts it where the partial one was:
// anchorMember or the strip, myMember when it is the user, and currentMember. An open card is
// rebuilt from it.
void QV_ZPLiveRoom_QVViewController::getMemberReply(const nlohmann::json& dict) {
    if (!dict.is_object() || dict.empty()) return;
    auto record = QV_ZPLiveMem_QVObject::liveMemObjectWith(dict);
    if (record->userId.empty()) return;
    if (liveSameId(record->userId, userId)) {
        anchorMember = record;
        membersSet.insert(record->userId);
    } else if (currentMember) {
        // The old record is found by pointer and replaced at its index, so the strip keeps its
        // order. A card opened from a chat line uses a record that is not in the array, and then
        // nothing is replaced.
        const auto at = std::find(membersArray.begin(), membersArray.end(), currentMember);
        if (at != membersArray.end()) *at = record;
    }
    if (liveSameId(record->userId, myUserId())) myMember = record;
    currentMember = record;
    // Only a card still on screen is rebuilt; if the user has closed it, the reply does not open
    // it again.
    if (memDetailView) {
        memDetailView->removeFromSuperview();
        memDetailView.reset();
        openCard(record);
    }
}

void QV_ZPLiveRoom_QVViewController::requestBalance() {
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(roomReply(true).onOk([this](const nlohmann::json& dict) {
        stopWaiting();
        AppDelegateHooks::shared().storeBalanceReply(dict);
    }));
}

void QV_ZPLiveRoom_QVViewController::giveGift(const QV_ZPLiveGiftRef& gift) {
    if (!gift || !gift->qv_giftId) return;
    const std::string priceText = gift->price.value_or("");
    const auto price = ZPMoneyAmount::fromDecimalText(priceText);
    // A price that cannot be read is handled like one the user cannot afford; a balance exactly
    // equal to the price is enough.
    if (!price || *price > AppDelegateHooks::shared().myMoney()) {
        showAlert("ZP_NotEnough", kAlertRecharge, false);
        return;
    }
    const std::string giftId = *gift->qv_giftId;
    ZPServer::sharedServer().live().liveRoomGiveGift(
        qv_liveRoomId, userId, giftId, priceText, 1,
        spendReply().onOk([this, price = *price, giftId](const nlohmann::json& dict) {
            // The balance is read afresh here, not captured: with 100 and two gifts of 30 under
            // way, the replies leave 70 and then 40.
            AppDelegateHooks::shared().setMyMoney(AppDelegateHooks::shared().myMoney() - price);
            const auto replied = dict.is_object() ? ZPIdText(ZPEntry(dict, "giftId")) : std::nullopt;
            auto me = ZPServer::sharedServer().myself;
            // This is the banner that receiveRoomNotification leaves out for the user's own gifts.
            // The gift id in the reply is used when there is one, else the id sent.
            showGiftAnimate(myUserId(), replied.value_or(giftId), me ? me->userNickname : std::string());
        }));
}

void QV_ZPLiveRoom_QVViewController::sendPraise() {
    // No waiting indicator, and no heart is drawn here; hearts rise when the room's like event
    // arrives in receiveRoomNotification.
    ZPServer::sharedServer().live().liveRoomPraise(qv_liveRoomId, roomReply(false));
}

// ---- the member card's actions ---------------------------------------------------------------------

void QV_ZPLiveRoom_QVViewController::memDetailViewDelegate(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member,
                                                           std::int64_t actionType) {
    currentMember = member;
    if (!member) return;
    using Card = QV_ZPLiveMemDetail_QVView;
    switch (actionType) {
    case Card::kActionClose:
        if (memDetailView) memDetailView->removeFromSuperview();
        memDetailView.reset();
        break;
    case Card::kActionProfile: {
        auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
        profile->qv_userId = member->userId;
        profile->qv_fromAddType = 6;
        profile->init();
        ZPNavigation::push(profile);
        break;
    }
    case Card::kActionAdmin: {
        // A toggle: an ordinary member (3) becomes an admin (2); every other type, an empty one
        // included, is sent as 3.
        const std::int64_t type = member->type == QV_ZPLiveMem_QVObject::kTypeMember ? QV_ZPLiveMem_QVObject::kTypeAdmin
                                                                                     : QV_ZPLiveMem_QVObject::kTypeMember;
        ZPServer::sharedServer().live().liveRoomSetManager(
            member->userId, qv_liveRoomId, static_cast<int>(type),
            roomReply(true).onOk([this, member, type] {
                stopWaiting();
                // The type sent, whatever came meanwhile.
                member->type = type;
                const bool admin = type == QV_ZPLiveMem_QVObject::kTypeAdmin;
                ZPServer::sharedServer().showMsg(localized(admin ? "Quvo_ZPRoomMember_QuvoVC_SetAdministratorSuccess"
                                                                 : "Quvo_ZPRoomMember_QuvoVC_CancelAdministratorSuccess"));
                if (memDetailView && memDetailView->qv_managerButton) memDetailView->qv_managerButton->setSelected(admin);
                // The card may hold another object than the strip for the same person, for
                // instance when opened from a chat line, so the strip's entry is pointed at the
                // one just changed.
                for (auto& record : membersArray)
                    if (record && liveSameId(record->userId, member->userId)) record = member;
                if (memDetailView) {
                    memDetailView->memData = member;
                    memDetailView->updateShow();
                }
            }));
        break;
    }
    case Card::kActionKick:
        // The strip is not touched here; the person is taken out of it by memberLeft when the room
        // announces the departure.
        ZPServer::sharedServer().live().liveRoomKickMember(
            member->userId, qv_liveRoomId, roomReply(true).onOk([this] {
                stopWaiting();
                if (memDetailView) memDetailView->removeFromSuperview();
                memDetailView.reset();
                ZPServer::sharedServer().showMsg(localized("ZPLiveVC_KickSuccess"));
            }));
        break;
    case Card::kActionGag: {
        // The new state is fixed before the request, so an event that changes the member meanwhile
        // cannot flip what the reply stores. A muted member sends 0, any other 1.
        const std::int64_t state = member->isMuted() ? 0 : QV_ZPLiveMem_QVObject::kStateMuted;
        ZPServer::sharedServer().live().liveRoomShutUPMember(
            member->userId, qv_liveRoomId, state, roomReply(true).onOk([this, member, state] {
                stopWaiting();
                // The state sent.
                member->state = state;
                if (memDetailView) memDetailView->updateShow();
            }));
        break;
    }
    default: break;
    }
}

void QV_ZPLiveRoom_QVViewController::memDetailViewUpdateRoom(const std::string& roomName, const std::string& newNotice) {
    std::weak_ptr<QV_ZPLiveRoom_QVViewController> weak = weakSelf();
    // The new name and notice wait in this block until the server agrees, so a refused change
    // leaves the title as it was. The block is stored before the request goes out, because the
    // reply handler looks for it.
    actionAfterRequestBlock = [weak, roomName, newNotice] {
        auto self = weak.lock();
        if (!self) return;
        self->name = roomName;
        self->notice = newNotice;
        if (self->titleLabel) self->titleLabel->setText(roomName);
    };
    ZPServer::sharedServer().live().updateLiveRoom(
        qv_liveRoomId, "", roomName, newNotice,
        roomReply(true)
            .onOk([this] {
                stopWaiting();
                // Moved out and cleared before it runs, so the block runs once and one stored
                // during the run is not wiped afterwards.
                auto done = std::move(actionAfterRequestBlock);
                actionAfterRequestBlock = nullptr;
                if (done) done();
            })
            .onFail([this] {
                // This handler ends the waiting itself and drops the block, so a later successful
                // reply cannot apply a name the server refused.
                stopWaiting();
                actionAfterRequestBlock = nullptr;
                return 1;
            })
            .onError([this] {
                stopWaiting();
                actionAfterRequestBlock = nullptr;
                return 1;
            }));
}
