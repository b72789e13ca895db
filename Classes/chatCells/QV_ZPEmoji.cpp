#include "QV_ZPEmoji.h"

#include "AppDelegateState.h"
#include "Application.h"
#include "Graphemes.h"
#include "Log.h"
#include "Pasteboard.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_webpage_QVVC.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "TextLayout.h"
#include "Window.h"
#include "ZPChatTapRoutes.h"
#include "emojiViewController.h"

#include <cmath>
#include <map>
#include <unordered_map>

const char* const QV_ZPEmoji::kWebPattern =
    R"(((http[s]{0,1}|ftp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z0-9]+)(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)|(([a-zA-Z0-9\-]+\.)+(com|cn|cc|top|xyz|edu|gov|mil|net|org|biz|info|name|museum|us|ca|uk)(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))";
const char* const QV_ZPEmoji::kMobilePattern =
    R"(((13[0-9])|(14[5,7])|(15[0-3,5-9])|(17[0,3,5-8])|(18[0-9])|166|198|199|(147))\d{8}$)";

namespace {

using platform::TextCheckingType;
using platform::TextRange;

// The code lists and, for each list, code -> index (the first row wins).
struct ZPEmojiCodeStore {
    QV_ZPEmoji::CodeLists lists;
    std::unordered_map<std::string, size_t> chinese;
    std::unordered_map<std::string, size_t> english;
};

ZPEmojiCodeStore& zpEmojiCodeStore() {
    static ZPEmojiCodeStore store;
    return store;
}

// Reads the lists from the app's emoji panel while the Chinese list is
// unset (no panel yet, or none read).
void zpEmojiFetchCodeLists() {
    ZPEmojiCodeStore& store = zpEmojiCodeStore();
    if (!store.lists.shortNameArrayC.empty()) return;
    const auto panel = emojiViewController::sharedPanel();
    if (!panel) return;
    store.lists.imageArray = panel->imageArray;
    store.lists.shortNameArrayE = panel->shortNameArrayE;
    store.lists.shortNameArrayC = panel->shortNameArrayC;
    store.lists.fetched = true;
    store.chinese.clear();
    store.english.clear();
    for (size_t i = 0; i < store.lists.shortNameArrayC.size(); ++i) store.chinese.emplace(store.lists.shortNameArrayC[i], i);
    for (size_t i = 0; i < store.lists.shortNameArrayE.size(); ++i) store.english.emplace(store.lists.shortNameArrayE[i], i);
}

// The two patterns, compiled once.
const platform::RegularExpression* zpEmojiPattern(const std::string& pattern) {
    static std::map<std::string, std::optional<platform::RegularExpression>> compiled;
    auto at = compiled.find(pattern);
    if (at == compiled.end()) {
        at = compiled
                 .emplace(pattern, platform::RegularExpression::make(
                                       pattern, platform::RegularExpression::kCaseInsensitive |
                                                    platform::RegularExpression::kDotMatchesLineSeparators))
                 .first;
    }
    return at->second ? &*at->second : nullptr;
}

// Percent escapes for the bytes a URL may not hold as they are (UTF-8,
// spaces, quotes, angle brackets and the like); "%" and the reserved
// characters stay.
std::string zpEmojiEscapeUrl(const std::string& text) {
    static constexpr const char* kKept = "-._~:/?#[]@!$&'()*+,;=%";
    static constexpr const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::string_view(kKept).find(char(c)) != std::string_view::npos)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// The code point at the start of a UTF-8 sequence, and the number of bytes
// it takes (a bad byte counts as one).
std::pair<char32_t, size_t> zpEmojiDecode(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {b0, 1};
    size_t n = (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 1;
    if (n == 1 || s.size() < n) return {0xFFFD, 1};
    char32_t cp = b0 & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, n};
}

// Whether one composed character sequence (UTF-8) is an emoji by its first
// characters.
bool zpEmojiSequenceIsEmoji(std::string_view sequence) {
    if (sequence.empty()) return false;
    const auto [first, length] = zpEmojiDecode(sequence);
    if (first > 0xFFFF) return first >= 0x1D000 && first <= 0x1F77F;
    if (first >= 0x2100 && first <= 0x27FF) return first != 0x263B;
    switch (first) {
    case 0x00A9: case 0x00AE: case 0x2934: case 0x2935: case 0x2B05: case 0x2B06: case 0x2B07:
    case 0x2B1B: case 0x2B1C: case 0x2B50: case 0x2B55: case 0x3030: case 0x303D:
    case 0x3297: case 0x3298: case 0x3299:
        return true;
    default: break;
    }
    if (length < sequence.size()) {
        const auto second = zpEmojiDecode(sequence.substr(length)).first;
        return second == 0x20E3;
    }
    return false;
}

} // namespace

