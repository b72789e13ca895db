#include "DevServer.h"
#include "WebPages.h"

#include "CoinPortal.h"
#include "Conference.h"
#include "FileSystem.h"
#include "Geo.h"
#include "Ledger.h"
#include "LiveRooms.h"
#include "Log.h"
#include "Model.h"
#include "ObjectStorage.h"
#include "PercentEncoding.h"
#include "ProsodyConfig.h"
#include "PushGateway.h"
#include "RtmpConfig.h"
#include "Service.h"
#include "ListenAlone.h"
#include "TextUtf8.h"
#include "Uploads.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace devserver {

namespace {

bool loopbackPeer(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

} // namespace

// The request handlers hold a reference to this object, so it has to outlive the listening thread;
// the destructor of DevServer sees to that by calling stop().
struct DevServer::Impl {
    Options options;
    std::unique_ptr<Service> service;
    // Built on *service, as the conference is, so both are freed before the service.
    std::unique_ptr<PushGateway> pushes;
    // Kept over stop() and start(), as the RTMP server keeps running.
    std::unique_ptr<LiveStreams> liveStreams;
    std::unique_ptr<ConferenceService> conference;
    // Non-null exactly while the server counts as running: running() and stop() test this pointer.
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
    // Set by the listening thread once its accept loop has ended.
    std::atomic<bool> listenerDone{false};
    // Set again from the options at each start(), so a change made while running does not outlast
    // a restart.
    std::atomic<bool> objectStorageFailing{false};
    std::atomic<bool> objectStorageDropping{false};
    // Uploads wait while the store is silent, until it answers again or
    // the server stops.
    std::mutex silenceMutex;
    std::condition_variable silenceEnded;
    bool objectStorageSilent = false;
    // Counts the silences that have ended. A held upload remembers the count it met and goes on
    // once the count differs.
    uint64_t silenceGeneration = 0;
    bool stopping = false;
    // Changed under silenceMutex, but atomic so that objectStorageHeld() can read it without the
    // lock.
    std::atomic<int> objectStorageHeld{0};
    std::atomic<bool> uploadServletRefusing{false};
    // Guards refusedKeyPrefix and accessControls, which PUT handlers and the controlling thread
    // both touch.
    mutable std::mutex accessControlMutex;
    std::string refusedKeyPrefix;
    // By object key. An empty text means the object was stored without an access control header; a
    // missing key means no PUT of it was stored.
    std::map<std::string, std::string> accessControls;
    std::atomic<int> uploadServletRequests{0};
    std::atomic<int> reverseGeocodeRequests{0};
    int port = 0;

