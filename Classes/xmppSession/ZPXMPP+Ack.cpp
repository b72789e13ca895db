// The batched acknowledgement of received messages ("xmpp:zin:ack"): after
// each login the server is asked to switch it on; once it agrees, a
// one-second timer sends the ids of the messages the receive path has
// handled, at most 100 per stanza.

#include "ZPXMPP.h"

#include "Database.h"

#include "Log.h"
#include "RunLoop.h"
#include "TextUtf8.h"
#include "XmlElement.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPUserDbTransaction.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr const char* kAckNamespace = "xmpp:zin:ack";
// How long the enable request waits for its result.
constexpr double kEnableReplyTimeout = 30.0;
// Before the server has agreed, ids are kept (messages arrive right after
// the login, before the agreement) up to this many.
constexpr std::size_t kMaxQueuedBeforeEnabled = 10000;

// The text of an element and of everything under it.
std::string allText(const platform::XmlElement& element) {
    std::string text = element.text();
    for (const auto& child : element.children()) text += allText(child);
    return text;
}

} // namespace

struct ZPXMPP::Acknowledging {
    // The ids in poolSendIQ, for the duplicate check.
    std::unordered_set<std::string> queued;
};

void ZPXMPP::setUpAcknowledging() { acknowledging_ = std::make_shared<Acknowledging>(); }

void ZPXMPP::tearDownAcknowledging() {
    if (IQTimer) IQTimer->invalidate();
    IQTimer.reset();
    acknowledging_.reset();
}

void ZPXMPP::enableIQ() {
    platform::XmppStream* s = stream();
    if (!s || !s->isConnected()) {
        ZPLOG_DEBUG("acknowledgement: no connected stream to ask on");
        return;
    }
    const std::string domain = xmppDomain();
    platform::XmlElement iq = platform::XmlElement::iq("set", platform::xmppstanza::newId(), domain);
    iq.addChild("enable", kAckNamespace).setText("enable");

    // A reply after the session's tear-down does nothing.
    std::weak_ptr<Acknowledging> weak = acknowledging_;
    s->sendIq(iq, kEnableReplyTimeout, [this, weak, domain](std::optional<platform::XmlElement> reply) {
        if (!weak.lock()) return;
        if (!reply) {
            ZPLOG_INFO("acknowledgement: the server did not answer the enable request");
            return;
        }
        // The stream matched the reply to our request by its id; it must
        // also come from our own server and agree.
        const std::string from = reply->from();
        if (!from.empty() && !platform::equalIgnoringCase(from, domain)) {
            ZPLOG_WARN("acknowledgement: an enable reply from another address; ignored");
            return;
        }
        if (reply->type() != "result" || allText(*reply).find("enable") == std::string::npos) {
            ZPLOG_INFO("acknowledgement: the server did not switch the acknowledgement on");
            return;
        }
        enableMsgIQ = true;
        // One timer for the life of the session: the previous one stops.
        if (IQTimer) IQTimer->invalidate();
        IQTimer = platform::RunLoop::main().scheduleTimer(1.0, true, [this, weak] {
            if (weak.lock()) sendIQ();
        });
    });
}

void ZPXMPP::sendXMPPIQ(const std::string& messageId) {
    if (isAbsentText(messageId)) return;
    auto& queued = acknowledging_->queued;
    if (queued.size() != poolSendIQ.size()) queued = {poolSendIQ.begin(), poolSendIQ.end()};
    if (!enableMsgIQ && poolSendIQ.size() >= kMaxQueuedBeforeEnabled) return;
    if (!queued.insert(messageId).second) return;
    poolSendIQ.push_back(messageId);
}

void ZPXMPP::sendIQ() {
    IQNum = IQNum > 5 ? 0 : IQNum + 1;
    const bool full = poolSendIQ.size() >= kAckBatchSize;
    if (!full && !((IQNum == 5 || IQNum == 6) && !poolSendIQ.empty())) return;

    // Ids that cannot go out now wait for the next connected tick: dropped
    // ones would never be acknowledged.
    platform::XmppStream* s = stream();
    if (!s || !s->isConnected()) return;
    // The flush runs from the run loop, between units of work: a transaction
    // still open here outlived the work that began it, and whatever it
    // holds is not stored yet.
    if (db_ && db_->inTransaction()) {
        ZPLOG_ERROR("acknowledgement: a store transaction is open across a turn of the run loop; "
                    "the acknowledgement waits for the next round");
        return;
    }

    const std::size_t count = std::min(poolSendIQ.size(), kAckBatchSize);
    std::string ids;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) ids += ',';
        ids += poolSendIQ[i];
    }
    // Once acknowledged, the server forgets these messages, so what was
    // stored for them must survive a power loss and not only a killed
    // process: a checkpoint syncs the write-ahead log to the disk first.
    if (db_ && !zpuserdb::checkpoint(*db_))
        ZPLOG_WARN("acknowledgement: could not sync the store before acknowledging");
    platform::XmlElement iq = platform::XmlElement::iq("set", "", xmppDomain());
    iq.addChild("id").setText(platform::xmppstanza::newId());
    iq.addChild("body", kAckNamespace).setText(ids);
    if (!s->send(iq)) return;

    auto& queued = acknowledging_->queued;
    for (std::size_t i = 0; i < count; ++i) queued.erase(poolSendIQ[i]);
    poolSendIQ.erase(poolSendIQ.begin(), poolSendIQ.begin() + static_cast<std::ptrdiff_t>(count));
}
