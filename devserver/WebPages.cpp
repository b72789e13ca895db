// The web pages' block list and the sample pages the stack serves for the
// links of `send-samples`: an article with pictures (one with "+" in its
// address), links to a blocked page (directly and through a redirect), a
// web-login link, a product link, a link that opens a new window, and a
// plain-text file in GBK.

#include "WebPages.h"

#include "Database.h"
#include "Model.h"
#include "PercentEncoding.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace devserver {

namespace {

// Keeps a table of refused addresses, which one endpoint checks and two commands edit, and builds
// a handful of small web pages in memory. The handlers expect blocked_urls to exist, so
// openWebPages has to run on the database before a request reaches them. The pages share no state
// with that table: webSamplePage picks a page from the path alone, and an address is refused only
// when a client asks the endpoint about it.
constexpr const char* kWebPagesSchema = R"sql(
CREATE TABLE IF NOT EXISTS blocked_urls (
  url TEXT PRIMARY KEY
);
)sql";

// One limit for the check and both commands, so an address that could be listed can also be
// checked and taken out again.
constexpr std::size_t kWebPagesMaxUrl = 4096;

// A row found means refusal through fail; an address that is not listed is answered with null.
nlohmann::json checkReportUrl(ApiCall& call) {
    const std::string address = call.text("webUrl", kWebPagesMaxUrl);
    auto rs = model::query(call.db(), "SELECT 1 FROM blocked_urls WHERE url = ?", address);
    const bool blocked = rs.next();
    // The result is already in `blocked`, so the query is closed before fail can end the request.
    rs.close();
    if (blocked) fail(code::kNotPermitted, "This address is blocked");
    return nullptr;
}

nlohmann::json blockUrlCommand(ApiCall& call) {
    const std::string address = call.text("url", kWebPagesMaxUrl);
    if (address.empty()) failBadField("url", "is empty");
    // The address is the primary key, so blocking it twice keeps one row and gives the same
    // answer.
    model::exec(call.db(), "INSERT OR IGNORE INTO blocked_urls (url) VALUES (?)", address);
    return {{"url", address}};
}

nlohmann::json unblockUrlCommand(ApiCall& call) {
    const std::string address = call.text("url", kWebPagesMaxUrl);
    // Deleting an address that is not listed changes nothing and still succeeds.
    model::exec(call.db(), "DELETE FROM blocked_urls WHERE url = ?", address);
    return {{"url", address}};
}

// Cairo hands over the PNG in pieces, so each call must append to the string behind `closure`. The
// explicit length matters because the data may hold zero bytes.
cairo_status_t webPagesAppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A small picture of one colour.
std::string webPagesPicture(double red, double green, double blue) {
    // The surface is declared before the context drawn on it, so it is destroyed after it. The
    // colour parts run from 0 to 1.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 48, 32), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
    cairo_set_source_rgb(cr.get(), red, green, blue);
    cairo_paint(cr.get());
    cr.reset();
    std::string png;
    cairo_surface_write_to_png_stream(surface.get(), webPagesAppendPng, &png);
    return png;
}

WebSamplePage webPagesHtml(const std::string& body) { return {200, "text/html; charset=utf-8", body, {}}; }

} // namespace

void openWebPages(platform::Database& db) {
    // The schema creates the table only if it is absent, so a later start keeps the listed
    // addresses.
    if (!db.executeStatements(kWebPagesSchema))
        throw std::runtime_error("cannot create the block list: " + db.lastErrorMessage());
}

void addWebPageEndpoints(EndpointTable& table) { table["user/checkReportUrl"] = {Access::Token, checkReportUrl}; }

void addWebPageCommands(EndpointTable& table) {
    table["block-url"] = {Access::Open, blockUrlCommand};
    table["unblock-url"] = {Access::Open, unblockUrlCommand};
}

// Cuts the prefix off and compares the rest: "samples/web/second.html" leaves "second.html". No
// value means the path lies outside the samples, while an unknown name under the prefix is a 404.
// `baseUrl` must end in "/", since the prefix is appended directly.
std::optional<WebSamplePage> webSamplePage(const std::string& path, const std::string& baseUrl,
                                           const std::string& authAppId, const std::string& authCallback) {
    const std::string prefix = kWebSamplePrefix;
    if (path.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string name = path.substr(prefix.size());
    const std::string here = baseUrl + prefix;
    if (name == "article.html") {
        // The login link leads to another host, so its picture needs the full address from `here`.
        const std::string login = std::string("http://") + kWebSampleAuthHost +
                                  "/websiteAuthorh/index.html?webAppName=Sample%20Shop&appId=" +
                                  platform::PercentEncoding::encode(authAppId) + "&callbackUrl=" + authCallback +
                                  "&webAppsmallImg=" + here + "pictures/red.png";
        return webPagesHtml(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
            "content=\"width=device-width\"><title>The stack's sample article</title></head>"
            "<body style=\"font:16px sans-serif;margin:12px\"><h1>Sample article</h1>"
            "<p><img src=\"" + here + "pictures/red.png\" width=\"96\" height=\"64\"> "
            "<img src=\"" + here + "pictures/green+blue.png\" width=\"96\" height=\"64\"></p>"
            "<p><a id=\"blocked\" href=\"" + here + "blocked.html\">A blocked page</a></p>"
            "<p><a id=\"redirect\" href=\"" + here + "redirect\">A way round to the blocked page</a></p>"
            "<p><a id=\"login\" href=\"" + login + "\">Sign in to the sample shop</a></p>"
            "<p><a id=\"product\" href=\"" + here + "shop.html?productName=%B2%E8&productPrice=9.90\">Tea, 9.90</a></p>"
            "<p><a id=\"window\" href=\"" + here + "second.html\" target=\"_blank\">In a new window</a></p>"
            "<p><a id=\"text\" href=\"" + here + "notes.txt\">Notes (GBK text)</a></p>"
            "</body></html>");
    }
    if (name == "second.html")
        return webPagesHtml("<!DOCTYPE html><html><head><title>The second page</title></head>"
                            "<body><p>The second page.</p></body></html>");
    // Served with status 200 whether or not it is listed.
    if (name == "blocked.html")
        return webPagesHtml("<!DOCTYPE html><html><head><title>A page the block list names</title></head>"
                            "<body><p>Blocked, if the block list names it.</p></body></html>");
    if (name == "shop.html")
        return webPagesHtml("<!DOCTYPE html><html><head><title>Shop</title></head><body>Shop</body></html>");
    // This address differs from its target's, so checking it alone passes even when blocked.html
    // is listed; the target needs its own check.
    if (name == "redirect") return WebSamplePage{302, "text/plain", "", here + "blocked.html"};
    // "你好，世界" in GBK, with no charset: the reader picks the encoding.
    if (name == "notes.txt")
        return WebSamplePage{200, "text/plain", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\n", {}};
    if (name == "pictures/red.png") return WebSamplePage{200, "image/png", webPagesPicture(0.9, 0.1, 0.1), {}};
    // The "+" is compared literally, so a path in which it became a space ends in the 404 below.
    if (name == "pictures/green+blue.png")
        return WebSamplePage{200, "image/png", webPagesPicture(0.1, 0.6, 0.9), {}};
    return WebSamplePage{404, "text/plain", "No such sample page\n", {}};
}

} // namespace devserver
