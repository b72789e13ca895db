#pragma once

#include "AttributedString.h"
#include "Color.h"
#include "Font.h"
#include "Geometry.h"
#include "MatchParserDelegate.h"
#include "TextLayout.h"
#include "Utf16.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The kinds of link a parse finds.
inline constexpr const char* MatchParserLinkTypeUrl = "MatchParserLinkTypeUrl";
inline constexpr const char* MatchParserLinkTypeMobie = "MatchParserLinkTypeMobie";
inline constexpr const char* MatchParserLinkTypePhone = "MatchParserLinkTypePhone";

// One face code replaced by a slot.
struct MatchParserImage {
    // The face key followed by ".png".
    std::string image;
    // The slot character's index in the attributed string (UTF-16 units).
    size_t location = 0;
    // After layout: the face's square (iconSize wide and high, centred in
    // its slot) in the text's own top-left space, and the line holding it
    // (from 0); none and -1 for a slot outside the layout box.
    std::optional<platform::Rect> rect;
    int32_t line = -1;
};

// One link found in the text.
struct MatchParserLink {
    // The matched text.
    std::string string;
    // Its place in the attributed string (UTF-16 units, the parse's offset
    // included).
    platform::TextRange range;
    // One rectangle per line the link is laid out on, in the text's own
    // top-left space; empty until layout, and for a link outside the layout
    // box.
    std::vector<platform::Rect> rects;
    // MatchParserLinkTypeUrl, MatchParserLinkTypeMobie or
    // MatchParserLinkTypePhone.
    std::string lineType;
};

// Turns one user text (a feed post, a comment, a reply) into an
// attributed string and lays it out at `width`: face codes ("[微笑]", looked
// up in the shipped face map "faceMap_ch.plist") become fixed-width slots an
// image of the face fills, mentions ("@name") and links (web addresses,
// mobile numbers) are coloured, and after layout the parser knows the
// text's heights, its narrowest width and the rectangles of every link.
//
// A parser is made, configured (width first), parsed once and then only
// read; a later parse replaces the results. Locations and ranges count UTF-16
// units. Each parser is used on one thread at a time, and may move to
// another thread once (a layout built on the worker pool and handed to the
// main loop): a text layout belongs to the thread that made it, so ctFrame()
// asked on a thread other than the one that laid the text out lays the same
// text out again there first (the results do not change).
//
// Bounded work: the text is parsed up to kMaxTextUnits units (what lies past
// that is never inside the layout box at any usual width), and layout stops
// at the 10000-point box.
class MatchParser {
public:
    // Gets the mentioned name (without "@"): true colours the mention with
    // keyWorkColor, false with textColor.
    using AtCallBack = std::function<bool(const std::string& name)>;
    using LinkCallBack = MatchParserLinkCallBack;

    // The height of the layout box, in points.
    static constexpr double kLayoutBoxHeight = 10000;
    // The longest text a parse reads, in UTF-16 units.
    static constexpr size_t kMaxTextUnits = 65536;

    // The defaults below.
    MatchParser();

    // ---- results of the last parse ----------------------------------------------
    platform::AttributedString attrString;
    // The face slots, in text order.
    std::vector<MatchParserImage> images;
    // The links, sorted by location.
    const std::vector<MatchParserLink>& links() const { return links_; }

    // ---- configuration -------------------------------------------------------------
    platform::Font font = platform::Font::systemFont(15);
    // The text colour; also that of a mention the mention block turns down.
    platform::Color textColor = platform::Color::blackColor();
    // The colour of links and of accepted mentions.
    platform::Color keyWorkColor = platform::Color::grayColor();
    // Line-spacing adjustment and paragraph spacing of the paragraph style.
    float line = 0.01f;
    float paragraph = 5;
    // The face image size; a slot is iconSize + 2 wide.
    float iconSize = 16;
    // The layout width in points; set before parsing.
    float width = 0;
    // The line limit of heightOflimit(); 0: no limit. Negative values are
    // stored as 0.
    int32_t numberOfLimitLines() const { return numberOfLimitLines_; }
    void setNumberOfLimitLines(int32_t lines) { numberOfLimitLines_ = lines < 0 ? 0 : lines; }
    // The phone-number matcher's switch; the link pass does not read it.
    bool phoneLink = true;
    // Run the mobile-number and the web-link matchers in the link pass.
    bool mobieLink = true;
    bool urlLink = true;

