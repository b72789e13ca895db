#pragma once

// Message delivery receipts (XEP-0184, namespace "urn:xmpp:receipts") on a
// message stanza: the empty <request/> a sender adds, and the
// <received id="..."/> a receiver answers with.

#include "XmlElement.h"

#include <optional>
#include <string>

// The message has a <request/> child of the receipts namespace.
bool hasReceiptRequest(const platform::XmlElement& message);
// The message has a <received/> child of the receipts namespace.
bool hasReceiptResponse(const platform::XmlElement& message);
// The "id" of that <received/> child; nullopt when there is no such child or
// it carries no id.
std::optional<std::string> receiptResponseID(const platform::XmlElement& message);
// The receipt for `message`: a new <message/> whose only child is
// <received/> with the message's id (no "id" when the message has none),
// with the message's "type", addressed to its sender's full JID; for a
// "groupchat" message to the room (the sender's bare JID) with type
// "groupchat". No "from" and no "id" of its own: the stream adds the sender.
platform::XmlElement generateReceiptResponse(const platform::XmlElement& message);
// Appends a receipt request (none is added when one is there).
void addReceiptRequest(platform::XmlElement& message);