platform::Color QV_ZPEmoji::linkColor() { return platform::Color::blueColor(); }
platform::Color QV_ZPEmoji::pressedColor() { return platform::Color::grayColor(); }

std::shared_ptr<QV_ZPEmoji> QV_ZPEmoji::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<QV_ZPEmoji>(frame);
}

QV_ZPEmoji::QV_ZPEmoji(platform::Rect frame) : ZPLabel(frame) {
    maxWidth_ = int32_t(std::trunc(platform::Screen::bounds().width() - kMaxWidthInset));
    setNumberOfLines(0);
    setLineBreakMode(platform::LineBreakMode::WordWrap);
    setTextAlignment(platform::TextAlignment::Left);
    setUserInteractionEnabled(true);
    zpEmojiFetchCodeLists();
}

QV_ZPEmoji::~QV_ZPEmoji() = default;

const QV_ZPEmoji::CodeLists& QV_ZPEmoji::codeLists() { return zpEmojiCodeStore().lists; }

void QV_ZPEmoji::resetCodeListsForTesting() { zpEmojiCodeStore() = {}; }

// ---- runs

void QV_ZPEmoji::getImageRange(const std::string& s, std::vector<std::string>& array) {
    // Each step would set contentEmoji from its rest, so only the last rest
    // decides it.
    splitRuns(s, array);
    contentEmoji = isContainsEmoji(array.back());
}

void QV_ZPEmoji::splitRuns(std::string_view s, std::vector<std::string>& array) {
    // Walked as a loop over the rest, not by recursion: a peer's text may
    // hold any number of brackets.
    std::string_view rest = s;
    for (;;) {
        const size_t open = rest.find('[');
        const size_t close = rest.find(']');
        const size_t at = rest.find('@');
        const bool bothBrackets = open != std::string_view::npos && close != std::string_view::npos;
        // A missing "]" counts as after any "["; without "[" nothing is
        // after it.
        const bool closeAfterOpen = open != std::string_view::npos && (close == std::string_view::npos || close > open);
        if (!((bothBrackets || at != std::string_view::npos) && closeAfterOpen)) {
            array.emplace_back(rest);
            return;
        }
        if (bothBrackets) {
            if (open > 0) array.emplace_back(rest.substr(0, open));
            array.emplace_back(rest.substr(open, close - open + 1));
            rest = rest.substr(close + 1);
        } else {
            if (at > 0) array.emplace_back(rest.substr(0, at));
            array.emplace_back("@");
            rest = rest.substr(at + 1);
        }
    }
}

std::shared_ptr<QV_EmojiTextAttachment> QV_ZPEmoji::attachmentForCode(const std::string& run) const {
    if (run.size() < 2 || run.front() != '[' || run.back() != ']') return nullptr;
    ZPEmojiCodeStore& store = zpEmojiCodeStore();
    std::optional<size_t> index;
    if (auto it = store.chinese.find(run); it != store.chinese.end()) index = it->second;
    else if (auto e = store.english.find(run); e != store.english.end()) index = e->second;
    if (!index || *index >= store.lists.imageArray.size()) return nullptr;
    // The app's pictures are decoded once and shared (QV_SkinManage).
    return QV_EmojiTextAttachment::make(run, QV_SkinManage::imageNamed(store.lists.imageArray[*index]), platform::Rect(0, 0, faceWidth_, faceHeight_));
}

