/*
 * Holds one shared set of layout values, built on first use and never destroyed.
 */
#include "UIFactory.h"

UIFactory& UIFactory::sharedUIFactory() {
    static UIFactory* instance = new UIFactory();
    return *instance;
}

void UIFactory::resetForTesting() {
    auto& f = sharedUIFactory();
    const UIFactory fresh;
    // Copy assignment is deleted, so a new field needs its own line here.
    f.globelEdgeInset = fresh.globelEdgeInset;
    f.cardCornerRadius = fresh.cardCornerRadius;
    f.cardBorderColor = fresh.cardBorderColor;
    f.cardBorderWithd = fresh.cardBorderWithd;
    f.globalBgColor = fresh.globalBgColor;
    f.badgeWidthHeight = fresh.badgeWidthHeight;
    f.badgeBgColor = fresh.badgeBgColor;
}
