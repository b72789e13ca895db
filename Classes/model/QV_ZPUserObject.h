#pragma once

#include "QV_ZPUserBaseObj.h"
#include "SqlValue.h"
#include "ZPServerResult.h"
#include "ZPStoreNotifications.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ZPConnectionError;

// The record of any row of the friend table (a contact, a room, a fixed
// system row, one of my devices) together with the full user profile, which
// is filled from server user objects and kept in memory only. One shared
// instance is the signed-in user's profile (`myself` of ZPServer) and runs
// the queries; row writes are called on a record built or read for the row.
//
// Lists return nullopt when no row matches (never an empty list); lookups
// return null. Search texts, ids and numbers are bound, never pasted.
class QV_ZPUserObject : public QV_ZPUserBaseObj, public ZPServerResult {
public:
    using UserList = std::optional<std::vector<std::shared_ptr<QV_ZPUserObject>>>;
    // Status 0 fetched, 1 the server reported a failure, 2 the connection
    // failed; the reply's data dictionary (0), the failure reply (1) or null
    // (2); the transport error on 2, else null.
    using Completion =
        std::function<void(int status, const nlohmann::json& dict, const ZPConnectionError* error)>;

    QV_ZPUserObject();
    QV_ZPUserObject(const QV_ZPUserObject&) = default;
    QV_ZPUserObject& operator=(const QV_ZPUserObject&) = default;
    ~QV_ZPUserObject() override;

    // The signed-in user's record, made on first use and then filled from
    // the saved profile document.
    static std::shared_ptr<QV_ZPUserObject> sharedUserInstance();
    // A new, empty record for a row the store reads; its memory comes from
    // the blocks of records that went before (ZPRecycledAllocator.h).
    static std::shared_ptr<QV_ZPUserObject> rowRecord();
    static void resetForTesting();

    // ---- profile (in memory; none of these is a column) -----------------------
    // The full user profile: filled from server user objects and the saved
    // document, never from a row. A record read from a row has none until
    // something writes to it, so a row record allocates nothing for it.
    struct Profile {
        // Kept as texts: ZPServer reads and writes these.
        std::string password; // the MD5 hex digest of the password the user typed
        std::string telephone;
        std::string myInviteCode;
        // Texts and numbers as the server sent them; null is unset.
        nlohmann::json phone, name, active, anonymous, carrier, idCard, idCardUrl, isCreateRoom, isPasuse,
            loginIp, modifyTime, phoneToLocation, regInviteCode, serInviteCode, allowAtt, allowGreet,
            closeTelephoneFind, friendFromList, totalConsume, totalRecharge, userKey, companyName, model,
            osVersion, serialNumber, location, friendCount, areaCode, account, setAccountCount,
            chatSyncTimeLen, friendsVerify, isEncrypt, isTyping, isVibration, multipleDevices, isUseGoogleMap,
            payPassword, oldPayPassword, phoneSearch, nameSearch, msgBackGroundUrl, verificationCode;
        nlohmann::json num, onlinestate, sex, countryId, provinceId, cityId, areaId, latitude, longitude, level,
            vip, fansCount, attCount, isBeenBlack, lastLoginTime, isAddFirend, redPacketVip, isPayPassword;
        bool isAuth = false;
        bool isKeepalive = false;
        bool openService = false;
        bool showTelephone = false;
        bool showLastLoginTime = false;
        std::optional<double> birthday;
        nlohmann::json questions;
        // The favourite stickers: null until the first one (an empty list
        // reads the same).
        nlohmann::json favorites;
        // The server's relation object of this user.
        nlohmann::json friends;
        // Dialled phone number -> when (seconds since 1970).
        std::map<std::string, double> phoneDic;
        // Called with the outcome of getCurrentUser(); stays set until replaced.
        Completion complete;
        // In memory only (isupdate: the sign-in reply's value, as sent).
        std::optional<std::string> groupChatSyncTimeLen;
        nlohmann::json maxCount;
        nlohmann::json isupdate;
    };
    // The profile, made on first use.
    Profile& profile();
    // The profile to read: a record that has none reads an empty one
    // (every field unset), and nothing is made for it.
    const Profile& profile() const;
    // Whether the profile was made (a record read from a row has none).
    bool hasProfile() const { return profile_.find() != nullptr; }
    void setComplete(Completion block) { profile().complete = std::move(block); }

