/*
 * Gives every API path a compile-time name and ties it to a row that fixes two separate things:
 * how the request is signed and where the login token stands among its fields. A constant's text
 * is both what is sent and the exact key find() looks up, so changing a spelling changes the
 * request and its row together. A new endpoint needs a constant in its family and a row in
 * kEndpoints; with the name alone, find() returns nullptr and the request loses its token. Rows
 * are static data, so pointers to them stay valid while the program runs.
 */
#pragma once

// The endpoint table of the API client: every path the client posts to, by
// name, with how its requests are signed and where the login token goes
// among their fields. `ZPServer::call` and `ZPServer::prepare` read a
// path's row to place the token, `ZPServer::signConnection` to sign; a path
// without a row (a media address, a full http(s) address) travels with no
// token and the standard signature.
//
// The operations that use these endpoints are declared by family in
// ZPServer+<Family>.h; a screen that tells its replies apart by path
// compares `QV_ZPConnection::action` with these names.

#include <cstdint>
#include <string_view>

namespace zpendpoints {

// How "time" (the server-corrected time in whole seconds) and "secret" are
// set, with K the API key, T the time, U my user id and A the token.
enum class Signing : uint8_t {
    // MD5(K + T + U + A) while signed in with a user id and a token (an
    // upload excepted), else MD5(K + T).
    Standard,
    // Always MD5(K + T).
    KeyOnly,
    // Always MD5(K + T + U + A): the automatic login, sent with the stored
    // token before the client counts as signed in.
    WithUser,
    // MD5(MD5(K + T) + U + A).
    DoubleDigest,
    // The operation or its caller puts "time" and "secret" among the fields
    // itself; nothing is added.
    Own,
    // Sent to another host (the payment gateway), which must never see an
    // API signature: nothing is added.
    Unsigned,
};

// Where the login token goes among an operation's fields (the fields go on
// the wire in order). A token that is absent is not sent.
enum class Token : uint8_t {
    // The row adds no token field. The signature is a separate matter: a Standard request made
    // while signed in still digests the user id and the token, as messages/sync does.
    None,
    // Ahead of the fields the operation names: a, b goes out as token, a, b.
    First,
    // Behind the fields the operation names: a, b goes out as a, b, token.
    Last,
    // After the first `fieldsBefore` fields the operation names.
    Within,
};

// An aggregate filled by position, so the order of its members is part of how the table is
// written. The two defaults let an ordinary row stop after three values; a row that changes
// tokenField must also write fieldsBefore, which is why the coin portal rows carry a 0 they don't
// otherwise need.
struct Endpoint {
    // The lookup key, compared as a whole and by exact characters. Letter case and a leading slash
    // count: "/vornel/delectRoomMsg" has a row, "vornel/delectRoomMsg" has none.
    std::string_view path;
    // Independent of the token column. open/authInterface signs for itself yet has its token
    // placed by the row, while user/register is signed by the client and sends no token.
    Signing signing;
    // Decides only whether and where the token field is sent; whether the token enters the digest
    // is up to the signing column.
    Token token;
    // Token::Within only.
    uint8_t fieldsBefore = 0;
    // The form field the token travels in (kTokenField but for the coin
    // portal, kPortalTokenField).
    std::string_view tokenField = "access_token";
};

// The form field the token travels in.
inline constexpr std::string_view kTokenField = "access_token";
// ... and in the coin portal's requests.
inline constexpr std::string_view kPortalTokenField = "accessToken";

// ---- the client itself (ZPServer.h)
inline constexpr std::string_view kGetCurrentTime = "getCurrentTime";
// The connection sends this path as a bare GET where other forms are posted, so its text also
// decides the kind of transfer. The row adds no token.
inline constexpr std::string_view kConfig = "config";
// The token leads the fields here, while newVersion and basic/media/startup put it behind them.
inline constexpr std::string_view kUserGet = "user/get";
// One row serves before and after sign-in. With no token held, Token::Last adds nothing and
// Standard comes to MD5(K + T); once signed in, the token closes the form and the digest takes in
// U and A.
inline constexpr std::string_view kNewVersion = "newVersion";
// Only this exact path gets the row. A media address that merely contains such a text is not
// matched, since the lookup knows no prefixes.
inline constexpr std::string_view kBasicMediaStartup = "basic/media/startup";
// The messages the server kept for the user; the XMPP session dispatches
// the reply (ZPXMPP::apiResultReceiver).
inline constexpr std::string_view kMessagesSync = "messages/sync";

// ---- sign-in (ZPServer.h, ZPServer+SignIn.cpp)
inline constexpr std::string_view kUserLogin = "user/login";
// Under Standard this request would be signed MD5(K + T), because the client does not count as
// signed in yet. WithUser brings the stored user id and token into the digest regardless, and the
// row also sends the token after the named fields.
inline constexpr std::string_view kUserLoginAuto = "user/login/auto";
// Standard looks at the sign-in state when it signs, so this request has to be signed before that
// state is cleared. Signed afterwards, its digest would shrink to MD5(K + T) and the token field
// would be left out if the token is gone.
inline constexpr std::string_view kUserLogout = "user/logout";
// Shares the row values of user/logout: token first, and a digest that depends on the state at
// signing time.
inline constexpr std::string_view kUserOuttime = "user/outtime";

// ---- account and registration (ZPServer+Account.h)
inline constexpr std::string_view kVerifyTelephone = "verify/telephone";
// With fields a, b, c the form goes out as a, b, c, token.
inline constexpr std::string_view kUserUpdate = "user/update";
// Sends no token, so it works for a user who is signed out, with MD5(K + T) as the digest. Called
// while signed in, the digest covers U and A although the form carries no token.
inline constexpr std::string_view kUserPasswordReset = "user/password/reset";
// Differs from user/password/reset in its row as well as its name: this one sends the token, last.
inline constexpr std::string_view kUserPasswordUpdate = "user/password/update";
// Listing and checking questions put the token last; question/set puts it first, so the rows of
// this trio can't be swapped.
inline constexpr std::string_view kQuestionList = "question/list";
inline constexpr std::string_view kQuestionCheck = "question/check";
// The token comes before the fields the operation names, unlike the two question paths above.
inline constexpr std::string_view kQuestionSet = "question/set";
// KeyOnly keeps the digest at MD5(K + T) whoever is signed in. Standard would give the same result
// when signed out, but would add U and A for a signed-in user, while the row still sends no token.
inline constexpr std::string_view kBasicRandcodeSendSms = "basic/randcode/sendSms";
// For a signed-out client Standard yields the same digest as KeyOnly. The two part only when a
// user id and a token are held.
inline constexpr std::string_view kUserRegister = "user/register";
// Needs its own row although user/register is the start of its text, because only whole paths
// match.
inline constexpr std::string_view kUserRegisterSDK = "user/registerSDK";

// ---- user profile, settings and misc (ZPServer+User.h)
inline constexpr std::string_view kUserSettings = "user/settings";
// Within with a count of 1: fields a, b, c go out as a, token, b, c. A field put in front of the
// operation's first one would therefore push that one behind the token.
inline constexpr std::string_view kUserSettingsUpdate = "user/settings/update";
// The word public doesn't lift the login: this path and public/menu/list take the token last and
// the Standard signature.
inline constexpr std::string_view kPublicSearchList = "public/search/list";
inline constexpr std::string_view kPublicMenuList = "public/menu/list";
inline constexpr std::string_view kUserReport = "user/report";
// Has a row equal to that of user/report, so the two requests differ only in path and fields.
inline constexpr std::string_view kUserCheckReportUrl = "user/checkReportUrl";
// Not a client login as far as signing goes: Standard with the token last, where user/login has
// KeyOnly and no token.
inline constexpr std::string_view kExtendSignIn = "extend/signIn";
// The week and month paths have equal rows, so moving a call from one to the other changes neither
// its signing nor its token place.
inline constexpr std::string_view kExtendGetUserSignDateByWeek = "extend/getUserSignDateByWeek";
inline constexpr std::string_view kExtendGetUserSignDateByMonth = "extend/getUserSignDateByMonth";
// The token the row places first is the login token, in the field access_token. A token the
// operation itself names is an ordinary field and follows it.
inline constexpr std::string_view kUserApnsSetToken = "user/apns/setToken";
// Within with a count of 2: fields a, b, c go out as a, b, token, c. The count is tied to the
// order in which the operation names its fields, so reordering them changes which ones precede the
// token.
inline constexpr std::string_view kUserChannelIdSet = "user/channelId/set";
// Token first, as for user/openMeet and music/list. This family mixes placements, so a new path
// can't simply copy its neighbour's row.
inline constexpr std::string_view kUserChangeMsgNum = "user/changeMsgNum";
inline constexpr std::string_view kUserOpenMeet = "user/openMeet";
// The one path of this family whose row sends no token. A signed-in user's id and token still
// enter its Standard digest.
inline constexpr std::string_view kConsoleAppDiscoverList = "console/appDiscoverList";
inline constexpr std::string_view kMusicList = "music/list";
// Back to the token behind the named fields, after music/list with the token in front.
inline constexpr std::string_view kResumeUpdate = "resume/update";
// Can be sent signed out too: the token field then drops away and the digest is MD5(K + T).
inline constexpr std::string_view kLogReport = "logReport";

// ---- external accounts and open authorisation (ZPServer+OpenAuth.h)
inline constexpr std::string_view kUserOtherLogin = "user/otherLogin";
// The row contributes nothing to this request. Under Own the operation or its caller must set both
// "time" and "secret", and with Token::None an access token travels only if they name that field
// as well.
inline constexpr std::string_view kUserOtherSetInviteCode = "user/otherSetInviteCode";
// Signed by the client and given the token last, unlike user/otherSetInviteCode above, which signs
// for itself.
inline constexpr std::string_view kUserOtherBindUserInfo = "user/otherBindUserInfo";
// Its digest depends on the key and the time alone, so being signed in makes no difference, and no
// token is sent.
inline constexpr std::string_view kUserBindingTelephone = "user/bindingTelephone";
// Undoing a binding takes the token, last, whereas user/bindingTelephone above sends none.
inline constexpr std::string_view kUserUnbind = "user/unbind";
inline constexpr std::string_view kUserGetBindInfo = "user/getBindInfo";
// Own leaves "time" and "secret" to the operation, yet the token is still placed by the row, ahead
// of the other fields. It is the only Own row with the token first; the others put it last or
// leave it out.
inline constexpr std::string_view kOpenAuthInterface = "open/authInterface";
// Standard without a token field, between two open/ paths that do send one.
inline constexpr std::string_view kOpenCodeAuthorCheck = "open/codeAuthorCheck";
// The open/ paths don't share a row shape: this one has the token last, open/authInterface and
// open/loginPublicOpenAcc have it first.
inline constexpr std::string_view kOpenAppInfo = "open/appInfo";
// Token first, as for open/loginPublicOpenAcc below. The prefixes differ, so each is found by its
// own row.
inline constexpr std::string_view kMpLoginPublicAcc = "mp/loginPublicAcc";
inline constexpr std::string_view kOpenLoginPublicOpenAcc = "open/loginPublicOpenAcc";
// Extends the text of user/login but not its rules: this row is Standard with the token last, not
// KeyOnly without one.
inline constexpr std::string_view kUserLoginScan = "user/login/scan";
// The capital W in PassWord is part of the key. With a small w the lookup finds no row, and the
// request would travel without its token.
inline constexpr std::string_view kUserOtherBindPhonePassWord = "user/otherBindPhonePassWord";
// No operation posts here; the row keeps its signature for a caller that does.
inline constexpr std::string_view kUserGetWxOpenId = "user/getWxOpenId";

// ---- organisation (ZPServer+Organisation.h)
inline constexpr std::string_view kOrgCompanyGetByUserId = "org/company/getByUserId";
// The organisation rows are all Standard with the token last. An operation of this family names
// only its own fields, and the token is added behind them.
inline constexpr std::string_view kOrgCompanyCreate = "org/company/create";
inline constexpr std::string_view kOrgCompanyModify = "org/company/modify";
inline constexpr std::string_view kOrgCompanySearch = "org/company/search";
inline constexpr std::string_view kOrgCompanyQuit = "org/company/quit";
// Department paths and employee paths are separate keys even where the last segment is the same,
// as with create, modify and delete.
inline constexpr std::string_view kOrgDepartmentList = "org/department/list";
inline constexpr std::string_view kOrgDepartmentCreate = "org/department/create";
// The middle segment reads departmemt here and department in the neighbouring paths. The two
// spellings are different keys, so this text can't be brought into line with the others without
// losing its row and changing the address sent.
inline constexpr std::string_view kOrgDepartmemtEmpList = "org/departmemt/empList";
inline constexpr std::string_view kOrgEmployeeAdd = "org/employee/add";
// Moving an employee and changing a position are two requests with equal rows; the last segment is
// what tells their replies apart by path.
inline constexpr std::string_view kOrgEmployeeModifyDpart = "org/employee/modifyDpart";
inline constexpr std::string_view kOrgEmployeeModifyPosition = "org/employee/modifyPosition";
inline constexpr std::string_view kOrgEmployeeDelete = "org/employee/delete";
inline constexpr std::string_view kOrgEmployeeGet = "org/employee/get";
inline constexpr std::string_view kOrgDepartmentModify = "org/department/modify";
// Differs from org/employee/delete in the middle segment alone, so a screen that compares action
// has to compare the whole path.
inline constexpr std::string_view kOrgDepartmentDelete = "org/department/delete";

// ---- invitations (ZPServer+Invite.h)
inline constexpr std::string_view kInviteGetUserInvite = "invite/getUserInvite";
// The invitation rows are alike, Standard with the token last, so only the path and the fields set
// these requests apart.
inline constexpr std::string_view kInviteFindUserPassCard = "invite/findUserPassCard";
inline constexpr std::string_view kInviteDelUserPassCard = "invite/delUserPassCard";
inline constexpr std::string_view kInviteFindUserInviteMember = "invite/findUserInviteMember";

// ---- friend circle (ZPServer+Blog.h)
inline constexpr std::string_view kBCircleMsgList = "b/circle/msg/list";
inline constexpr std::string_view kBCircleMsgUser = "b/circle/msg/user";
inline constexpr std::string_view kBCircleMsgGet = "b/circle/msg/get";
// Begins with the text of b/circle/msg/get but is a path of its own; without its row it would not
// fall back to the shorter one.
inline constexpr std::string_view kBCircleMsgGetMsgWithCondition = "b/circle/msg/getMsgWithCondition";
inline constexpr std::string_view kBCircleMsgPureVideo = "b/circle/msg/pureVideo";
// Grouped by the header that declares its operation, not by its prefix: a user/ path among the
// b/circle ones.
inline constexpr std::string_view kUserPhotoList = "user/photo/list";
// Within with a count of 4: five fields a to e go out as a, b, c, d, token, e. The other rows of
// this family put the token last, so this is the one operation here whose field order the table
// relies on.
inline constexpr std::string_view kBCircleMsgAdd = "b/circle/msg/add";
inline constexpr std::string_view kBCircleMsgDelete = "b/circle/msg/delete";
// A separate request from b/circle/msg/delete, with equal row values.
inline constexpr std::string_view kBCircleMsgDeleteCollect = "b/circle/msg/deleteCollect";
// Praise and comment paths each form an add, delete and list trio with the same row values, so the
// last two segments carry the whole difference.
inline constexpr std::string_view kBCircleMsgPraiseAdd = "b/circle/msg/praise/add";
inline constexpr std::string_view kBCircleMsgPraiseDelete = "b/circle/msg/praise/delete";
inline constexpr std::string_view kBCircleMsgPraiseList = "b/circle/msg/praise/list";
inline constexpr std::string_view kBCircleMsgCommentAdd = "b/circle/msg/comment/add";
inline constexpr std::string_view kBCircleMsgCommentDelete = "b/circle/msg/comment/delete";
inline constexpr std::string_view kBCircleMsgCommentList = "b/circle/msg/comment/list";

// ---- emoticons, collections and courses (ZPServer+Emoticon.h)
inline constexpr std::string_view kUserEmojiAdd = "user/emoji/add";
// All rows of this family are Standard with the token last, whether the path reads a list or
// changes it.
inline constexpr std::string_view kUserEmojiDelete = "user/emoji/delete";
inline constexpr std::string_view kUserEmojiList = "user/emoji/list";
inline constexpr std::string_view kUserCollectionList = "user/collection/list";
// Differs from user/emojiUserList/page below by the word Store alone. Both have equal rows, so a
// mix-up of the two names shows neither in the signature nor in the token place.
inline constexpr std::string_view kUserEmojiUserStoreListPage = "user/emojiUserStoreList/page";
inline constexpr std::string_view kUserEmojiUserListPage = "user/emojiUserList/page";
inline constexpr std::string_view kUserEmojiUserListAdd = "user/emojiUserList/add";
inline constexpr std::string_view kUserEmojiUserListDelete = "user/emojiUserList/delete";
// The course paths sit with the emoticons because one header declares both; their rows follow the
// same pattern.
inline constexpr std::string_view kUserCourseAdd = "user/course/add";
inline constexpr std::string_view kUserCourseList = "user/course/list";
inline constexpr std::string_view kUserCourseGet = "user/course/get";
inline constexpr std::string_view kUserCourseUpdate = "user/course/update";
inline constexpr std::string_view kUserCourseDelete = "user/course/delete";

// ---- group rooms (ZPServer+Room.h)
inline constexpr std::string_view kRoomAdd = "room/add";
// The room rows are uniform: Standard, token last. A room path that needs something else must say
// so in its row, since the family itself has no effect on signing.
inline constexpr std::string_view kRoomDelete = "room/delete";
inline constexpr std::string_view kRoomGet = "room/get";
// A different endpoint from room/get above, not another spelling of it. Each has a row, and a
// reply is told apart by the full path.
inline constexpr std::string_view kRoomGetRoom = "room/getRoom";
inline constexpr std::string_view kRoomUpdate = "room/update";
inline constexpr std::string_view kRoomNoticeDelete = "room/notice/delete";
inline constexpr std::string_view kRoomList = "room/list";
// Longer than room/list by one segment and looked up on its own.
inline constexpr std::string_view kRoomListHis = "room/list/his";
inline constexpr std::string_view kRoomMemberGet = "room/member/get";
inline constexpr std::string_view kRoomMemberDelete = "room/member/delete";
// One letter away from room/member/delete and a different key. Both rows are equal, so using the
// wrong name still yields a signed request with its token.
inline constexpr std::string_view kRoomMembersDelete = "room/members/delete";
inline constexpr std::string_view kRoomMemberUpdate = "room/member/update";
inline constexpr std::string_view kRoomSetAdmin = "room/set/admin";
// Written as one segment, where room/set/admin splits after set. The slashes are part of the key.
inline constexpr std::string_view kRoomSetInvisibleGuardian = "room/setInvisibleGuardian";
inline constexpr std::string_view kRoomTransfer = "room/transfer";
inline constexpr std::string_view kRoomMemberSetOfflineNoPushMsg = "room/member/setOfflineNoPushMsg";
inline constexpr std::string_view kRoomMemberGetMemberListByPage = "room/member/getMemberListByPage";
// Here add comes before share, while find and delete come after it in the two paths below. The
// order of the segments is part of the key.
inline constexpr std::string_view kRoomAddShare = "room/add/share";
inline constexpr std::string_view kRoomShareFind = "room/share/find";
inline constexpr std::string_view kRoomShareDelete = "room/share/delete";
// The three location paths have equal rows; joining and leaving are signed like a mere query.
inline constexpr std::string_view kRoomLocationQuery = "room/location/query";
inline constexpr std::string_view kRoomLocationJoin = "room/location/join";
inline constexpr std::string_view kRoomLocationExit = "room/location/exit";
inline constexpr std::string_view kRoomSignInDetails = "room/signInDetails";
// The sign-in of these room paths is not the client's login: they use Standard with the token
// last, so for a signed-in user the digest includes U and A.
inline constexpr std::string_view kRoomSignInRightNow = "room/signInRightNow";
inline constexpr std::string_view kRoomGetSignInDate = "room/getSignInDate";
// Begins with the text of room/signInDetails but has its own row.
inline constexpr std::string_view kRoomSignInDetailsRoom = "room/signInDetailsRoom";
inline constexpr std::string_view kRoomExchangeGift = "room/exchangeGift";
inline constexpr std::string_view kRoomSignInGroup = "room/signInGroup";

// ---- chat history (ZPServer+History.h)
inline constexpr std::string_view kVornelGetLastChatList = "vornel/getLastChatList";
inline constexpr std::string_view kVornelZinMsgs = "vornel/zin_msgs";
// The single-chat and the group path are separate constants with equal rows; the extra muc in the
// text is the difference.
inline constexpr std::string_view kVornelZinMucMsgs = "vornel/zin_muc_msgs";
inline constexpr std::string_view kVornelDeleteMsg = "vornel/deleteMsg";
inline constexpr std::string_view kVornelEmptyMyMsg = "vornel/emptyMyMsg";
// Sent with its leading "/" after the base address, as the server expects.
inline constexpr std::string_view kVornelDelectRoomMsg = "/vornel/delectRoomMsg";
// Written without a leading slash, unlike the path just above. Code that compares action should
// use these constants, because the two forms are unequal as text.
inline constexpr std::string_view kVornelDeleteOneLastChat = "vornel/deleteOneLastChat";

// ---- friends, labels, phone book and nearby (ZPServer+Friend.h)
inline constexpr std::string_view kFriendsAttentionList = "friends/attention/list";
// The friend family is Standard with the token last throughout, for reading and changing calls
// alike.
inline constexpr std::string_view kFriendsAttentionAdd = "friends/attention/add";
// Has its own row beside friends/attention/add; a batch is signed the same way as a single
// addition.
inline constexpr std::string_view kFriendsAttentionBatchAdd = "friends/attention/batchAdd";
inline constexpr std::string_view kFriendsAttentionDelete = "friends/attention/delete";
// Not short for friends/attention/delete: the two are separate endpoints with separate rows.
inline constexpr std::string_view kFriendsDelete = "friends/delete";
inline constexpr std::string_view kFriendsBlacklistAdd = "friends/blacklist/add";
inline constexpr std::string_view kFriendsBlacklistDelete = "friends/blacklist/delete";
// A complete path although it is also the beginning of the add and delete paths above. Exact
// matching keeps the three apart.
inline constexpr std::string_view kFriendsBlacklist = "friends/blacklist";
inline constexpr std::string_view kFriendsRemark = "friends/remark";
inline constexpr std::string_view kFriendsUpdate = "friends/update";
// The last segment starts with a capital O, which the lookup requires.
inline constexpr std::string_view kFriendsUpdateOfflineNoPushMsg = "friends/update/OfflineNoPushMsg";
// From here the prefix is friendGroup, singular and without a slash, and no longer friends/.
inline constexpr std::string_view kFriendGroupList = "friendGroup/list";
inline constexpr std::string_view kFriendGroupAdd = "friendGroup/add";
inline constexpr std::string_view kFriendGroupUpdate = "friendGroup/update";
inline constexpr std::string_view kFriendGroupDelete = "friendGroup/delete";
inline constexpr std::string_view kFriendGroupUpdateGroupUserList = "friendGroup/updateGroupUserList";
inline constexpr std::string_view kFriendGroupUpdateFriend = "friendGroup/updateFriend";
inline constexpr std::string_view kAddressBookGetAll = "addressBook/getAll";
// Follows the friend family's rule with the token last. The paths that begin with upload/ differ:
// their rows put the token first or leave it out.
inline constexpr std::string_view kAddressBookUpload = "addressBook/upload";
inline constexpr std::string_view kNearbyNewUser = "nearby/newUser";
inline constexpr std::string_view kNearbyUser = "nearby/user";

// ---- wallet and payments (ZPServer+Wallet.h)
inline constexpr std::string_view kUserGetUserMoeny = "user/getUserMoeny";
// DoubleDigest works in two steps: first D = MD5(K + T), then MD5(D + U + A). The result differs
// from the one-step MD5(K + T + U + A) for the same inputs, so this row can't be replaced by
// Standard or WithUser.
inline constexpr std::string_view kUserRechargeGetSign = "user/recharge/getSign";
// The only Unsigned row. It also has Token::None, so neither the signature nor the login token is
// added to a request that leaves for the other host.
inline constexpr std::string_view kMobileChongzhiXlsubmit = "mobile/chongzhi/xlsubmit";
// The two bind paths for Alipay are Standard, while alipay/transfer below signs for itself.
inline constexpr std::string_view kUserBindGetAliPayAuthInfo = "user/bind/getAliPayAuthInfo";
inline constexpr std::string_view kUserBindAliPayUserId = "user/bind/aliPayUserId";
// The work is split: the operation supplies "time" and "secret", the table supplies the token
// behind the named fields.
inline constexpr std::string_view kAlipayTransfer = "alipay/transfer";
inline constexpr std::string_view kUserBindWxcode = "user/bind/wxcode";
// Own, in contrast to user/bind/wxcode above, which is Standard. The binding is signed by the
// client, the payment by its operation.
inline constexpr std::string_view kTransferWxPay = "transfer/wx/pay";
inline constexpr std::string_view kUserGetWithdrawWay = "user/getWithdrawWay";
// Reading, deleting and setting a withdrawal method all use Standard with the token last; the set
// path stands further down.
inline constexpr std::string_view kUserWithdrawMethodGet = "user/withdrawMethodGet";
inline constexpr std::string_view kUserWithdrawMethodDelete = "user/withdrawMethodDelete";
// Signs for itself although its neighbours above are Standard; the token still goes last.
inline constexpr std::string_view kUserTransferToAdmin = "user/transferToAdmin";
// The three zinTransfer paths use three different signings: sending is Own, receiving is
// DoubleDigest, asking for the details is Standard. Only the token place, last, is common to them.
inline constexpr std::string_view kZinTransferSendTransfer = "zinTransfer/sendTransfer";
inline constexpr std::string_view kZinTransferReceiveTransfer = "zinTransfer/receiveTransfer";
inline constexpr std::string_view kZinTransferGetTransferInfo = "zinTransfer/getTransferInfo";
// The operation signs this one and the row adds the token last. The older redPacket/sendRedPacket
// is Own too, but its row sends no token.
inline constexpr std::string_view kRedPacketSendRedPacketV1 = "redPacket/sendRedPacket/v1";
inline constexpr std::string_view kRedPacketGetRedPacket = "redPacket/getRedPacket";
// Opening uses DoubleDigest, while redPacket/getRedPacket above is Standard, so the two can't
// share a signing path.
inline constexpr std::string_view kRedPacketOpenRedPacket = "redPacket/openRedPacket";
inline constexpr std::string_view kRedPacketReply = "redPacket/reply";
inline constexpr std::string_view kRedPacketGetSendRedPacketList = "redPacket/getSendRedPacketList";
// Sent and received lists differ in path only; both are Standard with the token last.
inline constexpr std::string_view kRedPacketGetRedReceiveList = "redPacket/getRedReceiveList";
inline constexpr std::string_view kUserConsumeRecordList = "user/consumeRecord/list";
// Ends in consumeRecordList as one segment, whereas user/consumeRecord/list has a slash before
// list.
inline constexpr std::string_view kFriendConsumeRecordList = "friend/consumeRecordList";
// Of the pay/ paths, codePayment, codeReceipt and passwordPayment sign for themselves; the ones
// that fetch an order or the pay methods are Standard.
inline constexpr std::string_view kPayCodePayment = "pay/codePayment";
inline constexpr std::string_view kPayCodeReceipt = "pay/codeReceipt";
inline constexpr std::string_view kPayGetOrderInfo = "pay/getOrderInfo";
inline constexpr std::string_view kPayPasswordPayment = "pay/passwordPayment";
// The pay password paths are Standard: the client signs them, and no signing by the operation is
// involved.
inline constexpr std::string_view kUserCheckPayPassword = "user/checkPayPassword";
inline constexpr std::string_view kUserUpdatePayPassword = "user/update/payPassword";
inline constexpr std::string_view kUserForgetPassword = "user/forget/password";
inline constexpr std::string_view kPayGetPayMethod = "pay/getPayMethod";
inline constexpr std::string_view kPayGetOrderDetails = "pay/getOrderDetails";
// All three bank paths are Own with the token last, so even this reading call has to bring its own
// "time" and "secret".
inline constexpr std::string_view kBankGetBankInfoByUserId = "bank/getBankInfoByUserId";
inline constexpr std::string_view kBankDelBankInfoById = "bank/delBankInfoById";
inline constexpr std::string_view kBankUserBindBandInfo = "bank/userBindBandInfo";
// The first form of the red packet, which no operation sends any more; its
// row keeps the signature for a caller that does.
inline constexpr std::string_view kRedPacketSendRedPacket = "redPacket/sendRedPacket";
// Same row values as the get and delete paths for withdrawal methods.
inline constexpr std::string_view kUserWithdrawMethodSet = "user/withdrawMethodSet";
// the coin portal: pay types, coin orders and coin withdrawals
inline constexpr std::string_view kPortalIndexGetZhxx = "portal/index/GetZhxx";
// Every portal row is Standard with the token first, in the field accessToken. Renaming the field
// changes only the form: the digest is built from the same token value as elsewhere.
inline constexpr std::string_view kPortalIndexPostCz = "portal/index/PostCz";
inline constexpr std::string_view kPortalIndexGetOrderList = "portal/index/GetOrderList";
// The Get or Post in a portal path doesn't choose the HTTP method. The connection decides that by
// its own rules, which post a form for any such path without file parts.
inline constexpr std::string_view kPortalIndexGetOrder = "portal/index/GetOrder";
// Begins with the text of portal/index/GetOrder, which is a row of its own.
inline constexpr std::string_view kPortalIndexGetOrderDetail = "portal/index/GetOrderDetail";
inline constexpr std::string_view kPortalIndexGetCancelOrder = "portal/index/GetCancelOrder";
inline constexpr std::string_view kPortalIndexGetPayOrder = "portal/index/GetPayOrder";
// The last portal row. A new portal path must repeat the 0 and kPortalTokenField; without them its
// token would travel as access_token.
inline constexpr std::string_view kPortalIndexPostTb = "portal/index/PostTb";

// ---- live rooms (ZPServer+Live.h)
inline constexpr std::string_view kLiveRoomList = "liveRoom/list";
// Sent with its leading "/" after the base address.
inline constexpr std::string_view kLiveRoomGetLiveRoom = "/liveRoom/getLiveRoom";
// The live room rows are all Standard with the token last, including the one path above that has a
// leading slash.
inline constexpr std::string_view kLiveRoomCreate = "liveRoom/create";
inline constexpr std::string_view kLiveRoomUpdate = "liveRoom/update";
inline constexpr std::string_view kLiveRoomDelete = "liveRoom/delete";
inline constexpr std::string_view kLiveRoomStart = "liveRoom/start";
inline constexpr std::string_view kLiveRoomEnterInto = "liveRoom/enterInto";
inline constexpr std::string_view kLiveRoomQuit = "liveRoom/quit";
inline constexpr std::string_view kLiveRoomMemberList = "liveRoom/memberList";
// Splits get and member with a slash, while memberList above is a single segment.
inline constexpr std::string_view kLiveRoomGetMember = "liveRoom/get/member";
inline constexpr std::string_view kLiveRoomSetmanage = "liveRoom/setmanage";
// Managing calls such as this one have the same row as plain queries; the table says nothing about
// who may make them.
inline constexpr std::string_view kLiveRoomShutup = "liveRoom/shutup";
inline constexpr std::string_view kLiveRoomKick = "liveRoom/kick";
inline constexpr std::string_view kLiveRoomPraise = "liveRoom/praise";
inline constexpr std::string_view kLiveRoomBarrage = "liveRoom/barrage";
inline constexpr std::string_view kLiveRoomGiftlist = "liveRoom/giftlist";
// Giving a gift is signed like the rest of the family, Standard, not with the Own or DoubleDigest
// of the red packet paths.
inline constexpr std::string_view kLiveRoomGive = "liveRoom/give";

// ---- uploads (ZPServer+Upload.h)
inline constexpr std::string_view kUploadCopyFile = "upload/copyFile";
// The row adds no token, and Standard excepts uploads from the user part: even while signed in, an
// upload here is signed MD5(K + T). The token is thus in neither the form nor the digest unless
// the operation names it.
inline constexpr std::string_view kUploadUploadServlet = "upload/UploadServlet";
// Same row values as upload/UploadServlet: no token from the table.
inline constexpr std::string_view kUploadUploadAvatarServlet = "upload/UploadAvatarServlet";
// Unlike the avatar path above, this one takes the token, first. Sent as an upload, it carries the
// token as a field while the digest stays MD5(K + T).
inline constexpr std::string_view kUploadGroupAvatarServlet = "upload/GroupAvatarServlet";

// One row per path above.
inline constexpr Endpoint kEndpoints[] = {
    // the client itself (ZPServer.h)
    {kGetCurrentTime, Signing::Standard, Token::Last},
    {kConfig, Signing::Standard, Token::None},
    {kUserGet, Signing::Standard, Token::First},
    {kNewVersion, Signing::Standard, Token::Last},
    {kBasicMediaStartup, Signing::Standard, Token::Last},
    {kMessagesSync, Signing::Standard, Token::None},
    // sign-in (ZPServer.h, ZPServer+SignIn.cpp)
    {kUserLogin, Signing::KeyOnly, Token::None},
    {kUserLoginAuto, Signing::WithUser, Token::Last},
    {kUserLogout, Signing::Standard, Token::First},
    {kUserOuttime, Signing::Standard, Token::First},
    // account and registration (ZPServer+Account.h)
    {kVerifyTelephone, Signing::Standard, Token::Last},
    {kUserUpdate, Signing::Standard, Token::Last},
    {kUserPasswordReset, Signing::Standard, Token::None},
    {kUserPasswordUpdate, Signing::Standard, Token::Last},
    {kQuestionList, Signing::Standard, Token::Last},
    {kQuestionCheck, Signing::Standard, Token::Last},
    {kQuestionSet, Signing::Standard, Token::First},
    {kBasicRandcodeSendSms, Signing::KeyOnly, Token::None},
    {kUserRegister, Signing::Standard, Token::None},
    {kUserRegisterSDK, Signing::Standard, Token::None},
    // user profile, settings and misc (ZPServer+User.h)
    {kUserSettings, Signing::Standard, Token::Last},
    {kUserSettingsUpdate, Signing::Standard, Token::Within, 1},
    {kPublicSearchList, Signing::Standard, Token::Last},
    {kPublicMenuList, Signing::Standard, Token::Last},
    {kUserReport, Signing::Standard, Token::Last},
    {kUserCheckReportUrl, Signing::Standard, Token::Last},
    {kExtendSignIn, Signing::Standard, Token::Last},
    {kExtendGetUserSignDateByWeek, Signing::Standard, Token::Last},
    {kExtendGetUserSignDateByMonth, Signing::Standard, Token::Last},
    {kUserApnsSetToken, Signing::Standard, Token::First},
    {kUserChannelIdSet, Signing::Standard, Token::Within, 2},
    {kUserChangeMsgNum, Signing::Standard, Token::First},
    {kUserOpenMeet, Signing::Standard, Token::First},
    {kConsoleAppDiscoverList, Signing::Standard, Token::None},
    {kMusicList, Signing::Standard, Token::First},
    {kResumeUpdate, Signing::Standard, Token::Last},
    {kLogReport, Signing::Standard, Token::Last},
    // external accounts and open authorisation (ZPServer+OpenAuth.h)
    {kUserOtherLogin, Signing::Standard, Token::Last},
    {kUserOtherSetInviteCode, Signing::Own, Token::None},
    {kUserOtherBindUserInfo, Signing::Standard, Token::Last},
    {kUserBindingTelephone, Signing::KeyOnly, Token::None},
    {kUserUnbind, Signing::Standard, Token::Last},
    {kUserGetBindInfo, Signing::Standard, Token::Last},
    {kOpenAuthInterface, Signing::Own, Token::First},
    {kOpenCodeAuthorCheck, Signing::Standard, Token::None},
    {kOpenAppInfo, Signing::Standard, Token::Last},
    {kMpLoginPublicAcc, Signing::Standard, Token::First},
    {kOpenLoginPublicOpenAcc, Signing::Standard, Token::First},
    {kUserLoginScan, Signing::Standard, Token::Last},
    {kUserOtherBindPhonePassWord, Signing::Standard, Token::Last},
    {kUserGetWxOpenId, Signing::KeyOnly, Token::None},
    // organisation (ZPServer+Organisation.h)
    {kOrgCompanyGetByUserId, Signing::Standard, Token::Last},
    {kOrgCompanyCreate, Signing::Standard, Token::Last},
    {kOrgCompanyModify, Signing::Standard, Token::Last},
    {kOrgCompanySearch, Signing::Standard, Token::Last},
    {kOrgCompanyQuit, Signing::Standard, Token::Last},
    {kOrgDepartmentList, Signing::Standard, Token::Last},
    {kOrgDepartmentCreate, Signing::Standard, Token::Last},
    {kOrgDepartmemtEmpList, Signing::Standard, Token::Last},
    {kOrgEmployeeAdd, Signing::Standard, Token::Last},
    {kOrgEmployeeModifyDpart, Signing::Standard, Token::Last},
    {kOrgEmployeeModifyPosition, Signing::Standard, Token::Last},
    {kOrgEmployeeDelete, Signing::Standard, Token::Last},
    {kOrgEmployeeGet, Signing::Standard, Token::Last},
    {kOrgDepartmentModify, Signing::Standard, Token::Last},
    {kOrgDepartmentDelete, Signing::Standard, Token::Last},
    // invitations (ZPServer+Invite.h)
    {kInviteGetUserInvite, Signing::Standard, Token::Last},
    {kInviteFindUserPassCard, Signing::Standard, Token::Last},
    {kInviteDelUserPassCard, Signing::Standard, Token::Last},
    {kInviteFindUserInviteMember, Signing::Standard, Token::Last},
    // friend circle (ZPServer+Blog.h)
    {kBCircleMsgList, Signing::Standard, Token::Last},
    {kBCircleMsgUser, Signing::Standard, Token::Last},
    {kBCircleMsgGet, Signing::Standard, Token::Last},
    {kBCircleMsgGetMsgWithCondition, Signing::Standard, Token::Last},
    {kBCircleMsgPureVideo, Signing::Standard, Token::Last},
    {kUserPhotoList, Signing::Standard, Token::Last},
    {kBCircleMsgAdd, Signing::Standard, Token::Within, 4},
    {kBCircleMsgDelete, Signing::Standard, Token::Last},
    {kBCircleMsgDeleteCollect, Signing::Standard, Token::Last},
    {kBCircleMsgPraiseAdd, Signing::Standard, Token::Last},
    {kBCircleMsgPraiseDelete, Signing::Standard, Token::Last},
    {kBCircleMsgPraiseList, Signing::Standard, Token::Last},
    {kBCircleMsgCommentAdd, Signing::Standard, Token::Last},
    {kBCircleMsgCommentDelete, Signing::Standard, Token::Last},
    {kBCircleMsgCommentList, Signing::Standard, Token::Last},
    // emoticons, collections and courses (ZPServer+Emoticon.h)
    {kUserEmojiAdd, Signing::Standard, Token::Last},
    {kUserEmojiDelete, Signing::Standard, Token::Last},
    {kUserEmojiList, Signing::Standard, Token::Last},
    {kUserCollectionList, Signing::Standard, Token::Last},
    {kUserEmojiUserStoreListPage, Signing::Standard, Token::Last},
    {kUserEmojiUserListPage, Signing::Standard, Token::Last},
    {kUserEmojiUserListAdd, Signing::Standard, Token::Last},
    {kUserEmojiUserListDelete, Signing::Standard, Token::Last},
    {kUserCourseAdd, Signing::Standard, Token::Last},
    {kUserCourseList, Signing::Standard, Token::Last},
    {kUserCourseGet, Signing::Standard, Token::Last},
    {kUserCourseUpdate, Signing::Standard, Token::Last},
    {kUserCourseDelete, Signing::Standard, Token::Last},
    // group rooms (ZPServer+Room.h)
    {kRoomAdd, Signing::Standard, Token::Last},
    {kRoomDelete, Signing::Standard, Token::Last},
    {kRoomGet, Signing::Standard, Token::Last},
    {kRoomGetRoom, Signing::Standard, Token::Last},
    {kRoomUpdate, Signing::Standard, Token::Last},
    {kRoomNoticeDelete, Signing::Standard, Token::Last},
    {kRoomList, Signing::Standard, Token::Last},
    {kRoomListHis, Signing::Standard, Token::Last},
    {kRoomMemberGet, Signing::Standard, Token::Last},
    {kRoomMemberDelete, Signing::Standard, Token::Last},
    {kRoomMembersDelete, Signing::Standard, Token::Last},
    {kRoomMemberUpdate, Signing::Standard, Token::Last},
    {kRoomSetAdmin, Signing::Standard, Token::Last},
    {kRoomSetInvisibleGuardian, Signing::Standard, Token::Last},
    {kRoomTransfer, Signing::Standard, Token::Last},
    {kRoomMemberSetOfflineNoPushMsg, Signing::Standard, Token::Last},
    {kRoomMemberGetMemberListByPage, Signing::Standard, Token::Last},
    {kRoomAddShare, Signing::Standard, Token::Last},
    {kRoomShareFind, Signing::Standard, Token::Last},
    {kRoomShareDelete, Signing::Standard, Token::Last},
    {kRoomLocationQuery, Signing::Standard, Token::Last},
    {kRoomLocationJoin, Signing::Standard, Token::Last},
    {kRoomLocationExit, Signing::Standard, Token::Last},
    {kRoomSignInDetails, Signing::Standard, Token::Last},
    {kRoomSignInRightNow, Signing::Standard, Token::Last},
    {kRoomGetSignInDate, Signing::Standard, Token::Last},
    {kRoomSignInDetailsRoom, Signing::Standard, Token::Last},
    {kRoomExchangeGift, Signing::Standard, Token::Last},
    {kRoomSignInGroup, Signing::Standard, Token::Last},
    // chat history (ZPServer+History.h)
    {kVornelGetLastChatList, Signing::Standard, Token::Last},
    {kVornelZinMsgs, Signing::Standard, Token::Last},
    {kVornelZinMucMsgs, Signing::Standard, Token::Last},
    {kVornelDeleteMsg, Signing::Standard, Token::Last},
    {kVornelEmptyMyMsg, Signing::Standard, Token::Last},
    {kVornelDelectRoomMsg, Signing::Standard, Token::Last},
    {kVornelDeleteOneLastChat, Signing::Standard, Token::Last},
    // friends, labels, phone book and nearby (ZPServer+Friend.h)
    {kFriendsAttentionList, Signing::Standard, Token::Last},
    {kFriendsAttentionAdd, Signing::Standard, Token::Last},
    {kFriendsAttentionBatchAdd, Signing::Standard, Token::Last},
    {kFriendsAttentionDelete, Signing::Standard, Token::Last},
    {kFriendsDelete, Signing::Standard, Token::Last},
    {kFriendsBlacklistAdd, Signing::Standard, Token::Last},
    {kFriendsBlacklistDelete, Signing::Standard, Token::Last},
    {kFriendsBlacklist, Signing::Standard, Token::Last},
    {kFriendsRemark, Signing::Standard, Token::Last},
    {kFriendsUpdate, Signing::Standard, Token::Last},
    {kFriendsUpdateOfflineNoPushMsg, Signing::Standard, Token::Last},
    {kFriendGroupList, Signing::Standard, Token::Last},
    {kFriendGroupAdd, Signing::Standard, Token::Last},
    {kFriendGroupUpdate, Signing::Standard, Token::Last},
    {kFriendGroupDelete, Signing::Standard, Token::Last},
    {kFriendGroupUpdateGroupUserList, Signing::Standard, Token::Last},
    {kFriendGroupUpdateFriend, Signing::Standard, Token::Last},
    {kAddressBookGetAll, Signing::Standard, Token::Last},
    {kAddressBookUpload, Signing::Standard, Token::Last},
    {kNearbyNewUser, Signing::Standard, Token::Last},
    {kNearbyUser, Signing::Standard, Token::Last},
    // wallet and payments (ZPServer+Wallet.h)
    {kUserGetUserMoeny, Signing::Standard, Token::Last},
    {kUserRechargeGetSign, Signing::DoubleDigest, Token::Last},
    {kMobileChongzhiXlsubmit, Signing::Unsigned, Token::None},
    {kUserBindGetAliPayAuthInfo, Signing::Standard, Token::Last},
    {kUserBindAliPayUserId, Signing::Standard, Token::Last},
    {kAlipayTransfer, Signing::Own, Token::Last},
    {kUserBindWxcode, Signing::Standard, Token::Last},
    {kTransferWxPay, Signing::Own, Token::Last},
    {kUserGetWithdrawWay, Signing::Standard, Token::Last},
    {kUserWithdrawMethodGet, Signing::Standard, Token::Last},
    {kUserWithdrawMethodDelete, Signing::Standard, Token::Last},
    {kUserTransferToAdmin, Signing::Own, Token::Last},
    {kZinTransferSendTransfer, Signing::Own, Token::Last},
    {kZinTransferReceiveTransfer, Signing::DoubleDigest, Token::Last},
    {kZinTransferGetTransferInfo, Signing::Standard, Token::Last},
    {kRedPacketSendRedPacketV1, Signing::Own, Token::Last},
    {kRedPacketGetRedPacket, Signing::Standard, Token::Last},
    {kRedPacketOpenRedPacket, Signing::DoubleDigest, Token::Last},
    {kRedPacketReply, Signing::Standard, Token::Last},
    {kRedPacketGetSendRedPacketList, Signing::Standard, Token::Last},
    {kRedPacketGetRedReceiveList, Signing::Standard, Token::Last},
    {kUserConsumeRecordList, Signing::Standard, Token::Last},
    {kFriendConsumeRecordList, Signing::Standard, Token::Last},
    {kPayCodePayment, Signing::Own, Token::Last},
    {kPayCodeReceipt, Signing::Own, Token::Last},
    {kPayGetOrderInfo, Signing::Standard, Token::Last},
    {kPayPasswordPayment, Signing::Own, Token::Last},
    {kUserCheckPayPassword, Signing::Standard, Token::Last},
    {kUserUpdatePayPassword, Signing::Standard, Token::Last},
    {kUserForgetPassword, Signing::Standard, Token::Last},
    {kPayGetPayMethod, Signing::Standard, Token::Last},
    {kPayGetOrderDetails, Signing::Standard, Token::Last},
    {kBankGetBankInfoByUserId, Signing::Own, Token::Last},
    {kBankDelBankInfoById, Signing::Own, Token::Last},
    {kBankUserBindBandInfo, Signing::Own, Token::Last},
    {kRedPacketSendRedPacket, Signing::Own, Token::None},
    {kUserWithdrawMethodSet, Signing::Standard, Token::Last},
    {kPortalIndexGetZhxx, Signing::Standard, Token::First, 0, kPortalTokenField},
    {kPortalIndexPostCz, Signing::Standard, Token::First, 0, kPortalTokenField},
    {kPortalIndexGetOrderList, Signing::Standard, Token::First, 0, kPortalTokenField},
    {kPortalIndexGetOrder, Signing::Standard, Token::First, 0, kPortalTokenField},
    {kPortalIndexGetOrderDetail, Signing::Standard, Token::First, 0, kPortalTokenField},
    {kPortalIndexGetCancelOrder, Signing::Standard, Token::First, 0, kPortalTokenField},
    {kPortalIndexGetPayOrder, Signing::Standard, Token::First, 0, kPortalTokenField},
    {kPortalIndexPostTb, Signing::Standard, Token::First, 0, kPortalTokenField},
    // live rooms (ZPServer+Live.h)
    {kLiveRoomList, Signing::Standard, Token::Last},
    {kLiveRoomGetLiveRoom, Signing::Standard, Token::Last},
    {kLiveRoomCreate, Signing::Standard, Token::Last},
    {kLiveRoomUpdate, Signing::Standard, Token::Last},
    {kLiveRoomDelete, Signing::Standard, Token::Last},
    {kLiveRoomStart, Signing::Standard, Token::Last},
    {kLiveRoomEnterInto, Signing::Standard, Token::Last},
    {kLiveRoomQuit, Signing::Standard, Token::Last},
    {kLiveRoomMemberList, Signing::Standard, Token::Last},
    {kLiveRoomGetMember, Signing::Standard, Token::Last},
    {kLiveRoomSetmanage, Signing::Standard, Token::Last},
    {kLiveRoomShutup, Signing::Standard, Token::Last},
    {kLiveRoomKick, Signing::Standard, Token::Last},
    {kLiveRoomPraise, Signing::Standard, Token::Last},
    {kLiveRoomBarrage, Signing::Standard, Token::Last},
    {kLiveRoomGiftlist, Signing::Standard, Token::Last},
    {kLiveRoomGive, Signing::Standard, Token::Last},
    // uploads (ZPServer+Upload.h)
    {kUploadCopyFile, Signing::Standard, Token::First},
    {kUploadUploadServlet, Signing::Standard, Token::None},
    {kUploadUploadAvatarServlet, Signing::Standard, Token::None},
    {kUploadGroupAvatarServlet, Signing::Standard, Token::First},
};

// The row of a path; nullptr for a path the table does not hold.
const Endpoint* find(std::string_view path);

} // namespace zpendpoints
