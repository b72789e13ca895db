#include "XmppContext.h"

#include "Log.h"
#include "XmppStanza.h"

#include <strophe.h>

namespace platform {

namespace {

void forwardLog(void*, xmpp_log_level_t level, const char* area, const char* msg) {
    const char* a = area ? area : "strophe";
    if (level < XMPP_LEVEL_WARN && !logger().should_log(spdlog::level::debug)) return;
    // What people wrote stays out of the log.
    const std::string m = xmppstanza::withBodiesHidden(msg ? msg : "");
    if (level >= XMPP_LEVEL_WARN) {
        ZPLOG_WARN("libstrophe {}: {}", a, m);
    } else {
        ZPLOG_DEBUG("libstrophe {}: {}", a, m);
    }
}

xmpp_log_t gLog{forwardLog, nullptr};

} // namespace

_xmpp_ctx_t* XmppContext::shared() {
    // Never freed: stanzas handed out to callers may live until exit.
    static xmpp_ctx_t* ctx = [] {
        xmpp_initialize();
        return xmpp_ctx_new(nullptr, &gLog);
    }();
    return ctx;
}

} // namespace platform
