/*
 * Runs the base screen's own loading first, then paints the view's background plain white.
 */
#include "QV_GKDYBase_QVViewController.h"

#include "Color.h"
#include "View.h"

QV_GKDYBase_QVViewController::QV_GKDYBase_QVViewController() = default;

void QV_GKDYBase_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::whiteColor());
}
