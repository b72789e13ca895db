// The gradient under a view's content (it needs the view layer).
#include "QV_SkinManage.h"

#include "ImageView.h"
#include "Screen.h"

void QV_SkinManage::setViewGradientWithView(const std::shared_ptr<platform::View>& view,
                                            int gradientDirection) const {
    if (!view) return;
    const platform::Size size = view->bounds().size;
    // Unit start and end points; any other direction keeps top to bottom.
    platform::Point start{0.5, 0}, end{0.5, 1};
    switch (gradientDirection) {
    case 1: start = {0.5, 1}, end = {0.5, 0}; break;
    case 2: start = {0, 0.5}, end = {1, 0.5}; break;
    case 3: start = {1, 0.5}, end = {0, 0.5}; break;
    default: break;
    }
    auto layer = std::make_shared<platform::ImageView>(platform::Rect(0, 0, size.width, size.height));
    layer->setUserInteractionEnabled(false);
    layer->setAccessibilityLabel("gradient");
    if (!size.isEmpty()) {
        layer->setImage(platform::Image::linearGradient(
            size, {themeStartColor_, themeEndColor_}, {start.x * size.width, start.y * size.height},
            {end.x * size.width, end.y * size.height}, platform::Screen::scale()));
    }
    view->insertSubview(layer, 0);
}
