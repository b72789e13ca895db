#pragma once

// The desktop window's vendor app: the consent a vendor component asks
// (platform::VendorConsent: WeChat's or QQ's sign-in, WeChat Pay's
// payment) is an alert over the key window with the vendor's name, what it
// asks and two buttons, cancel (index 0) and allow or pay (index 1). A
// phone switches to the vendor's app for it. The account that consents is
// the signed-in user's id, or "desktop" before a sign-in. `install()`
// makes it the presenter of every consent (the desktop executable does so
// at start). Main thread only.
class ZPDesktopVendorConsent {
public:
    static void install();
};
