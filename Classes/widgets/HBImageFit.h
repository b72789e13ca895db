#pragma once

#include "Geometry.h"

// How a picture of w x h points sits full screen in a view of W x H: the
// rule the image browser's pages and the zoom transition share. With the
// single-precision ratios r = h / w and R = H / W, a picture relatively
// wider than the view and wider than it takes the view's width, one
// relatively taller (or as tall) and taller than the view takes its height,
// and any other keeps its own size; it is centred. `doubleTapScale` is the
// factor that makes the fitted picture fill the view's height (a wide
// picture) or its width (any other). A picture or view without area gets
// an empty frame and the factor 1.
struct HBImageFit {
    platform::Rect frame;
    float doubleTapScale = 1;

    static HBImageFit into(platform::Size picture, platform::Size view) {
        const double w = picture.width, h = picture.height, W = view.width, H = view.height;
        if (!(w > 0 && h > 0 && W > 0 && H > 0)) return {platform::Rect(W > 0 ? W / 2 : 0, H > 0 ? H / 2 : 0, 0, 0), 1};
        const float r = static_cast<float>(h) / static_cast<float>(w);
        const float R = static_cast<float>(H) / static_cast<float>(W);
        double fw = w, fh = h;
        float scale = 1;
        if (r < R && w > W) {
            fw = W;
            fh = r * W;
            scale = static_cast<float>(H / (r * W));
        } else if (r >= R && h > H) {
            fw = H / r;
            fh = H;
            scale = static_cast<float>(W / (H / r));
        } else {
            scale = static_cast<float>(W / w);
        }
        const double x = W > fw ? (W - fw) / 2 : 0;
        const double y = H > fh ? (H - fh) / 2 : 0;
        return {platform::Rect(x, y, fw, fh), scale};
    }
};
