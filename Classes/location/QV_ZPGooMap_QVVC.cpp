#include "QV_ZPGooMap_QVVC.h"

#include "View.h"

std::shared_ptr<QV_ZPGooMap_QVVC> QV_ZPGooMap_QVVC::initWithFrame(const platform::Rect& frame, int32_t type) {
    auto screen = std::make_shared<QV_ZPGooMap_QVVC>();
    screen->dataType = type;
    screen->view()->setFrame(frame);
    return screen;
}

void QV_ZPGooMap_QVVC::getDataByCurrentLocation() {}
