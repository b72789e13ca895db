#pragma once

#include "QV_ZPConnectionDelegate.h"
#include "ZPServerResult.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The transport error of a failed transfer.
struct ZPConnectionError {
    // The HTTP status for a refused reply, else 0.
    int statusCode = 0;
    // What went wrong, for people ("Couldn't connect to server", "HTTP 500").
    std::string localizedDescription;
};

// One request of the API client with its reply. Made by ZPServer::addTask(),
// filled by the endpoint operation, started with go(). Chooses the transfer
// by its path: a download for media files, a multipart upload when file
// parts were added, else a form post (a bare GET for "config").
class QV_ZPConnection : public std::enable_shared_from_this<QV_ZPConnection> {
public:
    QV_ZPConnection();
    ~QV_ZPConnection();
    QV_ZPConnection(const QV_ZPConnection&) = delete;
    QV_ZPConnection& operator=(const QV_ZPConnection&) = delete;

    bool isUpload = false;
    // The endpoint path ("user/login"), or a whole URL.
    std::string action;
    // A transfer's failure is logged at debug level only: the caller tells
    // a run of failures once (the badge count's retries).
    bool quietTransportFailure = false;
    std::weak_ptr<ZPServerResult> toView;
    // A per-request reply (ZPReply) lives as long as its request: the
    // request keeps it and, when the reply is the toView above (not relayed
    // through another receiver), the one it answers for, by which
    // ZPServer::stopConnection() finds the request too. Both stay empty
    // for other callers.
    std::shared_ptr<ZPServerResult> reply;
    std::weak_ptr<const void> replyOwner;
    std::string downloadFile;
    std::optional<ZPConnectionError> error;
    // Base address + path + param.
    std::string url;
    // Seconds; 0 or less: the default.
    int timeout = 0;
    int64_t uploadDataSize = 0;
    nlohmann::json userData;
    std::string param;
    std::weak_ptr<QV_ZPConnectionDelegate> delegate;
    // Forms and uploads: the reply body when it is valid UTF-8 (else
    // absent). Downloads: the downloaded bytes.
    std::optional<std::string> responseData;
    std::string messageId;
    // Form fields in the order they were first set; values are texts or
    // numbers.
    std::vector<std::pair<std::string, nlohmann::json>> params;
    // File parts: part name -> bytes.
    std::map<std::string, std::string> uploadDataDic;

    // A null value is ignored; a second value for a key replaces the first.
    void setPostValue(const nlohmann::json& value, const std::string& key);
    // The field's value; null when not set.
    nlohmann::json postValue(const std::string& key) const;
    // Adds a file part, also sent as its file name. Sets messageId (empty
    // clears it) and uploadDataSize to this part's length.
    void setData(const std::string& data, const std::string& key, const std::string& messageId);

    // Starts the transfer; once.
    void go();
    // Cancels the transfer; no delegate call follows.
    void stop();

    bool isImage() const;
    bool isVideo() const;
    bool isAudio() const;
    static std::string getUploadDataMimeType(const std::string& partName);
    // Sets "time" and "secret" (see ZPServer's signing) and returns the
    // secret.
    std::string getSecret();

    // The time-out an upload of `totalBytes` gets when the operation set
    // none: 60 s below 1,249,280 bytes, else one second per 20,480 bytes.
    static int uploadTimeoutForSize(uint64_t totalBytes);
    // The part names in the order they are sent.
    std::vector<std::string> orderedPartNames() const;
    // Whether the transfer is running.
    bool isRunning() const;

private:
    void normalRequestData();
    void upLoadRequestData();
    void downloadRequestData();
    void finishWithReply(int status, const std::string& body, const std::string& contentType,
                         const std::string& transportError, bool acceptAnyType);

    uint64_t requestId_ = 0;
    bool started_ = false;
    bool stopped_ = false;
};
