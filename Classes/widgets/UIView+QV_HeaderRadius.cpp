/*
 * Both entry points end in radiusWithAngle(), so clipping and radius are set together; the avatar
 * variant swaps in the factory's radius.
 */
#include "UIView+QV_HeaderRadius.h"

#include "UIFactory.h"
#include "View.h"

void UIView_QV_HeaderRadius::radiusWithAngle(platform::View& view, double radius) {
    view.setClipsToBounds(true);
    view.setCornerRadius(radius);
}

void UIView_QV_HeaderRadius::headRadiusWithAngle(platform::View& view, double /*radius*/) {
    radiusWithAngle(view, UIFactory::sharedUIFactory().headViewCornerRadius);
}