    // ---- writers of a row -----------------------------------------------------------
    // A contact row: roomFlag, companyId, isAtMe and talkTime 0,
    // offlineNoPushMsg 0 when unset; then the insert of the row record.
    bool insert() override;
    // A room row: roomFlag 1, companyId 0, status 2, offlineNoPushMsg 0 when
    // unset, isAtMe 0; talkTime as it is.
    bool insertRoom();
    // A new room row named `name` for `roomJid`, its switches (showRead,
    // showMember, allowSendCard, talkTime, allowInviteFriend,
    // allowUploadFile, allowConference, allowSpeakCourse, chatRecordTimeOut)
    // from the object `switches` (a room command's "other", a group's reply).
    static std::shared_ptr<QV_ZPUserObject> roomRowWithSwitches(const std::string& roomJid, const std::string& name,
                                                                const std::optional<std::string>& roomId,
                                                                const nlohmann::json& switches);
    // A contact from the server's friend list: an existing row takes only
    // the nickname, status and type; a new row is inserted as the record
    // holds it. Copies the database for the extensions.
    bool insertFriend();

    // Creates, or refreshes, the fixed rows ("10000", "1100", "10001",
    // "10002") and my four device rows, with names in the current language.
    void QV_createSystemFriend();

    // ---- lists of "friend" (status descending, then newest first) -----------------
    UserList QV_fetchAllFriendsFromLocal();
    UserList QV_fetchSystemUser();
    // Contacts whose nickname or remark name contains the text; "%" and "_"
    // in it are literal characters, not wildcards (likewise the black-list
    // search below).
    UserList QV_fetchFriendsFromLocalWhereLike(const std::string& text);
    UserList QV_fetchAllFriendsOrNotFromLocal();
    UserList QV_fetchAllRoomsFromLocal();
    UserList QV_fetchRoomsFromLocalWithCategory(const nlohmann::json& category);
    UserList QV_fetchAllUserFromLocal();
    UserList QV_fetchAllBlackFromLocal();
    // The same list read on a given connection (the XMPP session loads its
    // black list right after opening a user's database).
    UserList QV_fetchAllBlackFromLocal(const std::shared_ptr<platform::Database>& db);
    UserList QV_fetchBlackFromLocalWhereLike(const std::string& text);
    // Runs a query on my database (friend table ensured) and reads its rows.
    UserList doFetch(std::string_view sql, const std::vector<platform::SqlValue>& values = {});

    // The row of that id in this record's table / in "friend"; null when none.
    std::shared_ptr<QV_ZPUserObject> getUserById(const std::string& userId);
    std::shared_ptr<QV_ZPUserObject> getFriendWithUserId(const std::string& userId);
    // The stored nickname of that id in "friend"; nullopt for no id or no row.
    static std::optional<std::string> QV_getUserNameWithUserId(const std::optional<std::string>& userId);
    // The non-empty remark names in "friend" of those user ids, read in one
    // query (the ids travel as one bound JSON list); ids without a row or
    // without a remark are missing from the map.
    static std::unordered_map<int64_t, std::string> remarkNamesOf(const std::vector<int64_t>& userIds);
    // The remark name (empty when none is set) and the nickname in "friend"
    // of those user ids, read in one query (the ids bound as one JSON list);
    // ids without a row are missing from the map.
    struct FriendName {
        std::string remarkName;
        std::string userNickname;
    };
    static std::unordered_map<std::string, FriendName> friendNamesOf(const std::vector<std::string>& userIds);

