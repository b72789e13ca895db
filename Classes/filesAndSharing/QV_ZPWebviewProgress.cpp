#include "QV_ZPWebviewProgress.h"

QV_ZPWebviewProgress::QV_ZPWebviewProgress(platform::Rect frame) : platform::View(frame) {
    setHidden(true);
    setBackgroundColor(platform::Color::whiteColor());
}

void QV_ZPWebviewProgress::setLineColor(platform::Color color) {
    lineColor_ = color;
    setBackgroundColor(color);
}

void QV_ZPWebviewProgress::startLoadingAnimation() { setHidden(false); }

void QV_ZPWebviewProgress::endLoadingAnimation() { setHidden(true); }
