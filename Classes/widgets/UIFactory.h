#pragma once

#include "Color.h"

// Layout values, colours and fonts shared by the app's screens.
//
// One instance (sharedUIFactory()); main thread only.
class UIFactory {
public:
    static UIFactory& sharedUIFactory();
    // Every value back to its start.
    static void resetForTesting();

    // ---- card-style lists ------------------------------------------------------
    // The side margin of cards and lists, in points.
    double globelEdgeInset = 15;
    double cardCornerRadius = 8;
    platform::Color cardBorderColor = platform::Color::fromRgb(0xE5E5E5);
    // Points.
    double cardBorderWithd = 0.5;
    // The background behind cards, also the colour of the lines between rows.
    platform::Color globalBgColor = platform::Color::fromRgb(0xF2F2F2);

    // ---- unread badges ---------------------------------------------------------
    // Width and height of an unread badge, in points.
    double badgeWidthHeight = 17;
    platform::Color badgeBgColor = platform::Color::fromRgb(0xFF5651); // 255, 86, 81

    UIFactory(const UIFactory&) = delete;
    UIFactory& operator=(const UIFactory&) = delete;

private:
    UIFactory() = default;
};
