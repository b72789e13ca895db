#pragma once

#include "AppDelegateHooks.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConnectionDelegate.h"
#include "ZPServerResult.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QV_VersionManageTool;
class QV_ZPUserObject;
class QV_ZPLocation;
class ZPMultipleLogin;
class ZPAddressBook;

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
    // skipped), then go(). Returns the request (nullptr for an empty path).
    using Fields = std::initializer_list<std::pair<const char*, nlohmann::json>>;
    std::shared_ptr<QV_ZPConnection> call(const std::string& path, Fields fields,
                                          const std::weak_ptr<ZPServerResult>& toView,
                                          const std::optional<std::string>& param = std::nullopt);

    // ---- endpoints ----------------------------------------------------------
    void getCurrentTimeToView(const std::weak_ptr<ZPServerResult>& toView);
    // The configuration fetch: a bare GET of "config".
    void getSetting(const std::weak_ptr<ZPServerResult>& toView);
    void getUser(const std::optional<std::string>& userId,
                 const std::weak_ptr<ZPServerResult>& toView);
    void newVersionReqWithIsAppStore(bool isAppStore, const std::weak_ptr<ZPServerResult>& toView);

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
    static std::string getString(const nlohmann::json& value);
    static void doCheckUploadResult(nlohmann::json& results);
    static std::string httpDataStr(const std::string& text);
    static std::string deviceVersion();
    int64_t user_id() const;

    // ---- sign-in values --------------------------------------------------
    // Reads the stored sign-in values into the client.
    void readDefaultSetting();

    // The base address a path is sent to.
    std::string baseUrlForPath(const std::string& path) const;

    // The alert tag of the token-expiry alert.
    static constexpr long kTokenExpiredAlertTag = 11000;

private:
    ZPServer();
    void removeConnection(const std::shared_ptr<QV_ZPConnection>& connection);
    std::shared_ptr<AppAlert> expiryAlert_;
};

// One helper decides "missing": absent, null, and the texts "NULL",
// "<null>", "(null)". The empty text is present.
bool ZPIsMissing(const nlohmann::json& value);
bool ZPIsMissing(const std::optional<std::string>& value);
