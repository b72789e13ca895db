#pragma once

// The wallet's own colours by name, on top of the house style: the values
// that more than one wallet screen paints. A colour of the house is named
// in ZPHouseStyle.h; one that a single view uses stays with that view.

#include "Color.h"
#include "ZPHouseStyle.h"

struct ZPWalletStyle {
    // Titles and amounts of the wallet's lists and forms (0x333333).
    static constexpr platform::Color kWalletDarkText{51 / 255.0, 51 / 255.0, 51 / 255.0, 1.0};
    // The rules between a password form's parts (0xE5E5E5).
    static constexpr platform::Color kWalletRuleLine{229 / 255.0, 229 / 255.0, 229 / 255.0, 1.0};
    // The border of a password's digit boxes (0xCCCCCC).
    static constexpr platform::Color kWalletBoxBorder{204 / 255.0, 204 / 255.0, 204 / 255.0, 1.0};
};