    // ---- single-column updates of this record's row (no copy for the
    // extensions); true when the statement ran ----------------------------------------
    bool updateLastInput();
    bool updateLastContent();
    bool QV_updateTopTime();
    bool QV_updateGroupInvalid();
    // The remark name when it is not empty, else the nickname.
    bool QV_updateUserNickname();
    // The remark name alone (none clears it); the nickname stays as the
    // friend set it.
    bool updateRemarkName();
    // The description alone (none clears it).
    bool updateDescribe();
    bool QV_updateUserChatRecordTimeOut();
    bool QV_updateGroupTalkTime();
    bool QV_updateIsOpenReadDel();
    bool updateOfflineNoPushMsg();
    bool updateIsAtMe();
    bool updateUserType();
    bool updateCreateUser();
    // showRead, allowSendCard, allowConference, allowSpeakCourse, talkTime.
    bool QV_updateGroupSetting();
    bool QV_updateStatus();
    bool QV_updateNewMsgNum();
    bool updateTimeSend();
    bool updateIsOnLine();
    bool updateJoinTime();
    // The time up to which the conversation's archive was fetched.
    bool updateDownloadTime();
    // Every row's unread count to 0.
    static bool QV_updateNewMsgsTo0();
    // The room switches, one column each.
    bool updateShowRead();
    bool updateShowMember();
    bool updateAllowSendCard();
    bool updateAllowInviteFriend();
    bool updateAllowUploadFile();
    bool updateAllowConference();
    bool updateAllowSpeakCourse();
    bool updateIsGroupSignIn();

    // ---- deletes and sweeps that reach the message tables -------------------------
    // Posts notifyDelFriend for the id, deletes its row (fixed rows stay:
    // the delete guard) and every message of its conversation.
    static void deleteUserAndMsg(const std::string& userId);
    // The same for a room, with notifyDelRoom.
    static void deleteRoom(const std::string& roomJid);
    // Deletes the expired messages of every recent conversation
    // (QV_ZPMessageObject::fetchRecentChat); true.
    bool QV_deleteUserChatRecordTimeOutMsg();

    // ---- the server's friend list, stored in batches (ZPFriendListStore) -----------
    // Runs `batch` as one unit of work on `db` that commits when it returns,
    // unless `db` is inside a unit of work already (the caller's, which
    // commits it); when none can begin, each write commits alone. A commit
    // that fails rolls the unit back and returns false.
    static bool storeFriendListBatch(const std::shared_ptr<platform::Database>& db,
                                     const std::function<void()>& batch);
    // The stored friends a complete friend list covers: one-to-one rows with
    // status 2 that are no room, company row, device, public account
    // (userType 2) or my own row, with ids of at least `minIdLength`
    // characters.
    static std::vector<std::string> friendListRowIds(const std::shared_ptr<platform::Database>& db,
                                                     std::size_t minIdLength);
    // Deletes the one-to-one row with status 2 of that id (its messages
    // stay); true when the statement ran.
    static bool deleteFriendListRow(const std::shared_ptr<platform::Database>& db, const std::string& userId);

    // ---- dictionaries ---------------------------------------------------------------
    static std::shared_ptr<QV_ZPUserObject> userFromDictionary(const nlohmann::json& dict);
    // The row dictionary plus "questions" (an array of one empty text when unset).
    nlohmann::json toDictionary() const override;

    // ---- dialled phone numbers (table "telePhone") -------------------------------
    bool checkPhoneTableCreatedInDb(const std::shared_ptr<platform::Database>& db);
    // A number already stored keeps its first time (and reports true).
    bool insertPhone(const std::string& phone, double time);
    bool deletePhone(const std::string& phone);
    std::map<std::string, double> getPhoneDic();

    // ---- server user objects of other users ---------------------------------------
    // From a user object ("user/get" data of another user); the record keeps
    // the stored conversation summary when written over an existing row.
    void QV_getDataFromDict(const nlohmann::json& dict);
    // From a friend-list item (friend, follow or black list); likewise.
    void QV_getDataFromDictSmall(const nlohmann::json& dict);

