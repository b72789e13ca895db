#include "JJHeadersConfig.h"

#include "Log.h"

JJHeadersConfig& JJHeadersConfig::share() {
    // Made once (a function-local static is initialised under a once-only
    // guard) and never destroyed.
    static JJHeadersConfig* instance = new JJHeadersConfig();
    return *instance;
}

void JJHeadersConfig::resetForTesting() { share().headerClipHalfAngle_ = kDefaultHeaderClipHalfAngle; }

void JJHeadersConfig::setHeaderClipHalfAngle(double degrees) {
    if (!(degrees >= 0 && degrees < 90)) {
        ZPLOG_WARN("JJHeadersConfig: refusing a notch half-angle of {} degrees (it must lie in [0, 90))", degrees);
        return;
    }
    headerClipHalfAngle_ = degrees;
}