void QV_ZPEmoji::setText(std::string text) {
    matches.clear();
    data.clear();
    const std::string_view shown = platform::graphemePrefix(text, kMaxShownCodePoints);
    cut_ = shown.size() < text.size();
    if (cut_) text = std::string(shown) + "\u2026";
    getImageRange(text, data);

    platform::TextAttributes plain;
    plain.font = font();
    platform::ParagraphStyle style;
    style.lineBreakMode = platform::LineBreakMode::CharWrap;
    plain.paragraphStyle = style;
    // One piece per run, joined at the end: appending run by run to one
    // string costs the whole string each time.
    std::vector<platform::AttributedString> pieces;
    pieces.reserve(data.size());
    size_t position = 0;
    for (const std::string& run : data) {
        if (auto attachment = attachmentForCode(run)) {
            pieces.push_back(platform::AttributedString::withAttachment(std::move(attachment)));
            position += 1;
            continue;
        }
        if (run.empty()) continue;
        platform::AttributedString piece(run, plain);
        const size_t found = matches.size();
        setTextWithAttribute(run, piece, kWebPattern, TextCheckingType::Link);
        setTextWithAttribute(run, piece, kMobilePattern, TextCheckingType::PhoneNumber);
        // The piece's results at their place in the whole text.
        for (size_t i = found; i < matches.size(); ++i) matches[i].range.location += position;
        position += piece.length();
        pieces.push_back(std::move(piece));
    }
    setAttributedText(platform::AttributedString::concatenate(std::move(pieces)));

    const platform::Size fitted = sizeThatFits(platform::Size{double(maxWidth_), 1e7});
    platform::Rect frame = this->frame();
    setFrame(platform::Rect(frame.x(), frame.y(), fitted.width, fitted.height));
}

void QV_ZPEmoji::setTextWithAttribute(const std::string& text, platform::AttributedString& attributedText,
                                      const std::string& regulaStr, platform::TextCheckingType type) {
    const platform::RegularExpression* expression = zpEmojiPattern(regulaStr);
    if (!expression) return;
    // Where the run starts in the whole text (it was just appended).
    const size_t runLength = platform::utf16Length(text);
    const size_t p = attributedText.length() >= runLength ? attributedText.length() - runLength : 0;
    const platform::DataDetector detector(type);
    for (const TextRange& found : expression->matchesInString(text)) {
        platform::TextAttributes link;
        link.link = zpEmojiEscapeUrl(platform::utf16Substring(text, found));
        link.foregroundColor = linkColor();
        attributedText.addAttributes(link, TextRange{found.location + p, found.length});
        for (platform::TextCheckingResult result : detector.matchesInString(text, found)) {
            result.range.location += p;
            matches.push_back(std::move(result));
        }
    }
}

bool QV_ZPEmoji::isContainsEmoji(const std::string& text) {
    // One walk: each character's bytes from where the one before ended.
    const std::vector<size_t> bounds = platform::graphemeBoundaries(text);
    const std::string_view all(text);
    size_t from = 0;
    for (size_t i = 0; i + 1 < bounds.size() && from < all.size(); ++i) {
        const size_t bytes = platform::utf8OffsetForUtf16(all.substr(from), bounds[i + 1] - bounds[i]);
        if (zpEmojiSequenceIsEmoji(all.substr(from, bytes))) return true;
        from += bytes;
    }
    return false;
}

// ---- touches

std::optional<size_t> QV_ZPEmoji::characterIndexAtPoint(platform::Point point) const {
    if (text().empty() || !bounds().contains(point)) return std::nullopt;
    const platform::Rect rect = textRectForBounds(bounds());
    if (!rect.contains(point)) return std::nullopt;
    platform::TextLayout::Options options;
    options.maxWidth = rect.width();
    options.maxLines = numberOfLines();
    options.font = font();
    options.alignment = textAlignment();
    const platform::LineBreakMode mode = lineBreakMode();
    options.lineBreakMode = mode == platform::LineBreakMode::TruncateTail ? platform::LineBreakMode::WordWrap : mode;
    const platform::TextLayout layout(attributedText(), options);
    return layout.characterIndexAt(platform::Point{point.x - rect.x(), point.y - rect.y()});
}

void QV_ZPEmoji::redrawHighlight(std::optional<size_t> index) {
    if (contentEmoji) return;
    platform::AttributedString copy = attributedText();
    for (const platform::TextCheckingResult& match : matches) {
        const bool touched = index && *index >= match.range.location && *index < match.range.end();
        platform::TextAttributes colour;
        colour.foregroundColor = touched ? pressedColor() : linkColor();
        if (match.resultType == TextCheckingType::Link) colour.underline = platform::UnderlineStyle::Single;
        copy.addAttributes(colour, match.range);
    }
    setAttributedText(std::move(copy));
}