    // ---- layout results ----------------------------------------------------------
    // The lines that fit into the layout box (null before any layout).
    const std::shared_ptr<const platform::TextLayout>& ctFrame() const;
    // The height of the whole laid-out text (read-write, as owners adjust it).
    float height = 0;
    // The height of the text cut to numberOfLimitLines() lines.
    float heightOflimit() const { return heightOflimit_; }
    // The width of a one-line text, else `width`.
    float miniWidth() const { return miniWidth_; }
    int32_t numberOfTotalLines() const { return numberOfTotalLines_; }
    // The text exactly as given to the last parse that ran.
    const std::string& source() const { return source_; }

    // The record that owns this parser.
    std::weak_ptr<MatchParserDelegate> data;

    // ---- face map ------------------------------------------------------------------
    // Face key (an image base name) -> face code ("[微笑]"), read from the
    // resource "faceMap_ch.plist" on first use and kept for the process; an
    // empty map when the file is missing or unreadable. Thread-safe.
    static const nlohmann::json& getFaceMap();
    // The key whose value is exactly `value`; nullopt when none. When two keys
    // share a value, either may be returned.
    static std::optional<std::string> faceKeyForValue(const std::string& value, const nlohmann::json& map);
    // Forgets the loaded face map (the next use reads it again).
    static void resetForTesting();

    // ---- parsing ---------------------------------------------------------------------
    // The light parse: faces and links (no mentions, no title, no link
    // block), then layout.
    void match(const std::string& text);
    void matchAtCallBack(const std::string& text, const AtCallBack& atCallBack);
    void matchAtCallBackTitle(const std::string& text, const AtCallBack& atCallBack,
                              const std::optional<platform::AttributedString>& title);
    // The full parse: faces, mentions, links, then layout. The title is shown
    // in front of the text and every location counts it. An empty or blank
    // text (or "null", "(null)") changes nothing.
    void matchAtCallBackTitleLink(const std::string& text, const AtCallBack& atCallBack,
                                  const std::optional<platform::AttributedString>& title, const LinkCallBack& link);

    // Lays attrString out at `width` and fills the layout results and the
    // link rectangles.
    void buildFrames();

    // The link pass over `plain` (the text as `attrString` holds it from
    // `offset` on): replaces links() with the web links (when urlLink) and
    // the mobile numbers (when mobieLink), sorted by location. Each match is
    // coloured with keyWorkColor, or given to `link` instead when there is
    // one.
    void matchLink(const std::string& plain, platform::AttributedString& attrString, int32_t offset,
                   const LinkCallBack& link);
    // The single matchers; each appends its links to links().
    void matchUrlLink(const std::string& plain, platform::AttributedString& attrString, int32_t offset,
                      const LinkCallBack& link);
    void matchMobieLink(const std::string& plain, platform::AttributedString& attrString, int32_t offset,
                        const LinkCallBack& link);
    // Phone numbers; stops at the first match that is a mobile number. Not
    // run by the link pass.
    void matchPhoneLink(const std::string& plain, platform::AttributedString& attrString, int32_t offset,
                        const LinkCallBack& link);

private:
    void parse(const std::string& text, const AtCallBack* atCallBack,
               const std::optional<platform::AttributedString>* title, const LinkCallBack& link, bool full);
    // The web links (when urlLink), then the mobile numbers (when mobieLink).
    std::vector<MatchParserLink> findLinks(const std::string& plain, int32_t offset) const;
    void addLinks(std::vector<MatchParserLink> found, platform::AttributedString& attrString,
                  const LinkCallBack& link);
    void sortLinks();
    void resetLayoutResults();

    std::vector<MatchParserLink> links_;
    int32_t numberOfLimitLines_ = 0;
    // The frame, the text and options it was laid out from, and the thread
    // that laid it out.
    mutable std::shared_ptr<const platform::TextLayout> ctFrame_;
    std::shared_ptr<const platform::AttributedString> frameText_;
    platform::TextLayout::Options frameOptions_;
    mutable std::thread::id frameThread_;
    float heightOflimit_ = 0;
    float miniWidth_ = 0;
    int32_t numberOfTotalLines_ = 0;
    std::string source_;
};
