// History entries: a page of the server's chat history (a JSON list of
// entries, each with a body and the stanza it came in) stored into a
// one-to-one conversation and into a group room, as the history import does.

#include "FuzzApp.h"

#include "QV_ZPMessageObject.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::App app;
    const auto page = nlohmann::json::parse(fuzz::asText(data, size), nullptr, false);
    if (page.is_discarded()) return 0;
    app.addContacts();
    auto& store = *QV_ZPMessageObject::sharedInstance();
    store.getHistory(page, fuzz::kPeer);
    store.getHistory(page, fuzz::kRoom);
    // The entries one by one as records, as the import reads them.
    if (page.is_array())
        for (const auto& entry : page) {
            QV_ZPMessageObject one;
            (void)one.fromXmlDict(entry);
            QV_ZPMessageObject group;
            (void)group.fromGroupXmlDict(entry);
        }
    return 0;
}
