#pragma once

struct _xmpp_ctx_t;

namespace platform {

// The process's one libstrophe context for stanza work: every XmlElement
// built or parsed here allocates through it. Created on first use
// (xmpp_initialize + xmpp_ctx_new) with a logger that forwards libstrophe's
// messages to ZPLOG_DEBUG / ZPLOG_WARN, and kept for the life of the process
// so that no stanza can outlive its context. Main thread only.
class XmppContext {
public:
    static _xmpp_ctx_t* shared();
};

} // namespace platform
