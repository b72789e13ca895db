/*
 * Builds signed PUT requests for an object store and converts their dates to and from text. make()
 * checks the endpoint and splits it into scheme and host; putRequest() derives the digest, date
 * and signature from the object and the given time, and put() starts the result on the shared HTTP
 * client. The time is passed in rather than read from a clock, so the same object, credential and
 * time give the same signature.
 */
#include "ObsServices.h"

#include "Base64.h"
#include "HmacSha1.h"
#include "HttpClient.h"
#include "Log.h"
#include "Md5.h"
#include "TextUtf8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

constexpr std::array<const char*, 7> kObsServicesDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kObsServicesMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string obsServicesHmacSha1Base64(std::string_view key, std::string_view data) {
    return base64Encode(asStringView(hmacSha1(key, data)));
}

} // namespace

std::optional<ObsClient> ObsClient::make(const std::string& endpointUrl, ObsCredential credential,
                                         std::string putBaseUrl) {
    const auto colon = endpointUrl.find("://");
    if (colon == std::string::npos) return std::nullopt;
    const std::string scheme = asciiLowercase(endpointUrl.substr(0, colon));
    std::string host = endpointUrl.substr(colon + 3);
    while (!host.empty() && host.back() == '/') host.pop_back();
    // With trailing slashes gone, a slash, query, fragment, user name or blank left in the host
    // refuses the endpoint, since objectUrl() later puts the bucket in front of it as a subdomain.
    // A colon passes, so a port stays part of the host.
    if ((scheme != "https" && scheme != "http") || host.empty() ||
        host.find_first_of("/?#@ \t\r\n") != std::string::npos)
        return std::nullopt;
    if (credential.accessKeyId.empty() || credential.secretAccessKey.empty()) return std::nullopt;
    while (!putBaseUrl.empty() && putBaseUrl.back() == '/') putBaseUrl.pop_back();
    return ObsClient(scheme, host, std::move(credential), std::move(putBaseUrl));
}

std::string ObsClient::objectUrl(const std::string& bucket, const std::string& key) const {
    // The bucket does not show in this form of the address, yet putRequest() still signs it.
    if (!putBaseUrl_.empty()) return putBaseUrl_ + "/" + key;
    return scheme_ + "://" + bucket + "." + host_ + "/" + key;
}

HttpRequest ObsClient::putRequest(const ObsPutObject& object, double now) const {
    auto request = HttpRequest::postRaw(objectUrl(object.bucket, object.key), object.body, object.contentType);
    request.method = "PUT";
    // The digest's 16 raw bytes are encoded, not their hexadecimal text, which gives 24 characters
    // of base64.
    const Bytes digest = md5Raw(object.body);
    const std::string md5 = base64Encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    // Made once, because the Date header and the signed text must hold the same characters.
    const std::string date = httpDate(now);
    std::vector<std::pair<std::string, std::string>> obsHeaders;
    // An empty acl adds neither the header nor its signed line, so the request and its signature
    // stay in step.
    if (!object.acl.empty()) obsHeaders.emplace_back("x-obs-acl", object.acl);
    request.headers.set("Content-MD5", md5);
    request.headers.set("Date", date);
    for (const auto& [name, value] : obsHeaders) request.headers.set(name, value);
    request.headers.set("Authorization",
                        authorization(credential_, stringToSign("PUT", md5, object.contentType, date, obsHeaders,
                                                                object.bucket, object.key)));
    return request;
}

HttpRequestId ObsClient::put(const ObsPutObject& object, double now, HttpHandlers handlers) const {
    return HttpClient::shared().start(putRequest(object, now), std::move(handlers));
}

std::string ObsClient::stringToSign(const std::string& method, const std::string& contentMd5,
                                    const std::string& contentType, const std::string& date,
                                    std::vector<std::pair<std::string, std::string>> obsHeaders,
                                    const std::string& bucket, const std::string& key) {
    // Lower-casing comes before sorting: capitals order before small letters in ASCII and could
    // otherwise change the sequence.
    for (auto& header : obsHeaders) header.first = asciiLowercase(header.first);
    std::sort(obsHeaders.begin(), obsHeaders.end());
    std::string text = method + "\n" + contentMd5 + "\n" + contentType + "\n" + date + "\n";
    for (const auto& [name, value] : obsHeaders) text += name + ":" + value + "\n";
    return text + "/" + bucket + "/" + key;
}

std::string ObsClient::authorization(const ObsCredential& credential, const std::string& stringToSign) {
    return "OBS " + credential.accessKeyId + ":" + obsServicesHmacSha1Base64(credential.secretAccessKey, stringToSign);
}

std::string ObsClient::httpDate(double secondsSince1970) {
    // Rounds down before 1970 too: -0.5 becomes -1, where a plain cast would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    // Day and month names come from the tables above, so the process's locale cannot change them
    // as it could with strftime.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kObsServicesDays[tm.tm_wday % 7],
                  tm.tm_mday, kObsServicesMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::optional<double> ObsClient::parseHttpDate(const std::string& text) {
    char day[4] = {};
    char month[4] = {};
    int mday = 0, year = 0, hour = 0, minute = 0, second = 0;
    int used = 0;
    // sscanf does not count %n, so seven fields are a full match. used stays 0 unless the closing
    // GMT matched as well, and comparing it with the length refuses any text after it. The weekday
    // is read but not compared with the date.
    if (std::sscanf(text.c_str(), "%3s, %d %3s %d %d:%d:%d GMT%n", day, &mday, month, &year, &hour, &minute, &second,
                    &used) != 7 ||
        used != static_cast<int>(text.size()))
        return std::nullopt;
    const auto found = std::find_if(kObsServicesMonths.begin(), kObsServicesMonths.end(),
                                    [&](const char* name) { return std::string_view(name) == month; });
    // Second 60 is let through for a leap second; timegm carries it into the next minute.
    if (found == kObsServicesMonths.end() || mday < 1 || mday > 31 || year < 1970 || hour > 23 || minute > 59 ||
        second > 60 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = static_cast<int>(found - kObsServicesMonths.begin());
    tm.tm_mday = mday;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // timegm takes the fields as UTC, where mktime would apply the local zone. 6 November 1994,
    // 08:49:37 goes in as year 94 and month 10 and gives 784111777.
    return static_cast<double>(timegm(&tm));
}

} // namespace platform
