#pragma once

#include "AppDelegateHooks.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConnectionDelegate.h"
#include "ZPJsonRead.h"
#include "ZPServerResult.h"
#include "ZPServerNotifications.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QV_VersionManageTool;
class QV_ZPUserObject;
class QV_ZPLocation;
class ZPMultipleLogin;
class ZPAddressBook;
class QV_RoomData;
class memberData;
class QV_SearchData;
class WeiboReplyData;
namespace platform {
class Image;
class ImageView;
}
namespace zpendpoints {
enum class Token : uint8_t;
}

// The API client: every endpoint operation of the app builds one signed
// request here, and the reply comes back through the ZPServerResult
// protocol. Also holds the sign-in state, the server clock offset and the
// server configuration.
//
// One instance (sharedServer()); main thread only.
class ZPServer : public QV_ZPConnectionDelegate,
                 public AppAlertDelegate,
                 public std::enable_shared_from_this<ZPServer> {
public:
    static ZPServer& sharedServer();
    // A fresh instance on next use (requests of the old one are stopped).
    static void resetForTesting();

    ~ZPServer() override;
    ZPServer(const ZPServer&) = delete;
    ZPServer& operator=(const ZPServer&) = delete;

    // ---- state --------------------------------------------------------------
    std::vector<std::shared_ptr<QV_ZPConnection>> arrayConnections;
    bool isLogin = false;
    int cityId = 0;
    double longitude = 0;
    double latitude = 0;
    int64_t count_money = 0;
    std::shared_ptr<QV_ZPUserObject> myself;
    // The login token; nullopt when there is none.
    std::optional<std::string> access_token;
    double lastOfflineTime = 0;
    std::shared_ptr<QV_VersionManageTool> config;
    std::shared_ptr<ZPMultipleLogin> multipleLogin;
    std::string address;
    std::string countryCode;
    std::string cityName;
    std::shared_ptr<ZPAddressBook> addressBook;
    std::shared_ptr<QV_ZPLocation> location;
    std::string openId;
    int thirdType = 0;
    // Milliseconds since 1970, from the last reply with "currentTime".
    double serverCurrentTime = 0;
    // Server clock minus device clock, milliseconds.
    double timeDifference = 0;

    // ---- the pipeline -------------------------------------------------------
    // A new request for `path` (nullptr, and nothing else, for an empty
    // path). Media-file paths start downloading at once.
    std::shared_ptr<QV_ZPConnection> addTask(const std::string& path,
                                             const std::optional<std::string>& param,
                                             const std::weak_ptr<ZPServerResult>& toView);
    // Stops and drops every pending request of that caller.
    void stopConnection(const ZPServerResult* toView);
    void stopConnection(const std::weak_ptr<ZPServerResult>& toView);
    // A request with no fields.
    void requestWithUrl(const std::string& url, const std::weak_ptr<ZPServerResult>& toView);

    // One endpoint call: addTask(), the fields in order (null values are
    // skipped) with the login token where the path's row in ZPEndpoints.h
    // places it, then go(). Returns the request (nullptr for an empty path).
    using Field = std::pair<const char*, nlohmann::json>;
    using Fields = std::initializer_list<Field>;
    std::shared_ptr<QV_ZPConnection> call(std::string_view path, Fields fields,
                                          const std::weak_ptr<ZPServerResult>& toView,
                                          const std::optional<std::string>& param = std::nullopt);
    std::shared_ptr<QV_ZPConnection> call(std::string_view path, const std::vector<Field>& fields,
                                          const std::weak_ptr<ZPServerResult>& toView,
                                          const std::optional<std::string>& param = std::nullopt);
    // The same with the token placed as given instead of by the row (an
    // operation that sends a path's fields in an order of its own).
    std::shared_ptr<QV_ZPConnection> call(std::string_view path, zpendpoints::Token token, Fields fields,
                                          const std::weak_ptr<ZPServerResult>& toView,
                                          const std::optional<std::string>& param = std::nullopt);
    // call() without the go(): for a request that gets its file parts or
    // its own time-out first.
    std::shared_ptr<QV_ZPConnection> prepare(std::string_view path, Fields fields,
                                             const std::weak_ptr<ZPServerResult>& toView);

    // ---- endpoints ----------------------------------------------------------
    void getCurrentTimeToView(const std::weak_ptr<ZPServerResult>& toView);
    // The configuration fetch: a bare GET of "config".
    void getSetting(const std::weak_ptr<ZPServerResult>& toView);
    void getUser(const std::optional<std::string>& userId,
                 const std::weak_ptr<ZPServerResult>& toView);
    void newVersionReqWithIsAppStore(bool isAppStore, const std::weak_ptr<ZPServerResult>& toView);
    // The launch advert pictures ("basic/media/startup"): a list whose
    // entries carry the picture's address in "addr".
    void getStartUpImageToView(const std::weak_ptr<ZPServerResult>& toView);

    // ---- values the endpoint operations send (ZPServer+EndpointValues.cpp) -----
    using ToView = std::weak_ptr<ZPServerResult>;
    // A point on the map, degrees.
    struct Coordinate {
        double latitude = 0;
        double longitude = 0;
    };
    // The login token as a form value; null (not sent) when there is none.
    nlohmann::json token() const;
    // My user id (`myself`) as a form value; null when there is none.
    nlohmann::json myId() const;
    // The device's vendor id as "serial" carries it: the install identifier
    // without its "-".
    static std::string vendorId();
    // The "kLocationArea" text of the user defaults; null when there is none.
    static nlohmann::json locationArea();
    // locationArea() when the configuration's cluster switch is on
    // (`isOpenCluster` 1), else null.
    nlohmann::json clusterArea() const;
    // Optional texts as form values, null (not sent) when there is none:
    // textValue() for an absent text, nonEmptyText() also for the empty
    // one, presentText() for a missing one (also "NULL", "<null>",
    // "(null)").
    static nlohmann::json textValue(const std::optional<std::string>& text);
    static nlohmann::json nonEmptyText(const std::optional<std::string>& text);
    static nlohmann::json presentText(const std::optional<std::string>& text);
    // The value, or null when it is missing.
    static nlohmann::json presentValue(const nlohmann::json& value);
    // A double as a form value; null when it is not finite or too large to
    // be written as a whole number.
    static nlohmann::json finiteValue(double value);
    // The readers of ZPJsonRead.h under the names callers know:
    // ZPValueIn, ZPIdText and ZPInteger.
    static nlohmann::json valueIn(const nlohmann::json& dict, const char* key);
    static std::optional<std::string> textOf(const nlohmann::json& value);
    static int64_t integerValue(const nlohmann::json& value);
    // Seconds without their fraction (toward zero); 0 for a value that no
    // 64-bit integer holds.
    static int64_t wholeSeconds(double seconds);
    // Compact JSON text; invalid UTF-8 in texts is replaced, never thrown on.
    static std::string jsonText(const nlohmann::json& value);
    // The ids joined by ",".
    static std::string joined(const std::vector<std::string>& ids);

    // ---- account and registration (ZPServer+Account.cpp) -----------------------
    // Nothing happens without a telephone or without an image code.
    void QV_sendSMSCodeWithTel(const std::optional<std::string>& telephone, const std::string& areaCode,
                               bool isRegister, const std::optional<std::string>& imgCode,
                               const ToView& toView);
    // The address of the image code for a phone number; nullopt without one.
    std::optional<std::string> getImgCode(const std::optional<std::string>& telephone,
                                          const std::string& areaCode) const;
    void QV_checkPhoneWithPhoneNumAreaCodeVerifyTypeToView(const std::string& telephone,
                                                           const std::string& areaCode, int verifyType,
                                                           const ToView& toView);
    void QV_checkPhoneWithPhoneNumToView(const std::string& telephone, const ToView& toView);
    void QV_checkPhoneWithPhoneNumInviteCodeToView(const std::string& telephone,
                                                   const std::string& inviteCode, const ToView& toView);
    // `phone`: "telephone", "smsCode", "areaCode" and, when typed, "inviteCode".
    void checkPhoneNum(const nlohmann::json& phone, const ToView& toView);
    void checkUser(const std::string& userName, const std::optional<std::string>& inviteCode,
                   const ToView& toView);
    // To "user/registerSDK" while an external login left an `openId`.
    void registerUser(const QV_ZPUserObject& user, const std::optional<std::string>& inviteCode,
                      bool isSmsRegister, int registType, const std::optional<std::string>& passSecurity,
                      const std::optional<std::string>& smsCode, const ToView& toView);
    void QV_updateQuvoNum(const QV_ZPUserObject& user, const ToView& toView);
    // The password operations send nothing when the telephone, the code or
    // a password is absent.
    void resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                  const std::optional<std::string>& randcode, const std::optional<std::string>& newPwd,
                  int registerType, const ToView& toView);
    void QV_resetPwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                     const std::optional<std::string>& randcode, const std::optional<std::string>& newPwd,
                     const ToView& toView);
    void QV_updatePwd(const std::optional<std::string>& telephone, const std::string& areaCode,
                      const std::optional<std::string>& oldPwd, const std::optional<std::string>& newPwd,
                      const ToView& toView);
    void getPasswordSecListWithUserName(const std::string& userName, const ToView& toDelegate);
    void getPasswordSecListData(const ToView& toView);
    // `answer`: "userName", "qid", "answer".
    void checkPwdSecAnswer(const nlohmann::json& answer, const ToView& toDelegate);
    // `questions`: the JSON text [{"q": question id, "a": answer}, ...].
    void setPasswordSecQuesAns(const std::string& questions, const ToView& toView);

    // ---- user profile, settings and misc (ZPServer+User.cpp; getUser above) ----
    // Sends only what the record sets.
    void QV_updateUser(const QV_ZPUserObject& user, const ToView& toView);
    void QV_getFriendSettingsWithUserId(const std::string& userId, const ToView& toView);
    // Null flags are not sent; the `key` field goes only with a value.
    void QV_changeFriendSettingWithFriendsVerify(const nlohmann::json& friendsVerify,
                                                 const nlohmann::json& allowAtt,
                                                 const nlohmann::json& allowGreet,
                                                 const std::optional<std::string>& key,
                                                 const nlohmann::json& value, const ToView& toView);
    void QV_searchPublicWithKeyWorld(const std::string& keyWorld, int limit, int page, const ToView& toView);
    void QV_getPublicMenuListWithUserId(const std::string& userId, const ToView& toView);
    // One of the three targets, the others absent.
    void QV_reportUserWithToUserId(const std::optional<std::string>& toUserId,
                                   const std::optional<std::string>& roomId,
                                   const std::optional<std::string>& webUrl, int reasonId,
                                   const ToView& toView);
    void QV_userCheckReportUrl(const std::string& webUrl, const ToView& toView);
    void requestUserSignInWithUserId(const std::string& userId, const ToView& toView);
    void requestUserSignHandle7DaySignWithUserId(const std::string& userId, const ToView& toView);
    void requestUserSignMothWithUserId(const std::string& userId, const std::string& monthStr,
                                       const ToView& toView);
    // "deviceId" is always "2" (the device kind); the argument is not sent.
    void pkpushSetToken(const std::string& pushToken, const std::string& deviceId, bool isVoip,
                        const ToView& toView);
    void setPushChannelId(const std::optional<std::string>& channelId);
    void QV_userChangeMsgNum(int64_t num, const ToView& toView);
    void QV_userOpenMeetWithToUserId(const std::string& toUserId, const ToView& toView);
    void requestCustomMenuWithToView(const ToView& toView);
    void QV_musicListPageIndex(int pageIndex, const std::optional<std::string>& keyword,
                               const ToView& toView);
    void updateResume(const std::string& resumeId, const std::string& nodeName, const std::string& text,
                      const ToView& toView);
    void logReportWithLogContext(const std::string& logContext, const ToView& toView);

    // ---- external accounts, binding and open authorisation (ZPServer+OpenAuth.cpp)
    // Fills the record's missing `model` and `osVersion` from the device.
    void QV_otherLogin(QV_ZPUserObject& user, int type, const std::string& openIdText, const ToView& toView,
                       const std::optional<std::string>& otherToken);
    // Signed here with the token and user id given.
    void QV_otherSetInviteCode(const std::optional<std::string>& inviteCode, const std::string& accessToken,
                               const std::string& userId, const ToView& toView);
    // The password goes as typed, so only over https or to this machine;
    // nothing happens otherwise.
    void QV_bindPhonePassWord(const std::string& telephone, const std::string& password,
                              const std::string& areaCode, const std::string& smsCode,
                              const std::string& loginType, const ToView& toView);
    // otherType "1" QQ (with its token), "2" WeChat.
    void QV_otherBindUserInfoWithOpenId(const std::string& openIdText,
                                        const std::optional<std::string>& otherToken,
                                        const std::string& otherType, const ToView& toView);
    void QV_thirdLogin(const QV_ZPUserObject& user, int type, const std::string& openIdText, bool isLogin,
                       const ToView& toView);
    void QV_setAccountUnbind(int type, const ToView& toView);
    void QV_getUserBindInfo(const ToView& toView);
    // Signed here with the app's id and secret.
    void QV_openOpenAuthInterfaceWithUserId(const std::string& userId, const std::string& appId,
                                            const std::string& appSecret, int type, const ToView& toView);
    // Callers pass the access token as `state`.
    void QV_openCodeAuthorCheckAppId(const std::string& appId, const std::string& state,
                                     const std::string& callbackUrl, const ToView& toView);
    void loginPublicAccountReqWithQrCodeToken(const std::string& qrCodeToken, const ToView& toView);
    void openLoginPublicOpenAccReqWithQrCodeToken(const std::string& qrCodeToken, const ToView& toView);
    void requestScanLoginWithScanContent(const std::string& scanContent, const ToView& toView);

    // ---- organisation (ZPServer+Organisation.cpp) -----------------------------
    void QV_getAutoSearchCompany(const ToView& toView);
    void QV_createCompanyWithCompanyName(const std::string& companyName, const ToView& toView);
    void QV_updataCompanyNameWithCompanyName(const std::string& companyName, const std::string& companyId,
                                             const ToView& toView);
    void QV_seachCompanyWithKeywordId(const std::string& keyword, const ToView& toView);
    void QV_quitCompanyWithCompanyId(const std::string& companyId, const ToView& toView);
    void QV_getDepartmentListPageWithPageIndex(const nlohmann::json& pageIndex, const std::string& companyId,
                                               const ToView& toView);
    // "createUserId" is always my own id, whatever the argument holds.
    void QV_createDepartmentWithCompanyId(const std::string& companyId, const std::string& parentId,
                                          const std::string& departName, const std::string& createUserId,
                                          const ToView& toView);
    void QV_getEmpListWithDepartmentId(const std::string& departmentId, const ToView& toView);
    // `roleArray` (null: none) travels as JSON text.
    void QV_addEmployeeWithIdArr(const std::vector<std::string>& userIds, const std::string& companyId,
                                 const std::string& departmentId, const nlohmann::json& roleArray,
                                 const ToView& toView);
    void QV_modifyDpartWithUserId(const std::string& userId, const std::string& companyId,
                                  const std::string& newDepartmentId, const ToView& toView);
    void QV_modifyPosition(const std::string& position, const std::string& companyId,
                           const std::string& userId, const ToView& toView);
    void QV_deleteEmployeeWithDepartmentId(const std::string& departmentId, const std::string& userId,
                                           const ToView& toView);
    void getEmployeeInfo(const std::string& employeeId, const ToView& toView);

    // ---- friend circle (ZPServer+Blog.cpp) ------------------------------------
    // A page of my feed: `type` the feed kind (0), after the post `messageId`.
    void QV_getMessageWithMsgIdMessageIdToView(int type, const std::optional<std::string>& messageId,
                                               const ToView& toView);
    void getUserMessage(const std::string& userId, const std::optional<std::string>& messageId,
                        const ToView& toView);
    // Nothing happens for an absent or empty id.
    void QV_getMessageWithMsgIdToView(const std::optional<std::string>& messageId, const ToView& toView);
    void searchCircleWithUserId(const std::optional<std::string>& userId,
                                const std::optional<std::string>& keyWord,
                                const std::optional<std::string>& monthStr, const nlohmann::json& pageIndex,
                                const nlohmann::json& pageSize, const nlohmann::json& type,
                                const ToView& toView);
    void QV_circleMsgPureVideoPageIndex(int pageIndex, const nlohmann::json& lable, const ToView& toView);
    // Publishes a post; `data` holds its uploaded media ("images", "videos",
    // "audios", "others"), or for a link (type 6) "sdkUrl", "sdkIcon",
    // "sdkTitle". Nothing happens without a text.
    void QV_addMessage(const std::optional<std::string>& text, int type, const nlohmann::json& data, int flag,
                       int visible, const std::vector<std::string>& lookArray, Coordinate coor,
                       const std::optional<std::string>& location,
                       const std::vector<std::string>& remindArray, const nlohmann::json& lable,
                       int isAllowComment, const ToView& toView);
    void QV_deleteMessageWithMsgId(const std::optional<std::string>& messageId, const ToView& toView);
    void QV_userPengYouQunEmojiDeleteWithId(const std::string& messageId, const ToView& toView);
    void QV_addPraiseWithMsgId(const std::optional<std::string>& messageId, const ToView& toView);
    void QV_delPraiseWithMsgId(const std::optional<std::string>& messageId, const ToView& toView);
    // `praiseId` is sent on page 0 only.
    void QV_listPraiseWithMsgId(const std::string& messageId, int pageIndex, int pageSize,
                                const std::optional<std::string>& praiseId, const ToView& toView);
    // Nothing happens when the record names no post.
    void QV_addCommentWithData(const WeiboReplyData& reply, const ToView& toView);
    void QV_delCommentWithMsgId(const std::optional<std::string>& messageId, const std::string& commentId,
                                const ToView& toView);
    // `commentId` is sent on page 0 only.
    void QV_listCommentWithMsgId(const std::string& messageId, int pageIndex, int pageSize,
                                 const std::optional<std::string>& commentId, const ToView& toView);

    // ---- emoticons, collections and courses (ZPServer+Emoticon.cpp) ------------
    // The items travel as one JSON array text.
    void QV_addFavoriteWithEmoji(const std::vector<nlohmann::json>& items, const ToView& toView);
    void QV_userEmojiDeleteWithId(const std::string& emojiId, const ToView& toView);
    void QV_userEmojiListWithPageIndex(int pageIndex, const ToView& toView);
    // `type` is sent only when above 0.
    void QV_userCollectionListWithType(int type, int pageIndex, const ToView& toView);
    void getEmjioStoreListWithPageIndex(int pageIndex, const ToView& toView);
    void getMyEmjioListWithPageIndex(int pageIndex, const ToView& toView);
    void AddEmjioListToMineWithCustomEmoId(const std::string& customEmoId, const ToView& toView);
    void deleteMyEmjioListWithCustomEmoId(const std::string& customEmoId, const ToView& toView);
    // `messageIds` joined by ","; stamped with the device clock.
    void QV_userCourseAddWithMessageIds(const std::string& messageIds, const std::string& courseName,
                                        const std::optional<std::string>& roomJid, const ToView& toView);
    void QV_userCourseList(const ToView& toView);
    void QV_userCourseGetWithCourseId(const std::string& courseId, const ToView& toView);
    // Empty texts are not sent; stamped with the device clock.
    void QV_userCourseUpdateWithCourseId(const std::optional<std::string>& courseId,
                                         const std::optional<std::string>& messageIds,
                                         const std::optional<std::string>& courseName,
                                         const std::optional<std::string>& courseMessageId,
                                         const ToView& toView);
    void QV_userCourseDeleteWithCourseId(const std::string& courseId, const ToView& toView);

    // ---- group rooms (ZPServer+Room.cpp) ----------------------------------------
    void addRoomIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room, bool isPublic, bool isNeedVerify,
                                                   int category, const ToView& toView);
    // `userArray`: the member ids (texts or numbers); nothing happens when
    // it is empty.
    void addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(const QV_RoomData& room,
                                                            const nlohmann::json& userArray, bool isPublic,
                                                            bool isNeedVerify, int category,
                                                            const ToView& toView);
    void delRoom(const std::string& roomId, const ToView& toView);
    void getRoom(const std::string& roomId, const ToView& toView);
    void QV_roomGetRoom(const std::string& roomId, const ToView& toView);
    // The `key` field goes only with a value.
    void updateRoom(const QV_RoomData& room, const std::string& key, const nlohmann::json& value,
                    const ToView& toView);
    void updateRoomShowRead(const QV_RoomData& room, const std::string& key, bool value,
                            const ToView& toView);
    void QV_updateRoomDescWithRoom(const QV_RoomData& room, const ToView& toView);
    void QV_updateRoomMaxUserSizeWithRoom(const QV_RoomData& room, const ToView& toView);
    void QV_updateRoomNotifyWithRoom(const QV_RoomData& room, const ToView& toView);
    void QV_roomDeleteNoticeWithRoomId(const std::string& roomId, const std::string& noticeId,
                                       const ToView& toView);
    void listRoom(int page, const std::optional<std::string>& roomName, const ToView& toView);
    void QV_listHisRoomWithPage(int page, int pageSize, const ToView& toView);
    void QV_getRoomMemberWithRoomId(const std::string& roomId, int64_t userId, const ToView& toView);
    void QV_delRoomMemberWithRoomId(const std::string& roomId, int64_t userId, const ToView& toView);
    void qv_deleteMembersWithRoomId(const std::string& roomId, const std::vector<std::string>& userIds,
                                    const ToView& toView);
    void QV_addRoomMemberWithRoomIdUserIdNickNameToView(const std::string& roomId, const std::string& userId,
                                                        const std::string& nickName, const ToView& toView);
    // Nothing happens when `userArray` is empty.
    void QV_addRoomMemberWithRoomIdUserArrayToView(const std::string& roomId, const nlohmann::json& userArray,
                                                   const ToView& toView);
    // The owner's name for the member when there is one, else its nickname;
    // nothing happens without a member.
    void QV_setRoomMemberWithRoomId(const std::string& roomId, const std::shared_ptr<memberData>& member,
                                    const ToView& toView);
    void QV_setDisableSayWithRoomId(const std::string& roomId, const memberData& member,
                                    const ToView& toView);
    void QV_setRoomAdminWithRoomId(const std::string& roomId, const std::string& userId, int type,
                                   const ToView& toView);
    void QV_setRoomInvisibleGuardianWithRoomId(const std::string& roomId, const std::string& userId, int type,
                                               const ToView& toView);
    void QV_roomTransferWithRoomId(const std::string& roomId, const std::string& toUserId,
                                   const ToView& toView);
    void QV_roomMemberSetOfflineNoPushMsgWithRoomId(const std::string& roomId, const std::string& userId,
                                                    int offlineNoPushMsg, const ToView& toView);
    void QV_roomMemberGetMemberListByPageWithRoomId(const std::string& roomId, int64_t joinTime,
                                                    const ToView& toView);
    void QV_roomShareAddRoomId(const std::string& roomId, const std::string& url, const std::string& fileName,
                               int64_t size, int type, const ToView& toView);
    // Always 12 a page, whatever `pageSize` says.
    void QV_roomShareListRoomIdWithRoomId(const std::string& roomId, const std::optional<std::string>& userId,
                                          int pageSize, int pageIndex, const ToView& toView);
    void QV_roomShareDeleteRoomIdWithRoomId(const std::string& roomId, const std::string& shareId,
                                            const ToView& toView);
    void QV_roomLocationQueryWithIsQuery(int isQuery, const std::string& password, const ToView& toView);
    void QV_roomLocationJoinWithJid(const std::string& jid, const ToView& toView);
    void QV_roomLocationExitWithJid(const std::string& jid, const ToView& toView);
    void requestSignInDetailsWithRoomId(const std::string& roomId, const ToView& toView);
    void requestSignInRightNowWithRoomId(const std::string& roomId, const std::string& nickName,
                                         const ToView& toView);
    void requestSignInDateWithRoomId(const std::string& roomId, const std::string& monthStr,
                                     const ToView& toView);
    void requestSignInDetailsListWithRoomId(const std::string& roomId, const ToView& toView);
    void requestExchangeGiftWithData(const std::string& requestData, const ToView& toView);
    void roomSignInGroupWithUserId(const std::vector<std::string>& userIds, const std::string& fraction,
                                   const std::string& roomId, const std::string& type, const ToView& toView);

    // ---- chat history (ZPServer+History.cpp) ------------------------------------
    void QV_getLastChatListWithStartTime(const std::optional<double>& startTime, const ToView& toView);
    // Both return the request, so a caller can tell its replies apart.
    std::shared_ptr<QV_ZPConnection> QV_vornelMsgsWithReceiver(const std::string& receiver, int64_t startTime,
                                                               int64_t endTime, int pageIndex, const ToView& toView);
    std::shared_ptr<QV_ZPConnection> QV_vornelMucMsgsWithRoomId(const std::string& roomJid, int64_t startTime,
                                                                int64_t endTime, int pageIndex, int pageSize,
                                                                const ToView& toView);
    void QV_vornelDeleteMsgWithMsgId(const std::string& messageId, int type, int deleteType,
                                     const std::optional<std::string>& roomJid, const ToView& toView);
    void QV_emptyMsgWithTouserId(const std::optional<std::string>& toUserId, int type, const ToView& toView);
    void QV_ClearGroupChatHistoryWithRoomId(const std::string& roomId, const ToView& toView);
    // The first argument is not sent.
    void qv_twoWayDelectRoomMsg(const std::string& unused, const std::string& roomJid, const ToView& toView);
    void QV_DeleteOneLastChatWithToUser(const std::string& jid, const ToView& toView);

    // ---- friends, labels, phone book and nearby (ZPServer+Friend.cpp) -----------
    void QV_listAttentionWithPage(int page, const std::string& userId, const ToView& toView);
    // The operations with an optional user id do nothing without one.
    void QV_addAttentionWithUserId(const std::optional<std::string>& toUserId, int fromAddType,
                                   const ToView& toView);
    void QV_friendsAttentionBatchAddToUserIds(const std::vector<std::string>& toUserIds,
                                              const ToView& toView);
    void QV_delAttentionWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView);
    void delFriend(const std::optional<std::string>& toUserId, const ToView& toView);
    void QV_addBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView);
    void QV_delBlacklistWithToUserId(const std::optional<std::string>& toUserId, const ToView& toView);
    void QV_listBlacklistWithPage(int page, const ToView& toView);
    void QV_setFriendNameWithToUserId(const std::optional<std::string>& toUserId,
                                      const std::optional<std::string>& noteName,
                                      const std::optional<std::string>& describe, const ToView& toView);
    void friendsUpdate(const std::optional<std::string>& toUserId, const std::string& chatRecordTimeOut,
                       const ToView& toView);
    // "userId" is always my own id.
    void QV_friendsUpdateOfflineNoPushMsgUserId(const std::string& userId, const std::string& toUserId,
                                                int offlineNoPushMsg, const ToView& toView);
    void QV_friendGroupListToView(const ToView& toView);
    void QV_friendGroupAdd(const std::string& groupName, const ToView& toView);
    void QV_friendGroupUpdateWithGroupId(const std::string& groupId, const std::string& groupName,
                                         const ToView& toView);
    void QV_friendGroupDeleteWithGroupId(const std::string& groupId, const ToView& toView);
    void QV_friendGroupUpdateGroupUserListWithGroupId(const std::string& groupId,
                                                      const std::string& userIdListStr, const ToView& toView);
    void QV_friendGroupUpdateFriendToUserId(const std::string& toUserId, const std::string& groupIdStr,
                                            const ToView& toView);
    void QV_getUserAllAddressBook(const ToView& toView);
    void QV_uploadAddressBookWithUploadStr(const std::string& uploadJsonStr, const ToView& toView);
    // A null filter sends no filter fields; the position only with `nearOnly`.
    void QV_nearbyNewUserWithData(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, int page,
                                  const ToView& toView);
    // With `nearOnly`: the given position when neither coordinate is 0,
    // else my last known one.
    void nearbyUser(const std::shared_ptr<QV_SearchData>& filter, bool nearOnly, double lat, double lng,
                    int page, const ToView& toView);

    // ---- wallet and payments (ZPServer+Wallet.cpp) ------------------------------
    // The operations given a `time` and `secret` send them as they are (the
    // caller signs those requests).
    void QV_getUserMoenyToView(const ToView& toView);
    void QV_getPaySignWithPrice(const std::string& price, int payType, const ToView& toView);
    void hmTransactionPayWithPrice(const std::string& price, int payType, long payWay,
                                   const std::string& userIp, const ToView& toView);
    // Sent to the H5 payment gateway.
    void h5PaymentWithMoney(const std::string& money, const std::string& notifyUrl,
                            const std::string& tradeNo, const std::string& pId, const std::string& returnUrl,
                            const std::string& sign, const std::string& type, const std::string& userId,
                            const std::string& userIp, const ToView& toView);
    void QV_getAliPayAuthInfoToView(const ToView& toView);
    void QV_safeAliPayUserIdWithUserId(const std::string& aliUserId, const ToView& toView);
    void QV_alipayTransferWithAmount(const std::string& amount, const std::string& secret, int64_t time,
                                     const ToView& toView);
    void QV_userBindWXCodeWithCode(const std::string& code, const ToView& toView);
    void QV_transferWXPayWithAmount(const std::string& amount, const std::string& secret, int64_t time,
                                    const ToView& toView);
    void userWithdrawWayWithToView(const ToView& toView);
    // `param` is not sent.
    void QV_getWithdrawalAccountListWithParam(const nlohmann::json& param, const ToView& toView);
    // Sends the account's fields that `param` holds.
    void QV_addWithdrawalAccountWithParam(const nlohmann::json& param, const ToView& toView);
    void QV_deleteWithdrawalAccountWithAccountId(const std::string& accountId,
                                                 const nlohmann::json& accountType, const ToView& toView);
    // "userId" is always my own id.
    void userWithdrawalWithUserId(const std::string& userId, const std::string& amount,
                                  const std::string& secret, const std::string& context,
                                  const nlohmann::json& accountType, const ToView& toView, int64_t time);
    void QV_transferToPeopleWithUserId(const std::string& toUserId, const std::string& money,
                                       const std::string& remark, int64_t time, const std::string& secret,
                                       const ToView& toView);
    void QV_getTransferWithTransferId(const std::string& transferId, const ToView& toView);
    void QV_transferDetailWithTransId(const std::string& transferId, const ToView& toView);
    void QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
        double money, int type, int count, const std::string& greetings,
        const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId, int64_t time,
        const std::string& secret, const ToView& toView);
    void QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
        double money, int type, int count, const std::string& greetings,
        const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId,
        const std::string& toUserIds, int64_t time, const std::string& secret, const ToView& toView);
    void QV_getRedPacketWithMsg(const std::string& redPacketId, const ToView& toView);
    // `money` is sent only when it is not missing.
    void QV_openRedPacketWithRedPacketId(const std::string& redPacketId, const nlohmann::json& money,
                                         const ToView& toView);
    void QV_redPacketReplyWithRedPacketid(const std::string& redPacketId, const std::string& content,
                                          const ToView& toView);
    void QV_redPacketGetSendRedPacketListIndex(int64_t pageIndex, const ToView& toView);
    void QV_redPacketGetRedReceiveListIndex(int64_t pageIndex, const ToView& toView);
    void QV_getConsumeRecordWithIndex(int64_t pageIndex, const ToView& toView);
    void QV_getConsumeRecordListInfoWithToUserId(const std::string& toUserId, int pageIndex, int pageSize,
                                                 const ToView& toView);
    void QV_codePaymentWithCodeUrlStr(const std::string& paymentCode, const std::string& money, int64_t time,
                                      const std::string& desc, const std::string& secret,
                                      const ToView& toView);
    void QV_codeReceiptWithUserId(const std::string& toUserId, const std::string& money, int64_t time,
                                  const std::string& desc, const std::string& secret, const ToView& toView);
    void QV_payGetOrderInfoWithAppId(const std::string& appId, const std::string& prepayId,
                                     const ToView& toView);
    void payPasswordPaymentWithAppId(const std::string& appId, const std::string& prepayId,
                                     const std::string& sign, int64_t time, const std::string& secret,
                                     const ToView& toView);
    // The pay passwords travel as their MD5 digests.
    void QV_checkPayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView);
    void QV_updatePayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView);
    void forgetPayPswWithModifyType(const std::string& modifyType,
                                    const std::optional<std::string>& oldPassword,
                                    const std::optional<std::string>& newPassword, const ToView& toView);
    void getPayBankListWithView(const ToView& toView);
    void payGetOrderDetailsReqWithSerialAmount(const std::string& serialAmount, const ToView& toView);
    // The bank operations sign their own requests.
    void getBankInfoByUserIdReqWithToView(const ToView& toView);
    void deleteBankInfoByIdReqWithBankId(const std::string& bankId, const ToView& toView);
    void userBindBankInfoReqWithRealName(const std::string& realName, const std::string& cardNum,
                                         const ToView& toView);

    // ---- live rooms (ZPServer+Live.cpp) -------------------------------------------
    // `status` is sent only when not 0.
    void listLiveRoom(int page, int64_t status, const ToView& toView);
    void liveRoomGetLiveRoom(int64_t userId, const ToView& toView);
    void createLiveRoom(const std::string& userId, const std::string& nickName, const std::string& roomName,
                        const std::string& notice, const std::string& jid, const ToView& toView);
    void updateLiveRoom(const std::string& roomId, const std::string& nickName, const std::string& name,
                        const std::string& notice, const ToView& toView);
    void deleteLiveRoom(const std::string& roomId, const ToView& toView);
    void liveRoomStatus(int64_t status, const std::string& roomId, const ToView& toView);
    void enterLiveRoom(const std::string& roomId, const ToView& toView);
    void quitLiveRoom(const std::string& roomId, const ToView& toView);
    void liveRoomMembers(const std::string& roomId, const ToView& toView);
    // The member operations take the viewer first, the live room second.
    void getLiveRoomMember(const std::string& userId, const std::string& liveRoomId, const ToView& toView);
    void liveRoomSetManager(const std::string& userId, const std::string& liveRoomId, int type,
                            const ToView& toView);
    void liveRoomShutUPMember(const std::string& userId, const std::string& liveRoomId, int64_t state,
                              const ToView& toView);
    void liveRoomKickMember(const std::string& userId, const std::string& liveRoomId, const ToView& toView);
    void liveRoomPraise(const std::string& roomId, const ToView& toView);
    void liveRoomBarrage(const std::string& text, const std::string& roomId, const ToView& toView);
    void liveRoomGiftList(const std::string& roomId, const ToView& toView);
    void liveRoomGiveGift(const std::string& roomId, const std::string& anchorUserId,
                          const std::string& giftId, const nlohmann::json& price, int64_t count,
                          const ToView& toView);

    // ---- uploads (ZPServer+Upload.cpp) --------------------------------------------
    // Media of a friend-circle post: the images as "file1.jpg", "file2.jpg",
    // ...; the audio, video and file under their file names. Local files
    // are read only inside the app's folders; the video may also be an
    // http(s) address. Files are read and images encoded off the main loop.
    void uploadFileAudioVideoFileTypeValidTimeTimeLenToView(
        const std::vector<std::shared_ptr<const platform::Image>>& images,
        const std::optional<std::string>& audio, const std::optional<std::string>& video,
        const std::optional<std::string>& file, int type, const std::optional<std::string>& validTime,
        int timeLen, const ToView& toView);
    // One file of the app's folders; nothing happens when there is none.
    void uploadFileValidTimeMessageIdToView(const std::optional<std::string>& path,
                                            const std::optional<std::string>& validTime,
                                            const std::string& messageId, const ToView& toView);
    void QV_uploadHeadImageWithUserId(const std::string& userId,
                                      const std::shared_ptr<const platform::Image>& image,
                                      const ToView& toView);
    void setGroupAvatarServlet(const std::string& roomJid,
                               const std::shared_ptr<const platform::Image>& image, const ToView& toView);
    // A plain form to the API: the server copies a stored file.
    void QV_uploadCopyFileServletWithPaths(const std::string& paths, const nlohmann::json& validTime,
                                           const ToView& toView);

    // ---- avatars, room pictures, downloaded media, locating (ZPServer+Avatar.cpp)
    // Avatars lie under the configuration's `downloadAvatarUrl`:
    //   user  <base>avatar/o/<folder>/<id>.jpg (full size), avatar/t/... (thumbnail)
    //   room  <base>avatar/o/<|h mod 10000|>/<|h mod 20000|>/<room JID>.jpg
    // with <folder> the id's integer value modulo 10000 and h the room hash
    // (gethashCode()). Ids and JIDs go into the address as path segments
    // (percent-encoded where a segment needs it). Pictures are loaded and
    // shown through `imageLoader`; without one nothing is loaded (logged).
    // Ids are texts or numbers (a number is written out in decimal).
    std::shared_ptr<class ZPImageLoader> imageLoader;
    // The object of kGroupHeadImageModifyNotifaction, posted as
    // std::shared_ptr<const GroupHeadImage>.
    struct GroupHeadImage {
        std::shared_ptr<const platform::Image> groupHeadImage;
        std::string roomJid;
    };
    static constexpr const char* kGroupHeadImageModifyNotifaction = zpserver::kGroupHeadImageModifyNotifaction;
    using AvatarView = std::shared_ptr<platform::ImageView>;
    using AvatarImage = std::shared_ptr<const platform::Image>;

    std::string QV_getHeadImageOUrlWithUserId(const nlohmann::json& userId) const;
    std::string headImageSmallUrlWithUserId(const nlohmann::json& userId) const;
    std::string roomHeadImageUrlWithRoomJid(const std::string& roomJid) const;
    // The thumbnail / full-size avatar on the view: built-in pictures for
    // the transfer account, the system accounts (full size) and my own
    // devices, else the store's picture with the name tile when it fails.
    void QV_getHeadImageSmallWIthUserId(const nlohmann::json& userId, const std::string& userName,
                                        const AvatarView& imageView);
    void QV_getHeadImageLargeWithUserId(const nlohmann::json& userId, const std::string& userName,
                                        const AvatarView& imageView);
    // Loads the address; when that fails a person (not a room) gets the
    // tile with the end of the name (the given one, else the stored one),
    // or keeps the placeholder when no name is known.
    void getDefultHeadImage(const std::string& url, const nlohmann::json& userId, const std::string& userName,
                            const AvatarImage& placeholderImage, const AvatarView& iv);
    // The end of the text that fits about 2 x len width units (a character
    // of more than one UTF-8 byte counts 2); whole characters only.
    static std::string subTextString(const std::string& text, int len);
    // Nothing for a missing room id.
    void QV_getRoomHeadImageSmallWithUserId(const std::string& roomJid, const std::optional<std::string>& roomId,
                                            const AvatarView& imageView);
    // The saved room picture, "fangxinggroupImagePlaceholder" for fewer than
    // two members, the picture composed from the member thumbnails when all
    // of them were in memory, else null (the composition is announced when
    // it completes; a thumbnail that fails counts as "userhead").
    AvatarImage roomHeadImage(const std::string& roomJid, const std::string& roomId);
    // 200 x 200 on the group background colour.
    static AvatarImage combineImages(const std::vector<AvatarImage>& images);
    // Announces the picture, then stores it as tmp/<my user id>/<room JID>.jpg
    // (a JID that cannot name a file there is not stored).
    void saveGroupHeadImage(const AvatarImage& image, const std::string& roomJid);
    // h = 31 h + unit over the UTF-16 units (a unit whose low byte is 0
    // counts 0), wrapping in 32 bits.
    static int32_t gethashCode(const std::string& text);
    // Any picture address on the view, cut to its centred square.
    void QV_getImageWithUrl(const std::string& url, const AvatarView& imageView);
    // Drops both avatar addresses of the user from the loader's caches.
    void QV_delHeadImageWithUserId(const nlohmann::json& userId);
    // A finished image download: saved as tmp/t/ (address with "/t/") or
    // tmp/o/ <name>@2x.<extension> and shown on a ZPImageViewTarget caller;
    // data that is no picture is dropped. Decoding and writing run on the
    // worker pool.
    void doSaveImage(const std::shared_ptr<QV_ZPConnection>& connection);
    // A finished voice or video download: saved as tmp/<my user id>/<file
    // name> (percent-decoded; a name that leaves the folder is refused) and
    // reported to the caller's success callback. Written on the worker pool.
    void doSaveVideoAudio(const std::shared_ptr<QV_ZPConnection>& connection);
    // Write only when nothing is at the path yet; true when written.
    static bool QV_saveImageToFileWithImage(const AvatarImage& image, const std::string& file, bool isOriginal);
    static bool QV_saveDataToFileWithData(const std::string& data, const std::string& file);
    // Starts `location` (made by the caller): by the device when location
    // services are on, by the network address when permission is denied.
    void locate();
    // Metres from my last known position; 0 when either argument is 0.
    double QV_getLocationWithLatitude(double latitude, double longitude) const;

    // ---- replies --------------------------------------------------------------
    void requestSuccess(const std::shared_ptr<QV_ZPConnection>& connection) override;
    void requestError(const std::shared_ptr<QV_ZPConnection>& connection) override;
    void doError(const std::shared_ptr<QV_ZPConnection>& connection, const nlohmann::json& dict,
                 const std::string& resultMsg, const std::string& errorMsg);

    // ---- signing --------------------------------------------------------------
    // MD5 hex of the text (up to a first zero byte); nullopt for a missing
    // text (absent, "NULL", "<null>", "(null)").
    static std::optional<std::string> QV_getMD5StringWithStr(const std::optional<std::string>& text);
    // MD5(key + time).
    std::string getSecretWithText(const std::string& text, int64_t time);
    // MD5(key + time + userId + token).
    std::string getSecretWithTime(const std::string& time, const std::string& userId,
                                  const std::string& accessToken);
    // MD5(MD5(key + time) + userId + token).
    std::string getBankPaySecretWithTime(int64_t time);
    // The server-corrected time in whole seconds, as signing sends it.
    int64_t signingTime() const;
    // Signs a request: sets "time" and "secret" on it by its path.
    std::string signConnection(QV_ZPConnection& connection);

    // ---- conveniences -------------------------------------------------------
    void showMsg(const std::string& text);
    void showMsgDelay(const std::string& text, double delay);
    // The forced return to the login screen.
    void showLogin();
    void showWebPage(const std::string& url, const std::string& title);
    // The token-expiry alert's answer.
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;
    // ZPStringOrEmpty (ZPJsonRead.h): only a text.
    static std::string getString(const nlohmann::json& value);
    static void doCheckUploadResult(nlohmann::json& results);
    static std::string httpDataStr(const std::string& text);
    static std::string deviceVersion();
    int64_t user_id() const;

    // ---- sign-in values --------------------------------------------------
    // Reads the stored sign-in values into the client.
    void readDefaultSetting();

    // ---- login, logout and what a login sets up (ZPServer+SignIn.cpp) ------
    // "user/login": login type 1 by account name, any other by phone number.
    void login(const QV_ZPUserObject& user, int loginType, const ToView& toView);
    // "user/login/auto" with the stored token; false, and nothing sent,
    // when no token is stored.
    bool autoLogin(const ToView& toView);
    // "user/logout", then records the offline time.
    void logout(const std::string& areaCode, const ToView& toView);
    // "user/outtime" (the offline report), then records the offline time.
    void outTime(const ToView& toView);
    // Whether a successful reply to `path` signs a user in: its data's user
    // id and token become the signed-in user's (the password, SMS-code and
    // automatic logins, both registrations, the external logins and their
    // invitation code and phone binding).
    static bool signsIn(const std::string& path);
    // Whether such a reply's data can sign in: a user id that is a positive
    // number or the text of one (decimal digits only) and a token that is a
    // non-empty text. The API client hands any other sign-in reply to the
    // caller as a failure ("ZPServer_ErrorReturn"): no screen signs in, no
    // store or folder is made from it.
    static bool isUsableSignIn(const nlohmann::json& data);
    // Completes a successful login with the reply's data dictionary (null
    // or empty: none) and the record logged in with (null after an
    // automatic login).
    void doLoginOK(const nlohmann::json& dict, const std::shared_ptr<QV_ZPUserObject>& user);
    // Copies the login reply's data dictionary into `myself`.
    void doSaveUser(const nlohmann::json& dict);
    // Stores the token and the user record's sign-in values: the token and
    // the password digest only in the secure stores.
    void saveDefaultSetting();
    // Forgets the login's credentials: the token in memory and the four
    // secure-store entries ("myToken", "myUserPassword", and the app
    // extensions' "myShareExtensionToken" and "myShareExtensionPassword").
    // Every logout, a switch of account and a refused automatic login go
    // through here.
    void clearLoginCredentials();

    // The base address a path is sent to.
    std::string baseUrlForPath(const std::string& path) const;

    // The alert tag of the token-expiry alert.
    static constexpr long kTokenExpiredAlertTag = 11000;

private:
    ZPServer();
    std::shared_ptr<QV_ZPConnection> addTaskWithFields(std::string_view path, const Field* begin,
                                                       const Field* end, zpendpoints::Token token,
                                                       const std::weak_ptr<ZPServerResult>& toView,
                                                       const std::optional<std::string>& param);
    void removeConnection(const std::shared_ptr<QV_ZPConnection>& connection);
    std::shared_ptr<AppAlert> expiryAlert_;
};