void QV_ZPEmoji::touchesBegan(const std::vector<platform::Touch>& touches) {
    lastTouches = touches;
    if (touches.empty()) return;
    redrawHighlight(characterIndexAtPoint(touches.front().locationIn(*this)));
}

void QV_ZPEmoji::touchesMoved(const std::vector<platform::Touch>& touches) {
    if (touches.empty()) return;
    redrawHighlight(characterIndexAtPoint(touches.front().locationIn(*this)));
}

void QV_ZPEmoji::touchesEnded(const std::vector<platform::Touch>& touches) {
    if (lastTouches.empty()) return;
    lastTouches.clear();
    TGBaseViewController::endEditingInKeyWindow();
    redrawHighlight(std::nullopt);
    if (touches.empty()) return;
    const std::optional<size_t> index = characterIndexAtPoint(touches.front().locationIn(*this));
    if (!index) return;
    for (const platform::TextCheckingResult& match : matches) {
        if (*index < match.range.location || *index >= match.range.end()) continue;
        if (match.resultType == TextCheckingType::PhoneNumber) {
            textCopy = match.phoneNumber;
            showNumberSheet();
        } else {
            textCopy = match.url;
            openLink();
        }
        return;
    }
}

void QV_ZPEmoji::touchesCancelled(const std::vector<platform::Touch>&) {
    if (lastTouches.empty()) return;
    lastTouches.clear();
    redrawHighlight(std::nullopt);
}

// ---- acting on a tap

void QV_ZPEmoji::showNumberSheet() {
    actionVC = QV_ZPActionSheet_QVVC::initWithImages({}, {localized(kCopyKey), localized(kCallKey)});
    actionVC->qv_tag = kNumberSheetTag;
    actionVC->delegate = std::dynamic_pointer_cast<QV_ZPEmoji>(shared_from_this());
    std::shared_ptr<platform::View> host = AppDelegateState::window();
    if (!host) {
        if (platform::Window* key = platform::Window::keyWindow()) host = key->shared_from_this();
    }
    if (!host) {
        ZPLOG_WARN("emoji label: no window for the number sheet");
        actionVC.reset();
        return;
    }
    host->addSubview(actionVC->view());
}

void QV_ZPEmoji::actionSheet(QV_ZPActionSheet_QVVC&, int index) {
    setBackgroundColor(platform::Color::clearColor());
    if (index == 0) platform::Pasteboard::general().setString(textCopy);
    else if (index == 1) platform::Application::shared().openURL("tel://" + textCopy);
    actionVC.reset();
}

void QV_ZPEmoji::openLink() {
    // A bare domain found in the text ("example.com/a") is a web address
    // without its scheme; another scheme (ftp://) is refused.
    const std::string address = textCopy.find("://") == std::string::npos ? "http://" + textCopy : textCopy;
    if (!ZPChatTapRoutes::acceptsWebAddress(address)) return;
    // Pushed on the app's navigation, so that the page's back button closes
    // it and the stack keeps the page alive while it shows.
    QV_webpage_QVVC::pushWebPage(address, "");
}

// ---- the emoji attachment

std::shared_ptr<QV_EmojiTextAttachment> QV_EmojiTextAttachment::make(std::string code,
                                                                     std::shared_ptr<const platform::Image> image,
                                                                     platform::Rect bounds) {
    auto attachment = std::make_shared<QV_EmojiTextAttachment>();
    attachment->name = code;
    attachment->emojiTag = std::move(code);
    attachment->image = std::move(image);
    attachment->bounds = bounds;
    return attachment;
}

std::string getPlainString(const platform::AttributedString& text) {
    // One walk over the runs; each emoji character gives way to its code,
    // everything else is copied as it stands.
    const std::string& source = text.string();
    std::string plain;
    plain.reserve(source.size());
    size_t byte = 0;
    for (const platform::AttributedString::Run& run : text.runs()) {
        const std::string_view rest = std::string_view(source).substr(byte);
        const size_t bytes = platform::utf8OffsetForUtf16(rest, run.range.length);
        const auto* emoji = dynamic_cast<const QV_EmojiTextAttachment*>(run.attributes.attachment.get());
        if (emoji) {
            for (size_t unit = 0; unit < run.range.length; ++unit) plain += emoji->emojiTag;
        } else {
            plain.append(rest.substr(0, bytes));
        }
        byte += bytes;
    }
    plain.append(std::string_view(source).substr(std::min(byte, source.size())));
    return plain;
}
