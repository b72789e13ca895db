#pragma once

#include <memory>

// The multi-device presence object of the XMPP session: the signed-in
// user's other devices and their online flags. The API client holds it from
// login on. Main thread only.
class ZPMultipleLogin {
public:
    static std::shared_ptr<ZPMultipleLogin> sharedInstance();
};
