#include "QV_ZPLocMap_QVVC.h"

#include "View.h"

std::shared_ptr<QV_ZPLocMap_QVVC> QV_ZPLocMap_QVVC::initWithFrame(const platform::Rect& frame, int32_t type) {
    auto screen = std::make_shared<QV_ZPLocMap_QVVC>();
    screen->dataType = type;
    screen->view()->setFrame(frame);
    return screen;
}

void QV_ZPLocMap_QVVC::getDataByCurrentLocation() {}
