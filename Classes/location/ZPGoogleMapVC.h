#pragma once

#include "ZPLocationVC.h"

#include <string>

// The location screen on the other map service, chosen when the user's
// map setting asks for it. Create, set the entry fields, init(), push.
class ZPGoogleMapVC : public ZPLocationVC {
protected:
    std::string screenTitle() const override;
};
