#include "QV_ZPEmoji.h"

#include "AppDelegateState.h"
#include "Application.h"
#include "Graphemes.h"
#include "Log.h"
#include "Pasteboard.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_webpage_QVVC.h"
#include "ZPWebLinks.h"
#include "Screen.h"
#include "TGBaseViewController.h"
#include "TextLayout.h"
#include "Window.h"
#include "ZPChatTapRoutes.h"
#include "emojiViewController.h"

#include <algorithm>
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

// Kept apart from the store: a reset of the lists is a new reading too.
uint64_t& zpEmojiCodesGeneration() {
    static uint64_t generation = 0;
    return generation;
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
    ++zpEmojiCodesGeneration();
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

// Whether a code point can make a sequence an emoji (zpEmojiSequenceIsEmoji):
// as its first character, or as the keycap mark after it.
bool zpEmojiCanMark(char32_t c) {
    if (c > 0xFFFF) return c >= 0x1D000 && c <= 0x1F77F;
    if (c >= 0x2100 && c <= 0x27FF) return true;
    switch (c) {
    case 0x00A9: case 0x00AE: case 0x20E3: case 0x2934: case 0x2935: case 0x2B05: case 0x2B06: case 0x2B07:
    case 0x2B1B: case 0x2B1C: case 0x2B50: case 0x2B55: case 0x3030: case 0x303D:
    case 0x3297: case 0x3298: case 0x3299:
        return true;
    default: return false;
    }
}

// Whether a pattern can match the text at all, so that a text that cannot
// skips the search: a web link holds a ".", and a mobile number ends the
// text (or comes just before a line break that ends it) with eight digits.
// Where a digit may be another script's, the search decides.
bool zpEmojiMayMatch(std::string_view text, const std::string& pattern) {
    if (pattern == QV_ZPEmoji::kWebPattern) return text.find('.') != std::string_view::npos;
    if (pattern != QV_ZPEmoji::kMobilePattern) return true;
    std::string_view body = text;
    for (const std::string_view end : {"\r\n", "\n", "\r", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        if (body.size() >= end.size() && body.substr(body.size() - end.size()) == end) {
            body.remove_suffix(end.size());
            break;
        }
    }
    if (body.size() < 8) return false;
    for (const char c : body.substr(body.size() - 8)) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
        if (c < '0' || c > '9') return false;
    }
    return true;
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

// The picture for a bracketed run, or null when it is no known code.
std::shared_ptr<QV_EmojiTextAttachment> zpEmojiAttachmentForCode(const std::string& run,
                                                                 const QV_ZPEmoji::Style& style) {
    if (run.size() < 2 || run.front() != '[' || run.back() != ']') return nullptr;
    ZPEmojiCodeStore& store = zpEmojiCodeStore();
    std::optional<size_t> index;
    if (auto it = store.chinese.find(run); it != store.chinese.end()) index = it->second;
    else if (auto e = store.english.find(run); e != store.english.end()) index = e->second;
    if (!index || *index >= store.lists.imageArray.size()) return nullptr;
    // The app's pictures are decoded once and shared (QV_SkinManage).
    return QV_EmojiTextAttachment::make(run, QV_SkinManage::imageNamed(store.lists.imageArray[*index]),
                                        platform::Rect(0, 0, style.faceWidth, style.faceHeight));
}

// Colours and records the matches of `pattern` in the last run of
// `attributedText` (`text`, appended just before): every match becomes a
// link attribute and a result of `type` in `matches`.
bool zpEmojiIsSpace(unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Colours each "@name" of a text run: an "@" at the run's start (when the
// text before it ended in a space) or after a space, with the name up to
// the next space or "@".
void zpEmojiMarkMentions(const std::string& run, platform::AttributedString& piece, const platform::Font& font,
                         bool startsAfterSpace) {
    platform::TextAttributes mention;
    mention.font = platform::Font(font.family(), font.pointSize(), platform::FontWeight::Semibold);
    mention.foregroundColor = QV_ZPEmoji::mentionColor();
    for (size_t i = 0; i < run.size(); ++i) {
        if (run[i] != '@') continue;
        const bool boundary = i == 0 ? startsAfterSpace : zpEmojiIsSpace(static_cast<unsigned char>(run[i - 1]));
        size_t end = i + 1;
        while (end < run.size() && run[end] != '@' && !zpEmojiIsSpace(static_cast<unsigned char>(run[end]))) ++end;
        if (boundary && end > i + 1) {
            const std::string_view text(run);
            piece.addAttributes(mention, TextRange{platform::utf16Length(text.substr(0, i)),
                                                   platform::utf16Length(text.substr(i, end - i))});
        }
        i = end - 1;
    }
}

void zpEmojiAddMatches(const std::string& text, platform::AttributedString& attributedText, const std::string& pattern,
                       platform::TextCheckingType type, std::vector<platform::TextCheckingResult>& matches) {
    if (!zpEmojiMayMatch(text, pattern)) return;
    std::vector<TextRange> found;
    if (pattern == QV_ZPEmoji::kWebPattern) {
        found = zpFindWebLinks(text);
    } else if (const platform::RegularExpression* expression = zpEmojiPattern(pattern)) {
        found = expression->matchesInString(text);
    }
    // Where the run starts in the whole text (it was just appended).
    const size_t runLength = platform::utf16Length(text);
    const size_t p = attributedText.length() >= runLength ? attributedText.length() - runLength : 0;
    const platform::DataDetector detector(type);
    for (const TextRange& range : found) {
        platform::TextAttributes link;
        link.link = zpEmojiEscapeUrl(platform::utf16Substring(text, range));
        link.foregroundColor = QV_ZPEmoji::linkColor();
        attributedText.addAttributes(link, TextRange{range.location + p, range.length});
        for (platform::TextCheckingResult result : detector.matchesInString(text, range)) {
            result.range.location += p;
            matches.push_back(std::move(result));
        }
    }
}

// The size a label of `style` takes for the text (its sizeThatFits within
// the style's width).
platform::Size zpEmojiFittedSize(const platform::AttributedString& text, const QV_ZPEmoji::Style& style) {
    if (text.string().empty()) return {0, 0};
    const double maxWidth = style.maxWidth > 0 ? double(style.maxWidth) : 0;
    // One line is measured unwrapped and then cut to the width.
    const double wrapWidth = style.numberOfLines == 1 ? 0 : maxWidth;
    platform::Size measured = platform::TextLayout::measure(text, wrapWidth, style.numberOfLines, style.font);
    if (maxWidth > 0) measured.width = std::min(measured.width, maxWidth);
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

// The same layout options: a kept layout answers for them.
bool zpEmojiSameOptions(const platform::TextLayout::Options& a, const platform::TextLayout::Options& b) {
    return a.maxWidth == b.maxWidth && a.maxLines == b.maxLines && a.font == b.font && a.color == b.color &&
           a.alignment == b.alignment && a.lineBreakMode == b.lineBreakMode;
}

} // namespace

platform::Color QV_ZPEmoji::linkColor() { return platform::Color::blueColor(); }
platform::Color QV_ZPEmoji::pressedColor() { return platform::Color::grayColor(); }
platform::Color QV_ZPEmoji::mentionColor() { return platform::Color::fromRgb(0x1E7BE6); }

std::shared_ptr<QV_ZPEmoji> QV_ZPEmoji::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<QV_ZPEmoji>(frame);
}

int32_t QV_ZPEmoji::defaultMaxWidth() {
    return int32_t(std::trunc(platform::Screen::bounds().width() - kMaxWidthInset));
}

QV_ZPEmoji::QV_ZPEmoji(platform::Rect frame) : ZPLabel(frame) {
    maxWidth_ = defaultMaxWidth();
    setNumberOfLines(0);
    setLineBreakMode(platform::LineBreakMode::WordWrap);
    setTextAlignment(platform::TextAlignment::Left);
    setUserInteractionEnabled(true);
    zpEmojiFetchCodeLists();
}

QV_ZPEmoji::~QV_ZPEmoji() = default;

const QV_ZPEmoji::CodeLists& QV_ZPEmoji::codeLists() { return zpEmojiCodeStore().lists; }

uint64_t QV_ZPEmoji::codeListsGeneration() { return zpEmojiCodesGeneration(); }

void QV_ZPEmoji::resetCodeListsForTesting() {
    zpEmojiCodeStore() = {};
    ++zpEmojiCodesGeneration();
}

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

QV_ZPEmoji::LaidOutTextRef QV_ZPEmoji::layOut(std::string text, const Style& style) {
    zpEmojiFetchCodeLists();
    auto out = std::make_shared<LaidOutText>();
    out->source = text;
    out->style = style;
    out->codesGeneration = codeListsGeneration();
    const std::string_view shown = platform::graphemePrefix(text, kMaxShownCodePoints);
    out->cut = shown.size() < text.size();
    if (out->cut) text = std::string(shown) + "\u2026";
    splitRuns(text, out->runs);
    out->contentEmoji = isContainsEmoji(out->runs.back());

    // Lines break between words (and between CJK characters); a word
    // longer than the line is broken between its characters.
    platform::TextAttributes plain;
    plain.font = style.font;
    platform::ParagraphStyle paragraph;
    paragraph.lineBreakMode = platform::LineBreakMode::WordWrap;
    plain.paragraphStyle = paragraph;
    // One piece per run, joined at the end: appending run by run to one
    // string costs the whole string each time.
    std::vector<platform::AttributedString> pieces;
    pieces.reserve(out->runs.size());
    size_t position = 0;
    // A mention starts the text or follows a space (or a picture).
    bool afterSpace = true;
    for (const std::string& run : out->runs) {
        if (auto attachment = zpEmojiAttachmentForCode(run, style)) {
            pieces.push_back(platform::AttributedString::withAttachment(std::move(attachment)));
            position += 1;
            afterSpace = true;
            continue;
        }
        if (run.empty()) continue;
        platform::AttributedString piece(run, plain);
        if (style.mentions) zpEmojiMarkMentions(run, piece, style.font, afterSpace);
        afterSpace = zpEmojiIsSpace(static_cast<unsigned char>(run.back()));
        const size_t found = out->matches.size();
        zpEmojiAddMatches(run, piece, kWebPattern, TextCheckingType::Link, out->matches);
        zpEmojiAddMatches(run, piece, kMobilePattern, TextCheckingType::PhoneNumber, out->matches);
        // The piece's results at their place in the whole text.
        for (size_t i = found; i < out->matches.size(); ++i) out->matches[i].range.location += position;
        position += piece.length();
        pieces.push_back(std::move(piece));
    }
    out->attributed = platform::AttributedString::concatenate(std::move(pieces));
    out->fitted = zpEmojiFittedSize(out->attributed, style);
    return out;
}

void QV_ZPEmoji::setText(std::string text) { setLaidOutText(layOut(std::move(text), style())); }

void QV_ZPEmoji::setLaidOutText(LaidOutTextRef text) {
    if (!text) return;
    data = text->runs;
    matches = text->matches;
    contentEmoji = text->contentEmoji;
    cut_ = text->cut;
    setAttributedText(text->attributed);
    const platform::Rect frame = this->frame();
    setFrame(platform::Rect(frame.x(), frame.y(), text->fitted.width, text->fitted.height));
    shown_ = std::move(text);
}

QV_ZPEmoji::Style QV_ZPEmoji::style() const {
    Style style;
    style.font = font();
    style.maxWidth = maxWidth_;
    style.faceWidth = faceWidth_;
    style.faceHeight = faceHeight_;
    style.numberOfLines = numberOfLines();
    style.mentions = mentions_;
    return style;
}

void QV_ZPEmoji::setTextWithAttribute(const std::string& text, platform::AttributedString& attributedText,
                                      const std::string& regulaStr, platform::TextCheckingType type) {
    zpEmojiAddMatches(text, attributedText, regulaStr, type, matches);
}

bool QV_ZPEmoji::isContainsEmoji(const std::string& text) {
    // Without a character that can make an emoji nothing is one, and the
    // characters need not be found.
    bool candidate = false;
    for (std::string_view rest(text); !rest.empty() && !candidate;) {
        const auto [c, length] = zpEmojiDecode(rest);
        candidate = zpEmojiCanMark(c);
        rest.remove_prefix(length);
    }
    if (!candidate) return false;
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
    // The colours change: the label lays the text out itself from now on.
    shown_.reset();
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

// ---- drawing

const platform::TextLayout& QV_ZPEmoji::LaidOutText::drawingLayout(const platform::TextLayout::Options& options) const {
    constexpr size_t kKept = 2;
    for (const Drawn& d : drawn_)
        if (zpEmojiSameOptions(d.options, options)) return *d.layout;
    if (drawn_.size() >= kKept) drawn_.erase(drawn_.begin());
    drawn_.push_back(Drawn{options, std::make_unique<platform::TextLayout>(attributed, options)});
    return *drawn_.back().layout;
}

const platform::TextLayout* QV_ZPEmoji::shownLayout(const platform::Rect& bounds) const {
    // The cases in which a label lays its text out as below: the whole text
    // wrapped at the bounds' width.
    if (!shown_ || numberOfLines() != 0 || qv_line() >= 1 || bounds.width() <= 0 || text().empty()) return nullptr;
    if (!hasAttributedText() || text() != shown_->attributed.string()) return nullptr;
    platform::TextLayout::Options options;
    options.maxWidth = bounds.width();
    options.maxLines = 0;
    options.font = font();
    options.color = isHighlighted() && highlightedTextColor() ? *highlightedTextColor() : textColor();
    options.alignment = textAlignment();
    options.lineBreakMode = lineBreakMode() == platform::LineBreakMode::CharWrap ? platform::LineBreakMode::CharWrap
                                                                                 : platform::LineBreakMode::WordWrap;
    const platform::TextLayout& layout = shown_->drawingLayout(options);
    // Bounds lower than the text: the label keeps the lines that fit.
    if (layout.lineCount() > 1 && bounds.height() > 0 && layout.size().height > bounds.height() + 0.5) return nullptr;
    return &layout;
}

void QV_ZPEmoji::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    const platform::TextLayout* layout = shownLayout(bounds);
    if (!layout) {
        ZPLabel::draw(canvas, bounds);
        return;
    }
    // As a label draws: the view, then the text from the left edge (the
    // layout aligns its lines), centred vertically.
    platform::View::draw(canvas, bounds);
    layout->draw(canvas, platform::Point{bounds.x(), bounds.y() + (bounds.height() - layout->size().height) / 2});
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
