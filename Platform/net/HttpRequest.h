#pragma once

#include "HttpHeaders.h"
#include "PercentEncoding.h"

#include <string>
#include <vector>

namespace platform {

// Ordered name/value pairs: form fields, query parameters.
using HttpFields = PercentEncoding::Pairs;

// One HTTP request as the client sends it. Build one with the factories
// (get, postForm, postMultipart, download) and adjust the fields.
struct HttpRequest {
    enum class Body {
        None,      // no body (GET, HEAD, DELETE...)
        Raw,       // `body` as is, with `bodyContentType`
        Form,      // `fields` as application/x-www-form-urlencoded UTF-8
        Multipart, // `fields` first, then `files`, as multipart/form-data
    };

    // One file part of a multipart body. The content type is sent exactly
    // as given: an empty one goes out as an empty Content-Type, never as a
    // type guessed from the file name.
    struct FilePart {
        std::string name;        // form field name
        std::string fileName;    // file name the server sees
        std::string contentType; // e.g. "image/jpeg"; may be empty
        std::string data;        // the bytes, when `filePath` is empty
        std::string filePath;    // read from this file instead (streamed)
    };

    std::string method = "GET";
    std::string url;
    HttpHeaders headers; // extra request headers

    Body bodyKind = Body::None;
    std::string body;
    std::string bodyContentType;
    HttpFields fields;
    std::vector<FilePart> files;

    // When set, a successful (2xx) reply body is written to this file
    // (through "<path>.part", renamed when complete); other replies keep
    // their body in memory and leave the file alone.
    std::string downloadPath;
    // With `downloadPath`: a "<path>.part" left by an earlier transfer is
    // continued, asked for with "Range: bytes=N-" (N its size). A 206 whose
    // range starts at N appends to it; any other success replaces it; a 206
    // for another start is a failure that drops the part. The part is kept
    // when the transfer fails or is cancelled, so that a later one goes on.
    // Progress then counts the whole file: the part's bytes included.
    bool resumePartial = false;

    // Seconds; a total of 0 means no limit (streams).
    double connectTimeout = kDefaultConnectTimeout;
    double timeout = kDefaultTimeout;
    bool followRedirects = true;
    // False: a failed transfer is logged at debug level only (its caller
    // tells a run of failures once).
    bool logsFailure = true;

    // Whoever started the request; HttpClient::cancelAll(owner) cancels
    // every request of one owner.
    const void* owner = nullptr;

    static constexpr double kDefaultConnectTimeout = 15.0;
    static constexpr double kDefaultTimeout = 60.0;
    static constexpr const char* kFormContentType =
        "application/x-www-form-urlencoded; charset=utf-8";

    static HttpRequest get(std::string url);
    static HttpRequest postForm(std::string url, HttpFields fields);
    static HttpRequest postMultipart(std::string url, HttpFields fields,
                                     std::vector<FilePart> files);
    static HttpRequest postRaw(std::string url, std::string body, std::string contentType);
    static HttpRequest download(std::string url, std::string path);
    // A long-lived GET (an event feed): no total time-out.
    static HttpRequest stream(std::string url);

    // The bytes of the body for Raw and Form requests.
    std::string encodedBody() const;
};

} // namespace platform
