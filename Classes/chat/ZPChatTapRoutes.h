#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
class ViewController;
} // namespace platform
class ImageBrowserVCDelegate;
class QV_ZPChatLog_QVVC;
class QV_ZPMessageObject;
class QV_webpage_QVVC;

// What a tapped bubble opens, for every screen that shows bubbles (the chat
// screen and the read-only log): web pages over the navigation stack, the
// image browser, file details, a merged record's log and shared cards.
// Main thread only.
class ZPChatTapRoutes {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    // The web page's settings by what it shows.
    enum class PageKind {
        Article,   // a public account's article: back button and the title as screen title
        Link,      // a shared link: isGoBack and the title as screen title
        ShareCard, // a shared card: isGoBack and the title as titleString
        History,   // from a conversation's history lists: back button and the title as titleString
    };
    // The web page at `url` over the screens of the app's navigation stack
    // (its view added to the stack's container, not pushed), with sending
    // into a chat offered; null when there is no stack. Only a web address
    // (isWebAddress) opens: anything else (javascript:, data:, file:, ftp:,
    // text with spaces in front) shows the toast kNotWebAddressKey and
    // leaves the screens as they are.
    static std::shared_ptr<QV_webpage_QVVC> openWebPage(PageKind kind, const std::string& url,
                                                        const std::string& title);
    // The text key of that toast.
    static constexpr const char* kNotWebAddressKey = "ZPMediaPaths_NotWebAddress";
    // The page opened last (kept while it may be shown).
    static std::shared_ptr<QV_webpage_QVVC> shownPage();
    static void resetForTesting();

    // A JSON object, or the object a text holds; null when it holds none.
    static nlohmann::json objectOf(const nlohmann::json& value);
    static nlohmann::json objectOfText(const std::optional<std::string>& text);
    // A field as text (a number as its digits); empty when missing.
    static std::string textOf(const nlohmann::json& object, const char* key);
    // A well-formed http or https address (FileInfo::isWebAddress: the
    // scheme in any case, a host, no spaces).
    static bool isWebAddress(const std::string& text);
    // Whether a link from a message may open in the in-app web page: a web
    // address does; anything else is refused with the toast
    // kNotWebAddressKey (and a log line).
    static bool acceptsWebAddress(const std::string& url);

    // Whether an article from that sender may open: a system account
    // (ZPXMPP::isSystemAccount) or a public account (its stored row's
    // "userType" is zpfriend::kPublicAccountType).
    static bool isArticleSender(const std::string& userId);

    // ---- pictures
    static bool isBurn(const QV_ZPMessageObject& msg);
    static bool isGif(const QV_ZPMessageObject& msg);
    // Where a picture is read: FileInfo::messageMediaSource (my own file
    // inside my folders, a received one's plain name among my downloads,
    // else a web address); "" for none.
    static std::string pictureAddress(const QV_ZPMessageObject& msg);
    // The same encoded for a URL query, for the browser.
    static std::string browserAddress(const QV_ZPMessageObject& msg);
    // The browser (modal) over `presenting` with the pictures of `shown`,
    // at the first one with the tapped message's id.
    static void openImageBrowser(const std::shared_ptr<platform::ViewController>& presenting,
                                 std::weak_ptr<ImageBrowserVCDelegate> delegate, const std::vector<MsgRef>& shown,
                                 const std::vector<std::string>& addresses, const QV_ZPMessageObject& tapped);

    // ---- other screens, pushed
    static void openFileDetail(const QV_ZPMessageObject& msg);
    // The messages of a merged record (its content: a JSON list of texts,
    // each one message's JSON), in order; what does not parse is left out.
    static std::vector<MsgRef> mergedMessages(const QV_ZPMessageObject& msg);
    // The log of a merged record, titled by its objectId; a QR code read
    // in its pictures goes to `codeDelegate`.
    static std::shared_ptr<QV_ZPChatLog_QVVC> openMergedRecord(const QV_ZPMessageObject& msg,
                                                               std::weak_ptr<ImageBrowserVCDelegate> codeDelegate);

    // A shared card (its objectId: "url", "downloadUrl", "title"): a web
    // address opens as a page. Any other address is an app link: when the
    // system has no app for it, the page at "downloadUrl" opens (a web
    // address only); otherwise, after the person confirms, the system is
    // asked to open it, and the download page opens when it could not.
    // The pages are of the given kind.
    static void openShareCard(const QV_ZPMessageObject& msg, PageKind kind = PageKind::ShareCard);
    // The alert tag of that confirmation.
    static constexpr long kAppLinkAlertTag = 8701;

    // Whether `screen` is what the person sees now: the top of its
    // navigation stack (or on none). Taps of bubbles shown by a screen
    // above it are not its own.
    static bool isOnTop(const platform::ViewController& screen);
};
