// The rich-text parser: a user's text (a post, a comment, a reply) with
// face codes, mentions and links, parsed and laid out at a width; and the
// web links a chat text shows.
//
// Input: one byte for the width, one for the switches, then the text.

#include "FuzzApp.h"

#include "MatchParser.h"
#include "Utf16.h"
#include "ZPWebLinks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InputReader in(data, size);
    const float width = 20.0f + 2.0f * in.byte();
    const uint8_t switches = in.byte();
    const std::string text(in.rest());

    fuzz::App app;
    auto parser = std::make_shared<MatchParser>();
    parser->width = width;
    parser->setNumberOfLimitLines(switches & 7);
    parser->mobieLink = (switches & 8) != 0;
    parser->urlLink = (switches & 16) != 0;
    const MatchParser::AtCallBack known = [](const std::string& name) { return name.size() % 2 == 0; };
    if (switches & 32) {
        parser->match(text);
    } else {
        std::optional<platform::AttributedString> title;
        if (switches & 64) title = platform::AttributedString("Ann: ");
        parser->matchAtCallBackTitleLink(text, known, title, nullptr);
    }
    // What the screens read back: every face slot and link inside the text.
    const size_t units = parser->attrString.length();
    for (const auto& image : parser->images) fuzz::check(image.location < units, "face slots lie inside the text");
    for (const auto& link : parser->links())
        fuzz::check(link.range.location + link.range.length <= units, "links lie inside the text");
    // The chat's web links: in text order, apart, inside the text.
    const size_t textUnits = platform::utf16Length(text);
    size_t linkEnd = 0;
    for (const auto& range : zpFindWebLinks(text)) {
        fuzz::check(range.length > 0 && range.location >= linkEnd, "web links come in order, apart");
        linkEnd = range.location + range.length;
        fuzz::check(linkEnd <= textUnits, "web links lie inside the text");
    }
    if (switches & 128) {
        std::string plain = parser->attrString.string();
        parser->matchPhoneLink(plain, parser->attrString, 0, nullptr);
    }
    return 0;
}
