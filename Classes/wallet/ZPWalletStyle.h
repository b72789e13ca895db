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

    // ---- the orders', coins' and top-up screens
    // Their backgrounds and bars (0xF5F6FA).
    static constexpr platform::Color kWalletPaleBackground{245 / 255.0, 246 / 255.0, 250 / 255.0, 1.0};
    // Lines between their rows and parts (0xDBE0E7).
    static constexpr platform::Color kWalletListLine{219 / 255.0, 224 / 255.0, 231 / 255.0, 1.0};
    // Prompts, details and prices beside a title (0x8292B3).
    static constexpr platform::Color kWalletPromptText{130 / 255.0, 146 / 255.0, 179 / 255.0, 1.0};
    // Notes under a title, and the order tabs not chosen (0x666666).
    static constexpr platform::Color kWalletNoteText{102 / 255.0, 102 / 255.0, 102 / 255.0, 1.0};
    // The chosen order tab and the link to the orders (0x2C2F36).
    static constexpr platform::Color kWalletTabText{44 / 255.0, 47 / 255.0, 54 / 255.0, 1.0};
    // Their buttons (0x007EFF).
    static constexpr platform::Color kWalletActionBlue{0 / 255.0, 126 / 255.0, 255 / 255.0, 1.0};
    // The boxes round an amount or a note (0xF7F7F7).
    static constexpr platform::Color kWalletBoxFill{247 / 255.0, 247 / 255.0, 247 / 255.0, 1.0};

    // ---- the money screens
    // The background of the top-up, transfer and withdrawal screens (0xEFEFF4).
    static constexpr platform::Color kWalletListBackground{239 / 255.0, 239 / 255.0, 244 / 255.0, 1.0};
    // Light texts: hints, the time lines, a secondary button (0x999999).
    static constexpr platform::Color kWalletLightText{153 / 255.0, 153 / 255.0, 153 / 255.0, 1.0};
    // Placeholders, notices and statuses (0x969696).
    static constexpr platform::Color kWalletHintText{150 / 255.0, 150 / 255.0, 150 / 255.0, 1.0};
    // A red packet's send button and switch, a form's required mark (0xED6350).
    static constexpr platform::Color kWalletPacketRed{237 / 255.0, 99 / 255.0, 80 / 255.0, 1.0};
    // Buttons filled green: to finish a transfer, to withdraw (0x1AAD19).
    static constexpr platform::Color kWalletConfirmGreen{26 / 255.0, 173 / 255.0, 25 / 255.0, 1.0};
    // Links, and the texts of the buttons that confirm or send (0x383893).
    static constexpr platform::Color kWalletLinkBlue{56 / 255.0, 56 / 255.0, 147 / 255.0, 1.0};
    // The bank top-up's steps and the collect screen's links (0x108EE9).
    static constexpr platform::Color kWalletStepBlue{16 / 255.0, 142 / 255.0, 233 / 255.0, 1.0};
    // A notice band: its fill and its text (0xFEFCEC, 0xF76A24).
    static constexpr platform::Color kWalletNoticeFill{254 / 255.0, 252 / 255.0, 236 / 255.0, 1.0};
    static constexpr platform::Color kWalletNoticeText{247 / 255.0, 106 / 255.0, 36 / 255.0, 1.0};
};
