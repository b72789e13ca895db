/*
 * Answers the app's API calls and the local stack commands from one SQLite database. handle()
 * looks a path up in the endpoint table, checks signature and login token as that endpoint
 * demands, and passes on to runHandler(); runStackCommand() takes its commands from a second table
 * and joins the same road there. runHandler() puts a handler's writes into one transaction,
 * commits or rolls back, and shapes the answer for the app, a vendor or a web page. The
 * constructor fills both tables, but nothing is served until open() has set db_, which doubles as
 * the sign that the service runs. Overdue transfers are settled in a transaction of their own
 * before a handler starts.
 */
#include "Service.h"

#include "AddressBook.h"
#include "AppReleases.h"
#include "Database.h"
#include "FileSystem.h"
#include "Circle.h"
#include "Discover.h"
#include "WebPages.h"
#include "LiveRooms.h"
#include "Log.h"
#include "Model.h"
#include "Music.h"
#include "Organisation.h"
#include "PublicAccounts.h"
#include "Stickers.h"
#include "Recharges.h"
#include "Vendors.h"
#include "BankOrders.h"
#include "CoinPortal.h"
#include "CodePayments.h"
#include "Withdrawals.h"
#include "RedPackets.h"
#include "ReviewWithdrawals.h"
#include "Wallet.h"
#include "WithdrawAccounts.h"
#include "XmppAccounts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace devserver {

