#include "QV_ZPLocation.h"

#include "Log.h"
#include "RunLoop.h"

namespace {

// This machine has no positioning hardware and no address lookup service is
// configured yet: every request ends with a failure the delegate hears about
// on the next turn of the run loop, never with an invented position.
void reportUnavailable(QV_ZPLocation& location, const char* what) {
    ZPLOG_INFO("location: {} is not available on this device", what);
    std::weak_ptr<QV_ZPLocation> self = location.weak_from_this();
    platform::RunLoop::main().post([self] {
        auto l = self.lock();
        if (!l) return;
        if (auto d = l->delegate.lock()) d->locationDidFail(*l, "location is not available");
    });
}

} // namespace

void QV_ZPLocation::locationStart() { reportUnavailable(*this, "device location"); }

void QV_ZPLocation::getLocationWithIp() { reportUnavailable(*this, "location by address"); }
