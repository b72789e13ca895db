/*
 * Carries a composer from presentation to its single answer: present() hands it to the registered
 * presenter, and the first send, cancel or fail after that passes through finish() to onFinish.
 * The sending ability and the presenter live in one process-wide slot. Composers must be held by a
 * shared_ptr, because both steps call shared_from_this().
 */
#include "MessageComposer.h"

#include "Log.h"

namespace platform {

namespace {

struct ComposerSlot {
    bool canSend = true;
    MessageComposer::Presenter presenter;
};

ComposerSlot& composerSlot() {
    static ComposerSlot slot;
    return slot;
}

} // namespace

bool MessageComposer::canSendText() { return composerSlot().canSend; }

void MessageComposer::setCanSendText(bool can) { composerSlot().canSend = can; }

void MessageComposer::setPresenter(Presenter presenter) { composerSlot().presenter = std::move(presenter); }

bool MessageComposer::present() {
    auto& slot = composerSlot();
    if (presented_) return false;
    if (!slot.canSend) {
        ZPLOG_WARN("text composer: this device cannot send text messages");
        return false;
    }
    if (!slot.presenter) {
        ZPLOG_WARN("text composer: nothing is registered to show it");
        return false;
    }
    // Set before the presenter runs, so that an answer given inside its call already passes the
    // check in finish().
    presented_ = true;
    // The presenter may be replaced while it runs.
    const Presenter presenter = slot.presenter;
    presenter(shared_from_this());
    return true;
}

void MessageComposer::finish(Result result) {
    if (!presented_ || finished_) return;
    finished_ = true;
    // Keeps the composer alive through onFinish, even when the callback drops the last other
    // reference.
    auto keep = shared_from_this();
    if (onFinish) onFinish(*this, result);
}

void MessageComposer::send() { finish(Result::Sent); }

void MessageComposer::cancel() { finish(Result::Cancelled); }

void MessageComposer::fail() { finish(Result::Failed); }

void MessageComposer::resetForTesting() { composerSlot() = ComposerSlot{}; }

} // namespace platform