    // ---- the server's last-chat list --------------------------------------------------
    // Merges the items of the "vornel/getLastChatList" reply into the
    // conversation rows, in list order: recalls (kTypeRecall), black-listed
    // partners and malformed items are skipped; an item of the conversation
    // open on screen posts kChatVCMessageSync (the whole seconds of its send
    // time, as std::int64_t); a partner with a row gets the item's preview
    // (deciphered first when the item is enciphered), type and whole-second
    // send time unless the preview is empty, and a room notice
    // (kTypeRoomNotice) is also stored in the room's table. A partner without a row posts
    // kFriendListRefreshNotification and, 2 seconds later on the main run
    // loop, gets a local opening text line, once per item: a later sync of
    // the same item, or an item whose message is stored already, adds none.
    // Always true.
    bool QV_updateUserLastChatList(const nlohmann::json& list);

    static constexpr auto kChatVCMessageSyncNotification = zpstore::kChatVCMessageSyncNotification;
    static constexpr auto kFriendListRefreshNotification = zpstore::kFriendListRefreshNotification;

    // ---- the signed-in user's profile and its document -----------------------------
    // Documents/userInfo.plist.
    static std::string profileDocumentPath();
    void objectFromServerDictionary(const nlohmann::json& dict);
    // objectFromServerDictionary() plus what the document keeps under names
    // of its own; `password` from "password" (older documents), else empty.
    void objectFromDocumentDictionary(const nlohmann::json& dict);
    nlohmann::json objectToDictionary() const;
    // Writes the dictionary (null: objectToDictionary()) to the document,
    // atomically, readable by the owner only. Entries of the document form
    // that the given dictionary lacks come from objectToDictionary();
    // "password", "payPassword" and "userKey" are never written.
    bool saveCurrentUser(const nlohmann::json& dict = nullptr);
    void getCurrentUserFromDocument();
    // Fetches my profile ("user/get"); the outcome reaches `complete`.
    void getCurrentUser();

    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                     const nlohmann::json& dict, const nlohmann::json& array) override;
    int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const nlohmann::json& dict) override;
    int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                    const ZPConnectionError& error) override;

    static constexpr auto kMultipointOnLineNotification = zpstore::kMultipointOnLineNotification;

protected:
    std::shared_ptr<QV_ZPUserBaseObj> notificationObject() override;
    // notificationObject() as its own class.
    std::shared_ptr<QV_ZPUserObject> notificationUser();
    // Writes the given columns of this record's row.
    bool updateColumns(std::initializer_list<std::pair<std::string_view, platform::SqlValue>> columns);
    // Runs a query on `db` with the friend table ensured and calls `row` for
    // each result row; false when the query could not run.
    static bool forEachRow(const std::shared_ptr<platform::Database>& db, std::string_view sql,
                           const std::vector<platform::SqlValue>& values,
                           const std::function<void(const platform::ResultSet&)>& row);
    static void setProgressIndicatorVisible(bool visible);

private:
    // The profile part behind a pointer: none until profile() makes it; a
    // copy of the record copies it whole.
    class ProfilePart {
    public:
        ProfilePart() = default;
        ProfilePart(const ProfilePart& other) : part_(other.copy()) {}
        ProfilePart& operator=(const ProfilePart& other) {
            if (this != &other) part_ = other.copy();
            return *this;
        }
        ProfilePart(ProfilePart&&) noexcept = default;
        ProfilePart& operator=(ProfilePart&&) noexcept = default;
        ~ProfilePart() = default;

        Profile& get() {
            if (!part_) part_ = std::make_unique<Profile>();
            return *part_;
        }
        const Profile* find() const { return part_.get(); }

    private:
        std::unique_ptr<Profile> copy() const { return part_ ? std::make_unique<Profile>(*part_) : nullptr; }
        std::unique_ptr<Profile> part_;
    };
    ProfilePart profile_;
};
