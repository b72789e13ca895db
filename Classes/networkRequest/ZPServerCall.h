#pragma once

// What a caller of the API client needs to make its calls: the client
// (ZPServer), its result protocol (ZPServerResult.h) and the forward JSON
// header. The endpoint families' headers (ZPServer+<Family>.h) stand on
// this one; the sources that build JSON values or read replies include the
// full JSON header themselves, or ZPServer.h, the client with everything it
// works with.

#include "AppAlert.h"
#include "QV_ZPConnectionDelegate.h"
#include "ZPServerResult.h"
#include "ZPServerNotifications.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QV_ZPConnection;
class QV_VersionManageTool;
class QV_ZPUserObject;
class QV_ZPLocation;
class ZPMultipleLogin;
class ZPAddressBook;
namespace platform {
class Image;
class ImageView;
}
namespace zpendpoints {
enum class Token : uint8_t;
}

// The API client: every endpoint operation of the app builds one signed
// request through call() here (its path, signature and token by the table
// of ZPEndpoints.h), and the reply comes back through the ZPServerResult
// protocol. The operations are declared by family, each in a header of its
// own (ZPServer+<Family>.h, see "the endpoint families" below); this header
// holds the sign-in state, the server clock offset, the server
// configuration, the pipeline, the sign-in and the values the operations
// send.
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
    // Stops and drops every pending request of that caller (by pointer: of
    // the caller alone). By owner: also the requests of the
    // replies made for it (ZPReply), so a screen stops all of its own with
    // its shared_ptr.
    void stopConnection(const ZPServerResult* toView);
    void stopConnection(const std::weak_ptr<const void>& owner);
    // Whether a request of that owner (as its caller or its replies' owner)
    // is pending; false for an owner that has gone.
    bool hasRequestsOf(const std::weak_ptr<const void>& owner) const;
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

    // ---- the endpoint families ----------------------------------------------
    // Each family's operations are declared in its own header and defined in
    // the source of the same name (ZPServer+<Family>.h / .cpp); a caller
    // reaches them through a handle on this client, e.g.
    //     ZPServer::sharedServer().friends().QV_listAttentionWithPage(0, id, toView);
    // and includes only the families it calls.
    class Accounts;
    class Users;
    class OpenAuth;
    class Organisation;
    class Invite;
    class Blog;
    class Emoticons;
    class Rooms;
    class History;
    class Friends;
    class Wallet;
    class Live;
    class Uploads;
    class Avatars;
    Accounts accounts();
    Users users();
    OpenAuth openAuth();
    Organisation organisation();
    Invite invite();
    Blog blog();
    Emoticons emoticons();
    Rooms rooms();
    History history();
    Friends friends();
    Wallet wallet();
    Live live();
    Uploads uploads();
    Avatars avatars();

    // ---- pictures and locating (ZPServer+Avatar.cpp) ---------------------------
    // The loader that avatars and other pictures are loaded and shown
    // through (ZPServer+Avatar.h); without one nothing is loaded (logged).
    std::shared_ptr<class ZPImageLoader> imageLoader;
    // The object of kGroupHeadImageModifyNotifaction, posted as
    // std::shared_ptr<const GroupHeadImage>.
    using GroupHeadImage = ZPGroupHeadImage;
    static constexpr auto kGroupHeadImageModifyNotifaction = zpserver::kGroupHeadImageModifyNotifaction;
    // Starts `location` (made by the caller): by the device when location
    // services are on; by the network address when permission is denied
    // only where the setting "locateByAddressWhenRefused" allows it.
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
    // The badge count's report while the server cannot be reached
    // (ZPServer+User.cpp).
    struct BadgeReport;
    std::shared_ptr<BadgeReport> badgeReport_;
};