namespace {

// The tables of the server, created on first open. PRAGMA user_version
// records which version of this list a file was made with.
constexpr int kSchemaVersion = 1;
// Each statement says IF NOT EXISTS, so open() can run the whole text at each start. A table that
// already exists keeps the columns it was made with: a column added here reaches new files only,
// and older ones need their own ALTER step and a higher kSchemaVersion. Columns named as digests
// hold a hash where the caller holds the plain text; checkToken(), for one, looks tokens up by the
// MD5 of what was sent. tokens.expireTime is REAL because it is compared with now(), which counts
// seconds with a fraction.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  userId INTEGER PRIMARY KEY,
  registerType INTEGER NOT NULL,
  telephone TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  areaCode TEXT NOT NULL DEFAULT '',
  account TEXT UNIQUE,
  setAccountCount INTEGER NOT NULL DEFAULT 0,
  passwordCheck TEXT NOT NULL,
  salt TEXT NOT NULL,
  payPasswordCheck TEXT,
  nickname TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  sex INTEGER NOT NULL DEFAULT 0,
  birthday INTEGER NOT NULL DEFAULT 0,
  countryId INTEGER NOT NULL DEFAULT 0,
  provinceId INTEGER NOT NULL DEFAULT 0,
  cityId INTEGER NOT NULL DEFAULT 0,
  areaId INTEGER NOT NULL DEFAULT 0,
  userType INTEGER NOT NULL DEFAULT 1,
  msgBackGroundUrl TEXT NOT NULL DEFAULT '',
  settings TEXT NOT NULL DEFAULT '{}',
  createTime INTEGER NOT NULL,
  modifyTime INTEGER NOT NULL,
  loginTime INTEGER NOT NULL DEFAULT 0,
  offlineTime INTEGER NOT NULL DEFAULT 0,
  model TEXT NOT NULL DEFAULT '',
  osVersion TEXT NOT NULL DEFAULT '',
  serial TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS login_keys (
  keyDigest TEXT PRIMARY KEY,
  userId INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  tokenDigest TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  createTime REAL NOT NULL,
  expireTime REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS friends (
  userId INTEGER NOT NULL,
  toUserId INTEGER NOT NULL,
  status INTEGER NOT NULL,
  remarkName TEXT NOT NULL DEFAULT '',
  describe TEXT NOT NULL DEFAULT '',
  chatRecordTimeOut TEXT NOT NULL DEFAULT '0',
  offlineNoPushMsg INTEGER NOT NULL DEFAULT 0,
  fromAddType INTEGER NOT NULL DEFAULT 0,
  createTime INTEGER NOT NULL,
  modifyTime INTEGER NOT NULL,
  PRIMARY KEY (userId, toUserId)
);
CREATE TABLE IF NOT EXISTS blacklist (
  userId INTEGER NOT NULL,
  toUserId INTEGER NOT NULL,
  createTime INTEGER NOT NULL,
  PRIMARY KEY (userId, toUserId)
);
CREATE TABLE IF NOT EXISTS labels (
  groupId TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  groupName TEXT NOT NULL,
  createTime INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS label_members (
  groupId TEXT NOT NULL,
  toUserId INTEGER NOT NULL,
  PRIMARY KEY (groupId, toUserId)
);
CREATE TABLE IF NOT EXISTS rooms (
  id TEXT PRIMARY KEY,
  jid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  desc TEXT NOT NULL DEFAULT '',
  userId INTEGER NOT NULL,
  category INTEGER NOT NULL DEFAULT 0,
  maxUserSize INTEGER NOT NULL DEFAULT 1000,
  countryId INTEGER NOT NULL DEFAULT 0,
  provinceId INTEGER NOT NULL DEFAULT 0,
  cityId INTEGER NOT NULL DEFAULT 0,
  areaId INTEGER NOT NULL DEFAULT 0,
  longitude REAL NOT NULL DEFAULT 0,
  latitude REAL NOT NULL DEFAULT 0,
  switches TEXT NOT NULL DEFAULT '{}',
  talkTime INTEGER NOT NULL DEFAULT 0,
  chatRecordTimeOut TEXT NOT NULL DEFAULT '-1',
  createTime INTEGER NOT NULL,
  updateTime INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS room_members (
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  nickname TEXT NOT NULL,
  remarkName TEXT NOT NULL DEFAULT '',
  role INTEGER NOT NULL,
  talkTime INTEGER NOT NULL DEFAULT 0,
  offlineNoPushMsg INTEGER NOT NULL DEFAULT 0,
  createTime INTEGER NOT NULL,
  PRIMARY KEY (roomId, userId)
);
CREATE TABLE IF NOT EXISTS face_rooms (
  jid TEXT PRIMARY KEY,
  password TEXT NOT NULL,
  latitude REAL NOT NULL,
  longitude REAL NOT NULL,
  userId INTEGER NOT NULL,
  roomId TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL,
  updateTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS face_rooms_by_code ON face_rooms (password, updateTime);
CREATE TABLE IF NOT EXISTS face_room_waiting (
  jid TEXT NOT NULL,
  userId INTEGER NOT NULL,
  nickname TEXT NOT NULL,
  time REAL NOT NULL,
  PRIMARY KEY (jid, userId)
);
CREATE TABLE IF NOT EXISTS face_room_queries (
  userId INTEGER NOT NULL,
  time REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS face_room_queries_by_user ON face_room_queries (userId, time);
CREATE TABLE IF NOT EXISTS courses (
  courseId TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  courseName TEXT NOT NULL,
  messageIds TEXT NOT NULL DEFAULT '[]',
  roomJid TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL,
  updateTime INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS courses_by_user ON courses (userId, createTime);
CREATE TABLE IF NOT EXISTS room_notices (
  noticeId TEXT PRIMARY KEY,
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  nickname TEXT NOT NULL,
  text TEXT NOT NULL,
  time INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS reports (
  id INTEGER PRIMARY KEY,
  userId INTEGER NOT NULL,
  toUserId INTEGER NOT NULL DEFAULT 0,
  roomId TEXT NOT NULL DEFAULT '',
  webUrl TEXT NOT NULL DEFAULT '',
  reason INTEGER NOT NULL,
  time INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS history (
  messageId TEXT PRIMARY KEY,
  fromUserId INTEGER NOT NULL,
  toUserId INTEGER NOT NULL DEFAULT 0,
  roomJid TEXT NOT NULL DEFAULT '',
  type INTEGER NOT NULL DEFAULT 0,
  content TEXT NOT NULL DEFAULT '',
  fromUserName TEXT NOT NULL DEFAULT '',
  toUserName TEXT NOT NULL DEFAULT '',
  isEncrypt INTEGER NOT NULL DEFAULT 0,
  timeSend REAL NOT NULL,
  body TEXT NOT NULL,
  message TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS history_by_time ON history (timeSend);
CREATE TABLE IF NOT EXISTS history_hidden (
  userId INTEGER NOT NULL,
  messageId TEXT NOT NULL,
  PRIMARY KEY (userId, messageId)
);
CREATE TABLE IF NOT EXISTS history_cleared (
  userId INTEGER NOT NULL,
  peer TEXT NOT NULL,
  before REAL NOT NULL,
  PRIMARY KEY (userId, peer)
);
CREATE TABLE IF NOT EXISTS last_chat_dropped (
  userId INTEGER NOT NULL,
  jid TEXT NOT NULL,
  before REAL NOT NULL,
  PRIMARY KEY (userId, jid)
);
CREATE TABLE IF NOT EXISTS external_accounts (
  type INTEGER NOT NULL,
  openId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  createTime INTEGER NOT NULL,
  PRIMARY KEY (type, openId),
  UNIQUE (userId, type)
);
CREATE TABLE IF NOT EXISTS vendor_accounts (
  vendor TEXT NOT NULL,
  appId TEXT NOT NULL,
  account TEXT NOT NULL,
  openId TEXT NOT NULL UNIQUE,
  PRIMARY KEY (vendor, appId, account)
);
CREATE TABLE IF NOT EXISTS vendor_grants (
  digest TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  appId TEXT NOT NULL,
  openId TEXT NOT NULL,
  scope TEXT NOT NULL DEFAULT '',
  expireTime REAL NOT NULL,
  usedTime REAL
);
CREATE TABLE IF NOT EXISTS push_devices (
  token TEXT PRIMARY KEY,
  installId TEXT NOT NULL,
  appId TEXT NOT NULL,
  createTime INTEGER NOT NULL,
  UNIQUE (installId, appId)
);
CREATE TABLE IF NOT EXISTS push_tokens (
  userId INTEGER NOT NULL,
  deviceId TEXT NOT NULL,
  isVoip INTEGER NOT NULL,
  token TEXT NOT NULL,
  appId TEXT NOT NULL DEFAULT '',
  updateTime INTEGER NOT NULL,
  PRIMARY KEY (userId, deviceId, isVoip)
);
CREATE TABLE IF NOT EXISTS push_channels (
  userId INTEGER NOT NULL,
  deviceId TEXT NOT NULL,
  channelId TEXT NOT NULL,
  appId TEXT NOT NULL DEFAULT '',
  updateTime INTEGER NOT NULL,
  PRIMARY KEY (userId, deviceId)
);
CREATE TABLE IF NOT EXISTS captchas (
  telephone TEXT PRIMARY KEY,
  text TEXT NOT NULL,
  createTime REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS sms_codes (
  telephone TEXT PRIMARY KEY,
  codeDigest TEXT NOT NULL,
  sentTime REAL NOT NULL,
  expireTime REAL NOT NULL,
  failures INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sms_outbox (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  telephone TEXT NOT NULL,
  code TEXT NOT NULL,
  sentTime REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS external_pending (
  type INTEGER NOT NULL,
  proofDigest TEXT NOT NULL,
  openId TEXT NOT NULL,
  createTime REAL NOT NULL,
  PRIMARY KEY (type, proofDigest)
);
CREATE TABLE IF NOT EXISTS security_answers (
  userId INTEGER NOT NULL,
  position INTEGER NOT NULL,
  questionId TEXT NOT NULL,
  salt TEXT NOT NULL,
  answerCheck TEXT NOT NULL,
  PRIMARY KEY (userId, position)
);
CREATE TABLE IF NOT EXISTS question_passes (
  userId INTEGER PRIMARY KEY,
  passTime REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS check_attempts (
  kind TEXT NOT NULL,
  userId INTEGER NOT NULL,
  time REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS check_attempts_by_user ON check_attempts (kind, userId);
CREATE TABLE IF NOT EXISTS open_codes (
  codeDigest TEXT PRIMARY KEY,
  appId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  expireTime REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS open_ids (
  appId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  openId TEXT NOT NULL UNIQUE,
  PRIMARY KEY (appId, userId)
);
CREATE TABLE IF NOT EXISTS qr_logins (
  tokenDigest TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  expireTime REAL NOT NULL,
  confirmedBy INTEGER,
  confirmTime REAL
);
CREATE TABLE IF NOT EXISTS user_invites (
  userId INTEGER PRIMARY KEY,
  inviteCode TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS resumes (
  resumeId TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  nodes TEXT NOT NULL DEFAULT '{}',
  updateTime INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_kept (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  token TEXT NOT NULL,
  payload TEXT NOT NULL,
  createTime INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS msg_badges (
  userId INTEGER PRIMARY KEY,
  num INTEGER NOT NULL,
  updateTime INTEGER NOT NULL
);
-- Group sign-ins (SignIns.cpp): one row per member and local day of the
-- sign-in zone ("yyyy-MM-dd"); the day through which a member's prize
-- exchange cleared the count; the prizes exchanged.
CREATE TABLE IF NOT EXISTS room_sign_ins (
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  day TEXT NOT NULL,
  time INTEGER NOT NULL,
  nickName TEXT NOT NULL,
  PRIMARY KEY (roomId, userId, day)
);
CREATE TABLE IF NOT EXISTS room_sign_in_cleared (
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  day TEXT NOT NULL,
  PRIMARY KEY (roomId, userId)
);
CREATE TABLE IF NOT EXISTS room_sign_in_gifts (
  id INTEGER PRIMARY KEY,
  roomId TEXT NOT NULL,
  userId INTEGER NOT NULL,
  serialCount INTEGER NOT NULL,
  exchangedBy INTEGER NOT NULL,
  time INTEGER NOT NULL
);
-- The users' levels ("vip"; the stack command set-level), 0 when absent.
CREATE TABLE IF NOT EXISTS user_levels (
  userId INTEGER PRIMARY KEY,
  vip INTEGER NOT NULL
);
-- Pass cards (Invites.cpp): one-use invitation codes of a user; status 1
-- valid, 2 used (by the user in usedBy).
CREATE TABLE IF NOT EXISTS pass_cards (
  id INTEGER PRIMARY KEY,
  userId INTEGER NOT NULL,
  code TEXT NOT NULL UNIQUE,
  status INTEGER NOT NULL DEFAULT 1,
  usedBy INTEGER NOT NULL DEFAULT 0,
  createTime INTEGER NOT NULL
);
-- The device identifier each daily sign-in was made with.
CREATE TABLE IF NOT EXISTS user_sign_in_devices (
  userId INTEGER NOT NULL,
  day TEXT NOT NULL,
  device TEXT NOT NULL,
  PRIMARY KEY (userId, day)
);
-- The users' own daily sign-ins, by local day of the sign-in zone.
CREATE TABLE IF NOT EXISTS user_sign_ins (
  userId INTEGER NOT NULL,
  day TEXT NOT NULL,
  time INTEGER NOT NULL,
  PRIMARY KEY (userId, day)
);
)sql";

// What may be echoed back in a message about an unknown path.
bool printablePath(const std::string& path) {
    // The length limit keeps a long path out of both the answer and the log; handle() then writes
    // "This address" instead and logs nothing.
    if (path.empty() || path.size() > 120) return false;
    // The loop variable is unsigned because isalnum() is undefined for negative values, which a
    // plain char can give for bytes above 127. A path like "user/get" passes; one with a space, a
    // quote or a line break does not.
    for (unsigned char c : path)
        if (!(std::isalnum(c) || c == '/' || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// Checks the form of a number, not its range: an optional minus and then at least one digit, 20
// characters at most. That is just enough for the smallest 64-bit value, 19 digits and a sign.
// Twenty nines pass as well, which does no harm to signatureMatches(), since it hashes the text
// and never converts it.
bool decimalDigits(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" ends here: the digits would start at index 1, which is already the size of the
    // text.
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

} // namespace

// Each call registers the paths of one area. handle() knows no other source of paths, so an area
// whose call is left out here is answered as not served. The table is a parameter, so it can be
// filled without a Service.
void addAllEndpoints(EndpointTable& table) {
    addAccountEndpoints(table);
    addProfileEndpoints(table);
    addFriendEndpoints(table);
    addAddressBookEndpoints(table);
    addRoomEndpoints(table);
    addSignInEndpoints(table);
    addInviteEndpoints(table);
    addRoomFileEndpoints(table);
    addHistoryEndpoints(table);
    addUploadEndpoints(table);
    addVendorEndpoints(table);
    addPushEndpoints(table);
    addAppReleaseEndpoints(table);
    addVerificationEndpoints(table);
    addPasswordEndpoints(table);
    addOpenAuthEndpoints(table);
    addQrLoginEndpoints(table);
    addStickerEndpoints(table);
    addPublicAccountEndpoints(table);
    addUserSearchEndpoints(table);
    addFaceRoomEndpoints(table);
    addCourseEndpoints(table);
    addLiveRoomEndpoints(table);
    addWalletEndpoints(table);
    addRedPacketEndpoints(table);
    addRechargeEndpoints(table);
    addCodePaymentEndpoints(table);
    addOutsideOrderEndpoints(table);
    addBankEndpoints(table);
    addWithdrawAccountEndpoints(table);
    addWithdrawalEndpoints(table);
    addReviewWithdrawalEndpoints(table);
    addCoinPortalEndpoints(table);
    addMeetingEndpoints(table);
    addCircleEndpoints(table);
    addDiscoverEndpoints(table);
    addWebPageEndpoints(table);
    addMusicEndpoints(table);
    addOrganisationEndpoints(table);
}

// Prepares the tables and the upload folder's name only; folders and database wait for open(). The
// body reads options_, not options, because the parameter has already been moved from. With the
// data folder "data" and no upload folder given, uploads go to "data/uploads".
Service::Service(Options options) : options_(std::move(options)) {
    uploadFolder_ = options_.uploadFolder.empty() ? options_.dataFolder + "/uploads"
                                                  : options_.uploadFolder;
    addAllEndpoints(endpoints_);
    // Stack commands have a table of their own because handle() searches endpoints_ alone and
    // runStackCommand() searches this one alone. The two kinds of name can therefore not be mixed
    // up, even if a command and a path were spelled alike.
    addLiveRoomCommands(stackCommands_);
    addWalletCommands(stackCommands_);
    addBankCommands(stackCommands_);
    addReviewWithdrawalCommands(stackCommands_);
    addCoinPortalCommands(stackCommands_);
    addCircleCommands(stackCommands_);
    addDiscoverCommands(stackCommands_);
    addOutsideOrderCommands(stackCommands_);
    addWebPageCommands(stackCommands_);
    addRoomCommands(stackCommands_);
    addInviteCommands(stackCommands_);
}

Service::~Service() { close(); }

// Seconds since the Unix epoch, with a fraction. Token expiry, the time given to a call, overdue
// transfers and "currentTime" in the answers are all read from here, so a clock set in the options
// moves them together.
double Service::now() const {
    if (options_.clock) return options_.clock();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Opening an open service does nothing. Failures are thrown as runtime_error, and as db_ is set
// only in the last step, a failed open leaves the service closed and open() may be called again.
void Service::open() {
    if (db_) return;
    if (options_.dataFolder.empty()) throw std::runtime_error("no data folder given");
    // The data folder comes first because the default upload folder lies inside it. It is created
    // with mode 0700, for the owner alone, as it holds the database; the upload folder gets the
    // function's default mode.
    if (!platform::FileSystem::createDirectories(options_.dataFolder, 0700) ||
        !platform::FileSystem::createDirectories(uploadFolder_))
        throw std::runtime_error("cannot create the data folders under " + options_.dataFolder);
    auto opened = platform::Database::open(options_.dataFolder + "/devserver.sqlite");
    if (!opened) throw std::runtime_error("cannot open the database: " + opened.error);
    auto db = opened.database;
    // The version is read before the schema runs, so that a file from a newer server is turned
    // away unaltered. A new SQLite file reports 0 and passes, as does 1; with kSchemaVersion at 1,
    // a file marked 2 is refused.
    const auto version = db->userVersion();
    if (!version) throw std::runtime_error("cannot read the database: " + db->lastErrorMessage());
    if (*version > kSchemaVersion)
        throw std::runtime_error("the database was made by a newer development server");
    // The version is written only once the tables are there: if the schema fails, the second call
    // is skipped and the file keeps its old number.
    if (!db->executeStatements(kSchema) || !db->setUserVersion(kSchemaVersion))
        throw std::runtime_error("cannot create the tables: " + db->lastErrorMessage());
    // These stores start after the schema, so its tables are there for them. They are handed the
    // local db because db_ is still empty; code they run must not go through the service's own
    // db_.
    openStickerStore(*db, uploadFolder_);
    openMusic(uploadFolder_);
    openPublicAccounts(*db, uploadFolder_);
    openAddressBooks(*db);
    wallet::openWallet(*db);
    redpackets::open(*db);
    recharge::open(*db);
    codepayments::open(*db);
    outsideorders::open(*db);
    bankorders::open(*db);
    withdrawaccounts::open(*db);
    withdrawals::open(*db);
    reviewwithdrawals::open(*db);
    coinportal::open(*db);
    openLiveRooms(*db, uploadFolder_);
    openCircle(*db);
    openUserPositions(*db);
    openDiscover(*db);
    openWebPages(*db);
    openOrganisation(*db);
    // The last step on purpose: from here on handle() and runStackCommand() accept work, so the
    // stores above must all be open by now.
    db_ = std::move(db);
}

// Resetting db_ makes a second close harmless, including the one from the destructor, and lets
// open() start afresh. Calls that come in between are answered with "The server is not running".
void Service::close() {
    if (db_) db_->close();
    db_.reset();
}

// The envelope of the app's answers, for success and refusal alike; vendor and page endpoints have
// their own forms. A nullptr for data becomes JSON null, so the key is present either way. The
// time is sent in whole milliseconds: a clock at 1700000000.25 gives 1700000000250.
nlohmann::json Service::reply(int64_t resultCode, const std::string& message,
                              const nlohmann::json& data) const {
    return {{"resultCode", resultCode},
            {"resultMsg", message},
            {"data", data},
            {"currentTime", static_cast<int64_t>(std::floor(now() * 1000.0))}};
}

// Builds the settings the client reads at its start-up from the options and the running state,
// afresh at each call, so a changed conferenceUrl_ shows in the next answer. Switches are sent as
// 0 or 1, not as JSON booleans.
nlohmann::json Service::configData() const {
    // Must already end with a slash, as "config" and "download" are appended without one.
    const std::string& base = baseUrl_;
    // The shift by 20 turns the body limit into whole mebibytes before one is taken off: a limit
    // of 52428800 bytes is 50, and 49 is sent. The lower bound of 1 keeps a limit under two
    // mebibytes from being sent as 0 or less. Without object storage its keys stay in the answer,
    // with "0" or empty text as their values, so the shape of the answer does not depend on the
    // option. The node's port is sent as text.
    nlohmann::json data = {
        {"apiUrl", base + "config"},
        {"uploadUrl", base},
        {"downloadUrl", base},
        {"downloadAvatarUrl", base},
        // Where an invitation sends people to get the app.
        {"website", base + "download"},
        {"XMPPDomain", options_.xmppDomain},
        {"XMPPHost", options_.xmppHost},
        // The client takes the XMPP port only from the node list.
        {"nodesInfoList",
         nlohmann::json::array({{{"nodeIp", options_.xmppHost},
                                 {"nodePort", std::to_string(options_.xmppPort)},
                                 {"nodeName", "local"}}})},
        {"isNodesStatus", 0},
        {"XMPPTimeout", 180},
        {"xmppPingTime", 72},
        {"isOpenOSStatus", options_.objectStorage ? 1 : 0},
        {"osType", options_.objectStorage ? std::to_string(options_.objectStorageKind) : "0"},
        {"endPoint", options_.objectStorage && options_.objectStorageKind == 1 ? kObjectStorageEndpoint : ""},
        {"bucketName", options_.objectStorage ? kObjectStorageBucket : ""},
        {"location", options_.objectStorage ? kObjectStorageRegion : ""},
        // The stand-in's key pair, wrapped with the storage key.
        {"accessKeyId", options_.objectStorage ? objectStorageKeys_.wrappedKeyId() : ""},
        {"accessSecretKey", options_.objectStorage ? objectStorageKeys_.wrappedSecret() : ""},
        {"isOpenRegister", 1},
        {"isOpenSMSCode", options_.signUp.smsCodes ? 1 : 0},
        {"isOpenReceipt", 1},
        {"isOpenCluster", options_.openCluster ? 1 : 0},
        {"regeditPhoneOrName", options_.signUp.regeditPhoneOrName},
        {"registerInviteCode", options_.signUp.registerInviteCode},
        {"isCommonFindFriends", 0},
        {"isCommonCreateGroup", 0},
        // 1 with "isCommonFindFriends" 0: the contacts tab offers the user search.
        {"hideSearchByFriends", 1},
        {"nicknameSearchUser", 1},
        // 0 is on: the client locates itself.
        {"isOpenPositionService", options_.signUp.locating ? 0 : 1},
        {"isQestionOpen", options_.signUp.questionsOpen},
        {"isThirdPartyLogins", 0},
        {"qqLoginStatus", options_.qqAppId.empty() ? 0 : 1},
        {"qqLoginAppId", options_.qqAppId},
        {"wechatLoginStatus", options_.weChatAppId.empty() ? 0 : 1},
        {"wechatLoginAppId", options_.weChatAppId},
        // Megabytes; a little under the body limit, which also holds the form.
        {"uploadMaxSize", std::max<int64_t>(1, static_cast<int64_t>(options_.maxBodyBytes >> 20) - 1)},
        {"isDelAfterReading", 0},
        // The chat's money keys and bubbles, and the receiving-code row.
        {"displayRedPacket", 1},
        // A user's QR card: the personal-data row and the me tab's icon.
        {"isOpenTwoBarCode", 1},
        {"companyName", "zpchat development server"},
    };
    const WalletSwitches& w = options_.wallet;
    // The first entry spells out its pair type because the loop takes the type of the whole list
    // from it; the bare braces after it could not be deduced. A further switch needs only one more
    // line here.
    for (const auto& [key, on] : {std::pair<const char*, bool>{"aliPayStatus", w.aliPay},
                                  {"wechatPayStatus", w.weChatPay},
                                  {"yunPayStatus", w.yunPay},
                                  {"hmPayStatus", w.hmPay},
                                  {"hmWithdrawStatus", w.hmWithdraw},
                                  {"aliWithdrawStatus", w.aliWithdraw},
                                  {"wechatWithdrawStatus", w.weChatWithdraw},
                                  {"isWithdrawToAdmin", w.withdrawToAdmin}})
        data[key] = on ? 1 : 0;
    data["transferRate"] = w.transferRatePercent;
    data["minWithdrawToAdmin"] = w.minWithdrawToAdmin;
    data["maxSendRedPagesAmount"] = w.maxSendRedPacketAmount;
    // The conference component's default server, while the service runs;
    // the client offers calls and meetings only then.
    if (!conferenceUrl_.empty()) data["jitsiServer"] = conferenceUrl_;
    // Tied to the same test as "jitsiServer" above, so the client is never told that calls are on
    // without also being given a server for them.
    data["isAudioStatus"] = conferenceUrl_.empty() ? 0 : 1;
    return data;
}

// A secret is the MD5 of the API key, the time as sent and, for signed-in calls, a user id and the
// token, joined without separators. With key "k", time "100", user 7 and token "abc", the hashed
// text is "k100" before sign-in and "k1007abc" after it. The token is read from the field the
// endpoint names, since that name differs between endpoints.
bool Service::signatureMatches(const ApiCall& call, std::string_view tokenField) const {
    const auto time = call.field("time");
    const auto secret = call.field("secret");
    // An MD5 in hexadecimal is 32 characters long, so a secret of another length cannot match and
    // is refused before anything is hashed or looked up.
    if (!time || !secret || !decimalDigits(*time) || secret->size() != 32) return false;
    const std::string& k = options_.apiKey;
    // The short form is tried first and is enough for any endpoint as far as the signature goes;
    // whether a login is needed is decided afterwards in handle().
    if (model::md5(k + *time) == *secret) return true;
    // Signed-in requests add the user id and the token.
    const auto token = call.field(tokenField);
    if (!token || token->empty()) return false;
    // Requests differ in the id they sign with, so up to three are tried: none at all, the one in
    // the "userId" field, and the owner of the token, which covers a request that signs with its
    // user id but does not send it.
    std::vector<std::string> ids = {""};
    if (auto u = call.field("userId")) ids.push_back(*u);
    // Expiry is deliberately not part of this query. A request with an outdated token still passes
    // the signature check, and checkToken() can then answer that the login has expired instead of
    // the caller seeing a wrong signature.
    auto rs = db_->executeQuery("SELECT userId FROM tokens WHERE tokenDigest = ?", model::md5(*token));
    if (rs && rs.next()) ids.push_back(std::to_string(rs.int64ForColumn(0)));
    rs.close();
    for (const auto& u : ids)
        if (model::md5(k + *time + u + *token) == *secret) return true;
    return false;
}

// Gives {user id, 0} for a valid token and {0, failure code} otherwise; callers test the second
// value. An empty token is turned away without a query.
std::pair<int64_t, int64_t> Service::checkToken(const std::string& token) const {
    if (token.empty()) return {0, code::kTokenInvalid};
    auto rs = db_->executeQuery("SELECT userId, expireTime FROM tokens WHERE tokenDigest = ?",
                                model::md5(token));
    if (!rs || !rs.next()) return {0, code::kTokenInvalid};
    const int64_t userId = rs.int64ForColumn(0);
    const double expires = rs.doubleForColumn(1);
    rs.close();
    // The moment of expiry itself counts as expired: a token with expireTime 100.0 is refused when
    // now() is 100.0. The row is left in place, so later calls also get "expired" and not
    // "invalid".
    if (now() >= expires) return {0, code::kTokenExpired};
    return {userId, 0};
}

// Lets a caller find out before handle() whether the answer will be a page and not the JSON
// envelope. An unknown path gives false, which fits handle(), as it answers those with the
// envelope.
bool Service::servesPage(const std::string& path) const {
    const auto endpoint = endpoints_.find(path);
    return endpoint != endpoints_.end() && endpoint->second.access == Access::Page;
}

// The checks run from cheap to costly: service running, path known, signature, token, and only
// then the handler. Takes no lock itself, unlike runStackCommand(), which holds the mutex for its
// whole run.
nlohmann::json Service::handle(const std::string& path, ApiCall::Fields fields,
                               std::vector<UploadedFile> files) {
    if (!db_) return reply(code::kInternal, "The server is not running", nullptr);
    const auto endpoint = endpoints_.find(path);
    if (endpoint == endpoints_.end()) {
        // The path is repeated to the caller only if printablePath() allows it, and the same test
        // guards the log line below.
        const std::string what = printablePath(path) ? "\"" + path + "\"" : "This address";
        if (options_.logRequests && printablePath(path)) ZPLOG_INFO("devserver {}: not served", path);
        return reply(code::kNotServed, what + " is not served by the development server", nullptr);
    }
    // Done before the handler so that it already sees the returned money. The step has its own
    // transaction, which has ended by the time runHandler() begins one.
    returnOverdueTransfers();
    // The time is read once and kept in the call, so a handler that uses it works with one moment
    // from start to end.
    ApiCall call(*this, path, std::move(fields), std::move(files), now());
    // Vendor and page endpoints do not carry the app's signature. Neither is "config" checked, and
    // endpoints marked ownSignature are left out here as well.
    const bool asVendor = endpoint->second.access == Access::Vendor || endpoint->second.access == Access::Page;
    if (path != "config" && !asVendor && !endpoint->second.ownSignature &&
        !signatureMatches(call, endpoint->second.tokenField)) {
        ZPLOG_INFO("devserver {}: refused, wrong signature", path);
        return reply(code::kBadSignature, "The request signature is wrong", nullptr);
    }
    // The call gets its userId and token only on this branch. A handler that needs to know the
    // user must therefore be registered with Access::Token.
    if (endpoint->second.access == Access::Token) {
        // A missing field is treated like an empty token. Both an absent and an unknown token give
        // kTokenInvalid, so only the message tells them apart.
        const std::string token = call.field(endpoint->second.tokenField).value_or(std::string());
        const auto [userId, failure] = checkToken(token);
        if (failure != 0) {
            ZPLOG_INFO("devserver {}: refused, token {}", path,
                       failure == code::kTokenExpired ? "expired" : "invalid");
            return reply(failure,
                         failure == code::kTokenExpired ? "The login has expired, sign in again"
                         : token.empty()               ? "Sign in first (no login token)"
                                                       : "The login token is not valid",
                         nullptr);
        }
        call.userId = userId;
        call.token = token;
    }

    return runHandler(path, endpoint->second, call);
}

// Common end of handle() and runStackCommand(); the caller has already done its checks and must
// have no transaction open. A handler returns its data to succeed, or throws ApiFailure to refuse
// with a code and message meant for the caller; other exceptions count as internal errors.
nlohmann::json Service::runHandler(const std::string& path, const Endpoint& endpoint, ApiCall& call) {
    const bool asVendor = endpoint.access == Access::Vendor || endpoint.access == Access::Page;
    // A vendor endpoint answers in its vendor's form, a page with a page.
    const auto failed = [&](const ApiFailure& failure) {
        // A page answers 404 for whatever failure it meets; only the sentence differs, "No such
        // page" for kNotFound and "The page is not available" for the rest.
        if (endpoint.access == Access::Page)
            return nlohmann::json{{"status", 404}, {"html", "<!DOCTYPE html><html><body><p>" +
                                                              std::string(failure.code == code::kNotFound
                                                                              ? "No such page"
                                                                              : "The page is not available") +
                                                              "</p></body></html>"}};
        if (asVendor) return vendor::failureAnswer(path, failure);
        // A handler may leave JSON text in refusalData before it throws, and it then becomes the
        // data of the refusal. It is parsed with exceptions turned off because this lambda also
        // runs inside the catch blocks below, where a parse error would leave runHandler()
        // altogether.
        if (!call.refusalData.empty())
            return reply(failure.code, failure.message, nlohmann::json::parse(call.refusalData, nullptr, false));
        // Endpoints marked messageInData repeat the message inside data, for callers that look for
        // it there; the others send null.
        return reply(failure.code, failure.message,
                     endpoint.messageInData ? nlohmann::json{{"resultMsg", failure.message}} : nullptr);
    };
    // Immediate mode takes SQLite's write lock at the start, so a busy database shows before the
    // handler has done any work and not at its first write.
    auto transaction = db_->beginTransaction(platform::TransactionMode::Immediate);
    if (!transaction) return failed({code::kInternal, "The database is busy"});
    try {
        nlohmann::json data = endpoint.handler(call);
        // A refused commit is handled like a refusal: the handler's changes are gone, and the
        // writes it asked to keep are tried separately.
        if (!transaction.commit()) {
            keepRefusedWrites(call);
            return failed({code::kInternal, "The database refused the change"});
        }
        // Effects that a rollback could not take back belong in these actions, because they run
        // only once the data is stored. They run in the order in which the call holds them.
        for (const auto& action : call.afterCommitActions()) action();
        if (options_.logRequests)
            ZPLOG_INFO("devserver {}: ok{}", path,
                       call.userId ? " (user " + std::to_string(call.userId) + ")" : std::string());
        // Vendor and page handlers build their complete answer themselves; the app's handlers
        // return only the data, which is wrapped here with the call's success message.
        return asVendor ? data : reply(code::kSuccess, call.successMessage, data);
    } catch (const ApiFailure& failure) {
        // The rollback has to come first: keepRefusedWrites() begins a transaction on the same
        // connection, and SQLite does not nest them.
        transaction.rollback();
        keepRefusedWrites(call);
        if (options_.logRequests)
            ZPLOG_INFO("devserver {}: failed {} ({})", path, failure.code, failure.message);
        return failed(failure);
    } catch (const std::exception& e) {
        // After an unexpected exception the kept writes are dropped too, as the handler did not
        // end in a way it had planned. The exception's text goes to the log, and the caller gets a
        // fixed sentence.
        transaction.rollback();
        ZPLOG_ERROR("devserver {}: internal error: {}", path, e.what());
        return failed({code::kInternal, "Internal error of the development server"});
    }
}

// Takes a JSON object such as {"command": "set-level", "vip": 2}, looks the name up among the
// stack commands and runs it like an endpoint. The mutex is held until the answer is ready, so the
// caller must not hold it already. No login is involved: call.userId is not set here, and a
// command has only its fields to go by.
nlohmann::json Service::runStackCommand(const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!db_) return reply(code::kInternal, "The server is not running", nullptr);
    returnOverdueTransfers();
    const auto command = parseOutsideJson(body, "a stack command");
    // contains() is asked before the value is read, because the object is const and operator[] on
    // a const JSON object must not be used with a key that is absent.
    if (!command.is_object() || !command.contains("command") || !command["command"].is_string())
        return reply(code::kBadRequest, "Send the command as a JSON object with its \"command\"", nullptr);
    const std::string name = command["command"].get<std::string>();
    const auto endpoint = stackCommands_.find(name);
    if (endpoint == stackCommands_.end())
        return reply(code::kNotServed, "No such stack command", nullptr);
    ApiCall::Fields fields;
    // Handlers expect form fields, which are text. Strings are passed without their quotes and
    // other values as their JSON text: "abc" stays abc, 5 becomes "5", true becomes "true" and
    // [1,2] becomes "[1,2]".
    for (auto it = command.begin(); it != command.end(); ++it)
        if (it.key() != "command") fields.emplace_back(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
    ApiCall call(*this, name, std::move(fields), {}, now());
    // The prefix marks the entry as a stack command in the log; the lookup has already been made
    // with the plain name.
    return runHandler(kStackCommandPath + std::string(": ") + name, endpoint->second, call);
}

// Returns overdue wallet transfers and red packets in one transaction, so either both kinds are
// settled or neither. There is no timer here: the work is done when the next request or command
// comes in. Trouble is logged at most and never reaches the caller, whose own request goes on;
// what stayed overdue is found again the next time.
void Service::returnOverdueTransfers() {
    const double time = now();
    // These two tests spare a write transaction on the many calls where nothing is due. They use
    // the same moment as the call below, so the tests and the work agree on what is overdue.
    if (!wallet::transfersOverdue(*db_, time) && !redpackets::anyOverdue(*db_, time)) return;
    // The two functions work on a call, so one is made up without fields or user. It also collects
    // the actions to run after the commit.
    ApiCall call(*this, "overdue transfers", {}, {}, time);
    auto transaction = db_->beginTransaction(platform::TransactionMode::Immediate);
    if (!transaction) return;
    try {
        wallet::returnOverdueTransfers(call);
        redpackets::returnOverdue(call);
        if (!transaction.commit()) {
            ZPLOG_WARN("devserver: the overdue transfers were not returned: the database refused the change");
            return;
        }
        for (const auto& action : call.afterCommitActions()) action();
    } catch (const ApiFailure& failure) {
        transaction.rollback();
        ZPLOG_WARN("devserver: the overdue transfers were not returned: {}", failure.message);
    } catch (const std::exception& e) {
        transaction.rollback();
        ZPLOG_WARN("devserver: the overdue transfers were not returned: {}", e.what());
    }
}

// Stores the writes a handler wanted to survive its own refusal. They need a second transaction
// because the first was undone together with the handler's other changes, and they are stored all
// together or not at all. The caller has its refusal ready by then, so a failure here is only
// logged, and neither kind of exception may leave this function.
void Service::keepRefusedWrites(const ApiCall& call) {
    if (call.keptWrites().empty()) return;
    auto transaction = db_->beginTransaction(platform::TransactionMode::Immediate);
    if (!transaction) return;
    try {
        for (const auto& write : call.keptWrites()) write();
        if (!transaction.commit()) ZPLOG_WARN("devserver {}: the writes kept after a refusal were lost", call.path);
    } catch (const std::exception& e) {
        transaction.rollback();
        ZPLOG_WARN("devserver {}: the writes kept after a refusal were lost: {}", call.path, e.what());
    } catch (const ApiFailure& failure) {
        transaction.rollback();
        ZPLOG_WARN("devserver {}: the writes kept after a refusal were lost: {}", call.path, failure.message);
    }
}

// With no Prosody configuration set there is no account to write, and the call counts as done. The
// account's name is the user id in decimal, so user 7 becomes "7" at the configured domain. The
// account is written outside the SQLite transaction, so a rollback after this call does not remove
// it.
void Service::createXmppAccount(int64_t userId, const std::string& xmppPassword) {
    if (options_.prosodyConfig.empty()) return;
    std::string error;
    if (!writeProsodyAccount(prosodyDataFolder(options_.prosodyConfig), std::to_string(userId), options_.xmppDomain,
                             xmppPassword, &error)) {
        // The cause goes to the log only; the caller's message does not give it.
        ZPLOG_WARN("devserver: XMPP account of user {} not created: {}", userId, error);
        fail(code::kXmppAccount, "The XMPP server did not take the new account");
    }
}

// Works like createXmppAccount() but passes ExistingOnly, so that a password change is not taken
// as an order to create an account. The new password is outside the database transaction here too
// and stays if that is rolled back later.
void Service::changeXmppPassword(int64_t userId, const std::string& xmppPassword) {
    if (options_.prosodyConfig.empty()) return;
    std::string error;
    if (!writeProsodyAccount(prosodyDataFolder(options_.prosodyConfig), std::to_string(userId), options_.xmppDomain,
                             xmppPassword, &error, ProsodyAccountWrite::ExistingOnly)) {
        ZPLOG_WARN("devserver: XMPP password of user {} not changed: {}", userId, error);
        fail(code::kXmppAccount, "The XMPP server did not take the new password");
    }
}

} // namespace devserver
