// Incoming stanzas: XML text through the element model, then the session's
// receive path (admission, the verified sender, the body, the type's
// handling and the store) on a session that has no connection. Presences go
// to the room pool, which holds one room ("room1"), so that what a room
// says of its occupants (their items and real JIDs) is read as well.

#include "FuzzApp.h"

#include "QV_ZPRoomPool.h"
#include "XmlElement.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The same element: name, namespace, attributes (in any order), text and
// children.
bool sameElement(const platform::XmlElement& a, const platform::XmlElement& b) {
    if (a.name() != b.name() || a.xmlns() != b.xmlns() || a.text() != b.text()) return false;
    auto attributesA = a.attributes();
    auto attributesB = b.attributes();
    std::sort(attributesA.begin(), attributesA.end());
    std::sort(attributesB.begin(), attributesB.end());
    if (attributesA != attributesB) return false;
    const auto childrenA = a.children();
    const auto childrenB = b.children();
    if (childrenA.size() != childrenB.size()) return false;
    for (size_t i = 0; i < childrenA.size(); ++i)
        if (!sameElement(childrenA[i], childrenB[i])) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::App app;
    const auto stanza = platform::XmlElement::parse(fuzz::asText(data, size));
    if (!stanza) return 0;

    // The model writes what it read as an element that reads back the same.
    const auto again = platform::XmlElement::parse(stanza->toString());
    fuzz::check(again.has_value(), "a parsed element's text parses");
    fuzz::check(sameElement(*stanza, *again), "a parsed element's text reads back as the same element");

    auto& session = ZPXMPP::sharedInstance();
    if (!session.roomPool().getRoom("room1")) session.roomPool().joinRoom("room1", "Room", true);
    if (stanza->name() == "presence")
        session.roomPool().handlePresence(*stanza);
    else
        session.didReceiveMessage(*stanza);
    return 0;
}
