// The message body: JSON text as the XMPP session reads it from a stanza's
// body (enciphered contents included), the record it makes stored in the
// signed-in user's database, and the body the record writes when it is sent
// on enciphered, read back.

#include "FuzzApp.h"

#include "QV_ZPMessageObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::App app;
    auto received = std::make_shared<QV_ZPMessageObject>();
    if (!received->fromBodyText(fuzz::asText(data, size))) return 0;

    auto forwarded = received->copy();
    forwarded->isEncrypt = 1;
    const std::string body = forwarded->toBodyText();
    QV_ZPMessageObject back;
    fuzz::check(back.fromBodyText(body), "the body a record writes reads back as a body");

    received->insert();
    return 0;
}