    // Polls until the library reports the loop running. listenerDone covers a loop that ended
    // before the poll could see it run, which would otherwise be waited for without end.
    void waitForAcceptLoop() const {
        while (!http->is_running() && !listenerDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::string send(const nlohmann::json& reply) const {
        // With the replace handler, invalid UTF-8 in a text becomes U+FFFD; the default handler
        // would throw and lose the whole reply.
        return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    void reply(httplib::Response& res, const nlohmann::json& json) const {
        res.set_content(send(json), "application/json; charset=utf-8");
    }

    // The path without its leading slashes, which is the form the route constants have:
    // "/cos/a.png" and "//cos/a.png" both give "cos/a.png".
    static std::string pathOf(const httplib::Request& req) {
        std::string path = req.path;
        // "/vornel/delectRoomMsg" is sent with a leading "/" after the base.
        while (!path.empty() && path.front() == '/') path.erase(0, 1);
        return path;
    }

    // The query's fields (the body's follow them).
    static ApiCall::Fields queryFields(const httplib::Request& req) {
        ApiCall::Fields fields;
        // The library keeps the parameters in a multimap, so a repeated name gives one field per
        // value, and the fields come ordered by name, not as they were sent.
        for (const auto& [key, value] : req.params) fields.emplace_back(key, value);
        return fields;
    }

    // Holds the service's mutex for the whole call, so requests that come through here run one
    // after another. Callers must not hold that mutex already.
    void dispatch(httplib::Response& res, const std::string& path, ApiCall::Fields fields,
                  std::vector<UploadedFile> files) {
        std::lock_guard<std::mutex> lock(service->mutex);
        if (service->servesPage(path)) {
            // For a page the JSON is only an envelope: "html" becomes the body and "status" the
            // HTTP status, 200 when it is missing or not an integer.
            const nlohmann::json page = service->handle(path, std::move(fields), std::move(files));
            const auto status = page.find("status");
            res.status = status != page.end() && status->is_number_integer() ? status->get<int>() : 200;
            res.set_header("Cache-Control", "no-store");
            res.set_content(page.value("html", std::string()), "text/html; charset=utf-8");
            return;
        }
        // No HTTP status is set on this branch, so the outcome of an API call shows in the JSON
        // alone.
        reply(res, service->handle(path, std::move(fields), std::move(files)));
    }

    // The object's file under the upload folder, or nullopt for a key that
    // is not a plain path of names.
    std::optional<std::string> objectFileFor(const std::string& key) const {
        if (key.empty() || key.size() > 512) return std::nullopt;
        std::size_t start = 0;
        // Checks the names between slashes. For "a/b" the rounds see "a" (0 to 1) and "b" (2 to
        // 3), then start is 4 and the loop ends. The "<=" matters for "a/": start 2 equals the
        // size, the name is empty and the key is refused, as "a//b" is.
        while (start <= key.size()) {
            const std::size_t end = std::min(key.find('/', start), key.size());
            const std::string_view name(key.data() + start, end - start);
            // The leading dot rules out "." and ".." along with hidden names. Bytes from 0x80 up
            // pass, so names in UTF-8 are accepted.
            if (name.empty() || name[0] == '.' ||
                std::any_of(name.begin(), name.end(), [](unsigned char c) { return c == '\\' || c < 0x20 || c == 0x7f; }))
                return std::nullopt;
            start = end + 1;
        }
        // The "objects/" folder keeps these files apart from the other uploads in the same folder.
        return platform::FileSystem::resolveInside(service->uploadFolder(), "objects/" + key);
    }

    // Takes one signed upload. The simulated outages come first, then the refused prefix, the
    // signature and the keys; nothing is written to disk until all of these have passed.
    void serveObjectPut(const httplib::Request& req, httplib::Response& res) {
        const std::string path = pathOf(req);
        auto refuse = [&](int status, const std::string& message) {
            res.status = status;
            res.set_content(message + "\n", "text/plain; charset=utf-8");
        };
        if (!options.objectStorage || path.rfind(kObjectStoragePath, 0) != 0) return refuse(404, "No such bucket");
        if (objectStorageFailing) return refuse(503, "The object storage is out of service");
        {
            // wait() gives this mutex up while an upload is held, so setObjectStorageSilent() and
            // stop() can take it to end the wait.
            std::unique_lock<std::mutex> lock(silenceMutex);
            if (objectStorageSilent && !stopping) {
                // Released by the next end of the silence, even when a new
                // one begins before this thread wakes.
                const uint64_t silence = silenceGeneration;
                ++objectStorageHeld;
                silenceEnded.wait(lock, [this, silence] { return silenceGeneration != silence || stopping; });
                --objectStorageHeld;
            }
            // Also reached by uploads that were never held, so one that arrives while stop() is
            // under way is turned away too.
            if (stopping) return refuse(503, "The object storage is stopping");
        }
        if (objectStorageDropping) {
            // The head goes out, then the connection closes before the body.
            res.status = 200;
            // The length of 1 promises a byte that the provider never writes. Returning false
            // makes the library give the reply up, so the client sees a broken transfer and not an
            // empty success.
            res.set_content_provider(
                1, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        // The prefix was checked above, so "cos/a/b.png" leaves the key "a/b.png".
        const std::string key = path.substr(std::string_view(kObjectStoragePath).size());
        std::map<std::string, std::string> headers;
        // Header names are case-insensitive in HTTP; in lower case the lookups below find them
        // however they were sent. Of a repeated name the first value is kept.
        for (const auto& [name, value] : req.headers) headers.emplace(platform::asciiLowercase(name), value);
        std::vector<std::pair<std::string, std::string>> query(req.params.begin(), req.params.end());
        {
            std::lock_guard<std::mutex> lock(accessControlMutex);
            // An empty prefix needs its own test, because every key starts with the empty text.
            // This comes before the signature check, so a refused key gets this answer even when
            // wrongly signed.
            if (!refusedKeyPrefix.empty() && key.rfind(refusedKeyPrefix, 0) == 0)
                return refuse(403, "The object is refused");
        }
        const std::string authorization = req.get_header_value("Authorization");
        // The scheme at the start of the header picks the kind of signature. The "OBS " kind is
        // checked against the bucket, the key and the body; the other against "/" plus the key and
        // the query. A value in the result is the reason for refusing.
        const auto refusal =
            authorization.rfind("OBS ", 0) == 0
                ? service->objectStorageKeys().obsRefusal(authorization, req.method, kObjectStorageBucket, key,
                                                          headers, req.body, service->now())
                : service->objectStorageKeys().refusal(authorization, req.method, "/" + key, headers, query,
                                                       service->now());
        if (refusal) {
            if (options.logRequests) ZPLOG_INFO("devserver PUT {}: refused: {}", path, *refusal);
            return refuse(403, *refusal);
        }
        const auto file = objectFileFor(key);
        if (!file) return refuse(400, "The object key is not allowed");
        std::vector<PictureOperation> operations;
        // The thumbnails' keys are checked before the picture is stored, so a request with a bad
        // one leaves nothing behind. It also makes the dereference of objectFileFor() in the loop
        // further down valid.
        if (const std::string header = req.get_header_value("Pic-Operations"); !header.empty()) {
            auto parsed = pictureOperations(header, key);
            if (const auto* refusal = std::get_if<std::string>(&parsed)) return refuse(400, *refusal);
            operations = std::get<std::vector<PictureOperation>>(std::move(parsed));
            for (const auto& operation : operations)
                if (!objectFileFor(operation.key)) return refuse(400, "The thumbnail's key is not allowed");
        }
        if (!storeObject(*file, req.body)) return refuse(500, "The object cannot be stored");
        {
            // "x-obs-acl" wins when both headers are there. This is recorded only after the object
            // is on disk, so a failed upload leaves the earlier entry as it was.
            const auto acl = headers.find(headers.count("x-obs-acl") ? "x-obs-acl" : "x-cos-acl");
            std::lock_guard<std::mutex> lock(accessControlMutex);
            accessControls[key] = acl == headers.end() ? std::string() : acl->second;
        }
        if (options.logRequests) ZPLOG_INFO("devserver PUT {}: {} bytes stored", path, req.body.size());
        res.status = 200;
        if (operations.empty()) return;
        std::vector<std::pair<std::string, std::size_t>> made;
        for (const auto& operation : operations) {
            const auto thumbnail = pictureThumbnail(req.body, operation.width, operation.height);
            // A picture that cannot be shrunk does not fail the upload: the object stays stored
            // and the reply's XML names only the thumbnails that were made.
            if (!thumbnail) {
                ZPLOG_INFO("devserver PUT {}: no picture this server shrinks; no thumbnail", path);
                continue;
            }
            if (!storeObject(*objectFileFor(operation.key), *thumbnail))
                return refuse(500, "The thumbnail cannot be stored");
            made.emplace_back(operation.key, thumbnail->size());
        }
        res.set_content(uploadResultXml(service->baseUrl() + "cos", key, made), "application/xml");
    }

    // The parent folder is made first, since a key like "a/b.png" may be the first one under "a".
    // When that fails, nothing is written.
    static bool storeObject(const std::string& file, const std::string& bytes) {
        const auto slash = file.find_last_of('/');
        return platform::FileSystem::createDirectories(file.substr(0, slash)) &&
               platform::FileSystem::writeAtomically(file, bytes);
    }

    // The sample web pages (WebPages.h), for the first partner app's login.
    bool serveWebSample(const std::string& path, httplib::Response& res) {
        // front() must not be called on an empty list, so both uses below depend on this flag.
        // Without an app, or without a callback address of its own, the page gets this server's
        // "code/oauth".
        const bool app = !options.openApps.empty();
        const auto page = webSamplePage(path, service->baseUrl(), app ? options.openApps.front().appId : "",
                                        app && !options.openApps.front().callbackUrl.empty() ? options.openApps.front().callbackUrl
                                                                         : service->baseUrl() + "code/oauth");
        // False leaves `res` untouched and tells serveGet() to go on to its next branch.
        if (!page) return false;
        res.status = page->status;
        if (!page->location.empty()) res.set_header("Location", page->location);
        res.set_content(page->body, page->contentType.c_str());
        return true;
    }

    // Tries the special paths in order and leaves the rest to dispatch(). The branches before that
    // do not go through Service::handle(), so a new one has to bring whatever check and locking it
    // needs.
    void serveGet(const httplib::Request& req, httplib::Response& res) {
        const std::string path = pathOf(req);
        if (options.objectStorage && path.rfind(kObjectStoragePath, 0) == 0) {
            const auto file = objectFileFor(path.substr(std::string_view(kObjectStoragePath).size()));
            // A key such as "a" can name the folder made for "a/b.png"; it is answered as a
            // missing object. With the object storage off, "cos/" paths fall through to the
            // branches below.
            const auto bytes = file && !platform::FileSystem::isDirectory(*file) ? platform::FileSystem::readFile(*file)
                                                                                  : std::nullopt;
            if (!bytes) {
                res.status = 404;
                res.set_content("No such object\n", "text/plain; charset=utf-8");
                return;
            }
            res.set_content(*bytes, contentTypeFor(*file).c_str());
            return;
        }
        if (path.rfind("files/", 0) == 0 || path.rfind("avatar/", 0) == 0) {
            const auto file = storedFileFor(service->uploadFolder(), path);
            const auto bytes = file ? platform::FileSystem::readFile(*file) : std::nullopt;
            // A path that storedFileFor() turns down and a file that cannot be read get the same
            // 404.
            if (!bytes) {
                res.status = 404;
                reply(res, service->reply(code::kNotFound, "No such file", nullptr));
                return;
            }
            res.set_content(*bytes, contentTypeFor(*file).c_str());
            return;
        }
        // The coin portal's payment QR pictures, which the client loads as they are.
        if (path.rfind(coinportal::kPicturePath, 0) == 0) {
            const auto png = coinportal::picturePng(options, std::string_view(path).substr(coinportal::kPicturePath.size()));
            if (!png) {
                res.status = 404;
                reply(res, service->reply(code::kNotFound, "No such picture", nullptr));
                return;
            }
            res.set_content(*png, "image/png");
            return;
        }
        // The outside location services' stand-ins: no signature, no state.
        if (auto answer = answerGeoRequest(path, req.params, req.remote_addr)) {
            if (path == "geocoder/reverse") ++reverseGeocodeRequests;
            res.status = answer->status;
            res.set_content(answer->body, "application/json; charset=utf-8");
            return;
        }
        if (path == PushGateway::kStreamPath) return pushes->serveStream(req.get_param_value("token"), res);
        if (serveWebSample(path, res)) return;
        // An image the client loads directly: no signature.
        if (path == "getImgCode") {
            // Fetched into a local so that the service's mutex is free again before the response
            // is filled in.
            Service::Image image;
            {
                std::lock_guard<std::mutex> lock(service->mutex);
                image = service->captchaImage(req.get_param_value("telephone"));
            }
            res.status = image.status;
            res.set_header("Cache-Control", "no-store");
            res.set_content(image.body, image.contentType.c_str());
            return;
        }
        dispatch(res, path, queryFields(req), {});
    }

    // What the XMPP server on this machine posts with the stack's shared
    // secret (the archive feed, the offline pushes): a JSON body for
    // `handle`; never an API request.
    void serveStackFeed(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read,
                        const std::string& path, const std::function<nlohmann::json(const std::string&)>& handle) {
        auto refuse = [&](int status, int64_t code, const std::string& message) {
            res.status = status;
            // The rest of an oversized body may still be on the connection, where it would be
            // taken for the next request; closing avoids that.
            if (status == 413) res.set_header("Connection", "close");
            reply(res, service->reply(code, message, nullptr));
        };
        const std::string& secret = options.archiveFeedSecret;
        // The empty secret is tested first: a request without the header yields an empty text,
        // which would otherwise equal an unset secret.
        if (secret.empty() || !loopbackPeer(req.remote_addr) ||
            !model::sameSecret(req.get_header_value("X-Zin-Feed-Secret"), secret)) {
            ZPLOG_WARN("devserver {}: refused, not the stack's XMPP server", path);
            return refuse(403, code::kBadSignature, "Only the stack's XMPP server may post here");
        }
        std::string body;
        bool tooLarge = false;
        // A multipart body is refused without being read. The size is tested before each append,
        // so `body` never grows beyond maxBodyBytes; returning false ends the reading.
        const bool ok = !req.is_multipart_form_data() && read([&](const char* data, std::size_t length) {
            if (body.size() + length > options.maxBodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        // Reading can fail for size before the callback sees the excess, so the status the library
        // set and the declared length are looked at too. Without this such a request would be
        // answered as malformed JSON.
        tooLarge = tooLarge || res.status == 413 ||
                   req.get_header_value<uint64_t>("Content-Length") > static_cast<uint64_t>(options.maxBodyBytes);
        if (!ok)
            return tooLarge ? refuse(413, code::kBodyTooLarge, "The body is too large")
                            : refuse(400, code::kBadRequest, "Send the body as JSON");
        // The service's mutex is not held here, unlike in dispatch(); a handler that needs it has
        // to take it itself.
        const nlohmann::json answer = handle(body);
        if (answer.value("resultCode", int64_t{0}) != code::kSuccess) res.status = 400;
        reply(res, answer);
    }

    // nginx asks whether a publish may go on (RtmpConfig.h): any 2xx lets
    // it, anything else makes nginx refuse it.
    void serveRtmpPublishCheck(const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& read) {
        // 16384 bytes, far below maxBodyBytes. The callback appends before it compares, so the
        // last chunk may pass the limit, but then `complete` is false and the body is never
        // decoded.
        constexpr std::size_t kMaxBody = 16 * 1024;
        const std::string& secret = options.archiveFeedSecret;
        std::string body;
        const bool complete = read([&](const char* data, std::size_t length) {
            body.append(data, length);
            return body.size() <= kMaxBody;
        });
        // The secret comes in the query here, not in a header as for the feeds. Without live
        // streams no caller counts as the stack's, so each publish is refused.
        const bool fromStack = liveStreams && !secret.empty() && loopbackPeer(req.remote_addr) &&
                               model::sameSecret(req.get_param_value("secret"), secret);
        // The form is decoded and publishAllowed() asked only for a complete body from the stack;
        // in all other cases `fields` stays empty and the answer is 403.
        const auto fields = complete && fromStack ? platform::PercentEncoding::decodeForm(body) : std::nullopt;
        const bool allowed = fields && liveStreams->publishAllowed(*fields);
        if (!fromStack)
            ZPLOG_WARN("devserver {}: refused, not the stack's RTMP server", kRtmpPublishCheckPath);
        else if (options.logRequests)
            ZPLOG_INFO("devserver {}: publish {}", kRtmpPublishCheckPath, allowed ? "accepted" : "refused");
        res.status = allowed ? 200 : 403;
        res.set_content(allowed ? "ok\n" : "refused\n", "text/plain; charset=utf-8");
    }

    // Bodies are read here rather than by the HTTP library, whose own form
    // parsing stops at 8 KiB: every body is held to maxBodyBytes instead.
    void servePost(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        // The stack's own paths branch off before anything is read: the reader can be drained only
        // once, and those handlers apply their own checks and limits.
        const std::string path = pathOf(req);
        if (path == kArchiveFeedPath)
            return serveStackFeed(req, res, read, path, [this](const std::string& b) { return service->recordFeed(b); });
        if (path == kRtmpPublishCheckPath) return serveRtmpPublishCheck(req, res, read);
        if (path == kStackCommandPath)
            return serveStackFeed(req, res, read, path,
                                  [this](const std::string& b) { return service->runStackCommand(b); });
        if (path == kOfflinePushPath)
            return serveStackFeed(req, res, read, path,
                                  [this](const std::string& b) { return pushes->pushOfflineMessage(b); });
        ApiCall::Fields fields = queryFields(req);
        std::vector<UploadedFile> files;
        const std::size_t limit = options.maxBodyBytes;
        std::size_t total = 0;
        bool tooLarge = false;
        // Counts the bytes of all parts together. With the default limit of 48 MiB, two files of
        // 30 MiB fail 18 MiB into the second. The chunk that crosses the limit is not stored.
        auto take = [&](std::string& into, const char* data, std::size_t length) {
            total += length;
            if (total > limit) {
                tooLarge = true;
                return false;
            }
            into.append(data, length);
            return true;
        };

        bool ok = true;
        if (req.is_multipart_form_data()) {
            std::vector<httplib::MultipartFormData> parts;
            // The library announces each part's header before its content, so parts.back() exists
            // by the time data arrives and is the part the data belongs to.
            ok = read(
                [&](const httplib::MultipartFormData& header) {
                    parts.push_back(header);
                    return true;
                },
                [&](const char* data, std::size_t length) { return take(parts.back().content, data, length); });
            for (auto& part : parts) {
                // A part without a file name is an ordinary field, and its content becomes the
                // value.
                if (part.filename.empty())
                    fields.emplace_back(part.name, std::move(part.content));
                else
                    files.push_back({part.name, part.filename, part.content_type, std::move(part.content)});
            }
        } else {
            std::string body;
            ok = read([&](const char* data, std::size_t length) { return take(body, data, length); });
            const std::string type = req.get_header_value("Content-Type");
            if (ok && !body.empty()) {
                // Only the start of the type is compared, so "; charset=UTF-8" may follow. An
                // empty body is fine with any type: the query's fields then stand alone.
                const auto form = type.rfind("application/x-www-form-urlencoded", 0) == 0
                                      ? platform::PercentEncoding::decodeForm(body)
                                      : std::nullopt;
                if (!form) {
                    // Unlike a failed read below, this leaves the HTTP status alone; the refusal
                    // is in the JSON's code.
                    reply(res, service->reply(code::kBadRequest,
                                              "Send the fields as a form (URL-encoded or multipart)", nullptr));
                    return;
                }
                fields.insert(fields.end(), form->begin(), form->end());
            }
        }
        if (!ok) {
            // As in serveStackFeed(), the library's own status and the declared length tell an
            // oversized body from a broken one.
            tooLarge = tooLarge || res.status == 413 ||
                       req.get_header_value<uint64_t>("Content-Length") > static_cast<uint64_t>(limit);
            res.status = tooLarge ? 413 : 400;
            // Part of the body may be unread, so the connection cannot carry another request.
            res.set_header("Connection", "close");
            reply(res, service->reply(tooLarge ? code::kBodyTooLarge : code::kBadRequest,
                                      tooLarge ? "The request body is too large (at most " + std::to_string(limit) +
                                                     " bytes)"
                                               : "The request body could not be read",
                                      nullptr));
            return;
        }
        if (path == PushGateway::kRegisterPath) return pushes->serveRegister(fields, res);
        if (path == kUploadServletPath) {
            // Counted before the switch is looked at, so refused uploads are in the number as
            // well.
            ++uploadServletRequests;
            if (uploadServletRefusing)
                return reply(res, service->reply(code::kNotServed, "The upload service is out of service", nullptr));
        }
        dispatch(res, path, std::move(fields), std::move(files));
    }
};

DevServer::DevServer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Without an RTMP address the pointer stays null, which the publish check and
    // createLiveStream() read as "no live streams".
    if (!impl_->options.rtmpUrl.empty()) impl_->liveStreams = std::make_unique<LiveStreams>(impl_->options.rtmpUrl);
}

DevServer::~DevServer() { stop(); }

// Everything that can fail early is held in locals, so an exception up to the bind frees them and
// leaves running() false; start() can then be tried again.
void DevServer::start() {
    if (running()) return;
    Impl& d = *impl_;
    auto service = std::make_unique<Service>(d.options);
    // Has to come before restoreLiveStreams(), which reads the service's database.
    service->open();
    if (d.liveStreams) {
        restoreLiveStreams(service->db(), *d.liveStreams);
        service->liveStreams = d.liveStreams.get();
    }
    // Its own port, bound first: a failure below stops it again.
    std::unique_ptr<ConferenceService> conference;
    // Tests whether a port was given, not its value: 0 is a valid request for any free port. That
    // is why the address below uses conference->port() and not the option.
    if (d.options.conferencePort) {
        conference = std::make_unique<ConferenceService>(*service);
        conference->start(d.options.host, *d.options.conferencePort);
        service->setConferenceUrl("http://" + d.options.host + ":" + std::to_string(conference->port()) + "/");
        // The callback keeps a plain pointer. Moving the unique_ptr into Impl later does not move
        // the object, so the pointer stays valid until stop() frees the conference.
        ConferenceService* c = conference.get();
        service->onChatStored = [c](const ChatRecord& record, const nlohmann::json& body) {
            c->noteChatMessage(record, body);
        };
    }
    auto http = std::make_unique<httplib::Server>();
    // The library's own limit matches the one the handlers count with. PUT relies on this one
    // alone, since its handler gets the body already read.
    http->set_payload_max_length(d.options.maxBodyBytes);
    http->set_read_timeout(30);
    http->set_write_timeout(30);
    // Idle connections of clients hold a worker, and stop() waits for them.
    http->set_keep_alive_timeout(2);
    // A reply goes out in more than one write (the head, then the body):
    // without this the body waits for the client's delayed acknowledgement
    // of the head, some 40 ms a request.
    http->set_tcp_nodelay(true);
    http->Get(".*", [&d](const httplib::Request& req, httplib::Response& res) { d.serveGet(req, res); });
    http->Post(".*", [&d](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        d.servePost(req, res, read);
    });
    http->Put(".*", [&d](const httplib::Request& req, httplib::Response& res) { d.serveObjectPut(req, res); });
    Service* s = service.get();
    const std::size_t limit = d.options.maxBodyBytes;
    http->set_error_handler(httplib::Server::HandlerWithResponse(
        [s, limit, &d](const httplib::Request&, httplib::Response& res) {
        // Replies that already have a body, such as the plain-text 403 of the object storage, go
        // out as they are. Only errors with an empty body, like the library's own 413, are given a
        // JSON one.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const bool tooLarge = res.status == 413;
        const std::string message =
            tooLarge ? "The request body is too large (at most " + std::to_string(limit) + " bytes)"
                     : "The request could not be read (HTTP " + std::to_string(res.status) + ")";
        res.set_content(d.send(s->reply(tooLarge ? code::kBodyTooLarge : code::kBadRequest, message, nullptr)),
                        "application/json; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));

    // Gives the port really bound, which differs from the option when that is 0; zero or less
    // means failure.
    const int port = bindAlone(*http, d.options.host, d.options.port);
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + d.options.host + ":" + std::to_string(d.options.port));
    d.port = port;
    d.objectStorageFailing = d.options.objectStorageFails;
    {
        std::lock_guard<std::mutex> lock(d.silenceMutex);
        // An earlier stop() left this true; without the reset a restarted server would turn every
        // upload away.
        d.stopping = false;
    }
    d.pushes = std::make_unique<PushGateway>(*service);
    // Can only be set now, because the port is not known before the bind.
    service->setBaseUrl("http://" + d.options.host + ":" + std::to_string(port) + "/");
    // The handlers reach the service and the gateway through `d`, so these moves must be finished
    // before the thread starts to accept.
    d.conference = std::move(conference);
    d.service = std::move(service);
    d.http = std::move(http);
    // Still true after an earlier run, which would let waitForAcceptLoop() return before the new
    // loop is up.
    d.listenerDone = false;
    d.thread = std::thread([&d] {
        // Blocks until http->stop() ends the loop.
        d.http->listen_after_bind();
        d.listenerDone = true;
    });
    // Connections wait in the backlog until the loop takes them; stop()
    // waits for the loop itself.
    d.waitForAcceptLoop();
    ZPLOG_INFO("devserver: listening on {}", baseUrl());
}

// The order matters: first the requests that wait are released, then the accept loop ends and its
// thread is joined, and only then are the database and the objects the handlers use taken away.
// Does nothing when not running.
void DevServer::stop() {
    Impl& d = *impl_;
    if (!d.http) return;
    // The library's stop() does nothing before the accept loop runs (and
    // the loop would then never end): on a loaded machine the thread may
    // not have got there yet.
    d.waitForAcceptLoop();
    // Streams wait for payloads; they end first, and so do held uploads.
    d.pushes->close();
    {
        std::lock_guard<std::mutex> lock(d.silenceMutex);
        // Set under the mutex, so an upload about to wait either sees the flag or is already
        // waiting when the notification comes.
        d.stopping = true;
    }
    d.silenceEnded.notify_all();
    // The conference's joins and streams take the service's lock: they go
    // before it closes.
    if (d.conference) d.conference->stop();
    d.http->stop();
    if (d.thread.joinable()) d.thread.join();
    d.http.reset();
    {
        // The inner scope releases the mutex before service.reset(), as the mutex is a member of
        // the service.
        std::lock_guard<std::mutex> lock(d.service->mutex);
        d.service->close();
    }
    d.pushes.reset();
    d.conference.reset();
    d.service.reset();
}

bool DevServer::running() const { return impl_->http != nullptr; }
// 0 before the first start. stop() does not clear it, so the addresses built from it keep naming
// the last port.
int DevServer::port() const { return impl_->port; }
std::string DevServer::baseUrl() const {
    return "http://" + impl_->options.host + ":" + std::to_string(impl_->port) + "/";
}
std::string DevServer::configUrl() const { return baseUrl() + "config"; }
int DevServer::conferencePort() const { return impl_->conference ? impl_->conference->port() : 0; }
std::string DevServer::conferenceUrl() const {
    return impl_->conference ? "http://" + impl_->options.host + ":" + std::to_string(conferencePort()) + "/"
                             : std::string();
}
int DevServer::endConference(const std::string& room) {
    return impl_->conference ? impl_->conference->end(room) : 0;
}
int DevServer::conferenceJoinsWaiting() const {
    return impl_->conference ? impl_->conference->joinsWaiting() : 0;
}
std::string DevServer::objectStorageUrl() const { return baseUrl() + "cos"; }
void DevServer::setObjectStorageFailing(bool failing) { impl_->objectStorageFailing = failing; }
void DevServer::setObjectStorageDropping(bool dropping) { impl_->objectStorageDropping = dropping; }
int DevServer::objectStorageHeld() const { return impl_->objectStorageHeld; }
void DevServer::setUploadServletRefusing(bool refusing) { impl_->uploadServletRefusing = refusing; }
int DevServer::uploadServletRequests() const { return impl_->uploadServletRequests; }
int DevServer::reverseGeocodeRequests() const { return impl_->reverseGeocodeRequests; }
void DevServer::setObjectStorageSilent(bool silent) {
    {
        std::lock_guard<std::mutex> lock(impl_->silenceMutex);
        // Only a change from silent to answering counts. An upload held at generation 0 is
        // released when this makes it 1, even if the store falls silent again at once; setting the
        // same state twice releases nobody.
        if (impl_->objectStorageSilent && !silent) ++impl_->silenceGeneration;
        impl_->objectStorageSilent = silent;
    }
    impl_->silenceEnded.notify_all();
}
std::pair<std::string, std::string> DevServer::objectStorageCredential() const {
    // Only valid while the server runs, as the service exists between start() and stop(); now()
    // has the same condition.
    const auto& keys = impl_->service->objectStorageKeys();
    return {keys.keyId(), keys.secret()};
}
void DevServer::setObjectStorageRefusing(const std::string& keyPrefix) {
    std::lock_guard<std::mutex> lock(impl_->accessControlMutex);
    impl_->refusedKeyPrefix = keyPrefix;
}
std::optional<std::string> DevServer::objectAccessControl(const std::string& key) const {
    std::lock_guard<std::mutex> lock(impl_->accessControlMutex);
    const auto it = impl_->accessControls.find(key);
    if (it == impl_->accessControls.end()) return std::nullopt;
    return it->second;
}
double DevServer::now() const { return impl_->service->now(); }
std::string DevServer::archiveFeedUrl() const { return devserver::archiveFeedUrl(impl_->options.host, impl_->port); }
const Options& DevServer::options() const { return impl_->options; }

bool DevServer::recordChatMessage(const ChatRecord& record) {
    return impl_->service ? impl_->service->recordChatMessage(record) : false;
}

LiveStream DevServer::createLiveStream(int64_t userId) {
    // Needs no running server: the streams belong to Impl from the constructor on.
    if (!impl_->liveStreams) throw std::logic_error("devserver: live streams need an RTMP server (rtmpUrl)");
    return impl_->liveStreams->create(userId);
}

bool DevServer::setPayPassword(int64_t userId, const std::string& payPassword) {
    // Hashed here because the service expects what the client sends, the MD5 and not the typed
    // password.
    return impl_->service ? impl_->service->setPayPassword(userId, model::md5(payPassword)) : false;
}

// Goes through runStackCommand(), the same way a command posted to the server takes, so both book
// alike. The fields are sent as texts, numbers included.
std::optional<int64_t> DevServer::changeBalance(int64_t userId, int64_t fen) {
    if (!impl_->service) return std::nullopt;
    const nlohmann::json command = {
        {"command", "money"}, {"user", std::to_string(userId)}, {"fen", std::to_string(fen)}};
    const auto answer = impl_->service->runStackCommand(command.dump());
    if (answer.value("resultCode", int64_t{0}) != code::kSuccess) return std::nullopt;
    const auto& data = answer["data"];
    // The reply must name the user who was asked for; anything else counts as a failure.
    if (!data.is_object() || data.value("userId", int64_t{0}) != userId) return std::nullopt;
    // The balance comes back as a text in yuan, while callers count in fen, 100 to the yuan:
    // "12.34" stands for 1234.
    return ledger::fenOfYuan(data.value("balance", std::string()));
}

std::string DevServer::issueQrLoginToken(QrLoginKind kind) {
    return impl_->service ? impl_->service->issueQrLoginToken(kind) : std::string();
}

int64_t DevServer::qrLoginConfirmedBy(const std::string& token) const {
    return impl_->service ? impl_->service->qrLoginConfirmedBy(token) : 0;
}

std::optional<std::string> readApiKeyFromSettings(const std::string& path) {
    const auto text = platform::FileSystem::readFile(path);
    if (!text) return std::nullopt;
    // With exceptions off, broken JSON gives a discarded value, which is not an object, so the
    // next test covers it along with arrays and plain values.
    const auto settings = nlohmann::json::parse(*text, nullptr, false);
    if (!settings.is_object()) return std::nullopt;
    const auto key = settings.find("apiKey");
    if (key == settings.end() || !key->is_string()) return std::nullopt;
    return key->get<std::string>();
}

} // namespace devserver
