/*
 * Sorts a scanned text into one Kind by substring, length and prefix tests, of which the first
 * match wins. The camera-only logins come first, then card links, then the tests on the text as a
 * whole.
 */
#include "ZPScannedContent.h"

#include "Utf16.h"

#include <cctype>
#include <string_view>

namespace {

bool scannedContentHas(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A scheme in any case ("HTTP://" too).
bool scannedContentStartsWith(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // Only the text's characters are lowered, so the prefix must be given in lower case.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool ZPScannedContent::isNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

ZPScannedContent ZPScannedContent::ofText(const std::string& text, bool fromCamera) {
    ZPScannedContent content;
    using K = Kind;
    if (fromCamera) {
        const size_t length = platform::utf16Length(text);
        if (scannedContentHas(text, "pub&open&acc")) content.kind = K::OpenPlatformLogin;
        else if (length == 26 && scannedContentHas(text, "pub&acc")) content.kind = K::PublicAccountLogin;
        else if (length == 30 && scannedContentHas(text, "user&login")) content.kind = K::ClientLogin;
        if (content.kind != K::NothingUsable) {
            content.value = text;
            return content;
        }
    }
    if (const size_t mark = text.find("zinId"); mark != std::string::npos) {
        // In "x?zinId=42" mark is 2 and start 8, which leaves "42". A text ending in "zinId" puts
        // start one past its size, where substr would throw, hence the check below.
        const size_t start = mark + 6; // past "zinId="
        content.value = start <= text.size() ? text.substr(start) : std::string();
        // The kind is looked for in the whole text, not just in the id, so the order of these
        // tests decides when several match.
        if (scannedContentHas(text, "=user")) content.kind = K::UserCard;
        else if (scannedContentHas(text, "=group")) content.kind = K::GroupCard;
        else if (scannedContentHas(text, "=open"))
            content.kind = scannedContentHas(content.value, "http://") || scannedContentHas(content.value, "https://")
                               ? K::OpenPage
                               : K::BadPageAddress;
        else content.kind = K::CardOfNoKind;
        return content;
    }
    content.value = text;
    if (scannedContentStartsWith(text, "http://") || scannedContentStartsWith(text, "https://")) {
        content.kind = K::WebPage;
    } else if (text.size() == 20 && isNumber(text)) {
        content.kind = K::PaymentCode;
    } else if (scannedContentHas(text, "userId") && scannedContentHas(text, "userName")) {
        // With exceptions off, malformed text gives a discarded value, which is no object; the
        // kind then stays NothingUsable while value keeps the text.
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object()) {
            content.kind = K::ReceivingCode;
            content.object = std::move(parsed);
        }
    }
    return content;
}
