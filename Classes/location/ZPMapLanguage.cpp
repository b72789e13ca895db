/*
 * Tells the shared map renderer whether the interface language is a Chinese one.
 */
#include "ZPMapLanguage.h"

#include "MapViews.h"
#include "QV_ZPConstant.h"
#include "ZPMyTools.h"

void ZPMapFollowInterfaceLanguage() {
    platform::MapSurfaceView::sharedRenderer().setChineseNames(
        ZPMyTools::isChineseLanguage(QV_ZPConstant::sharedConstant().sysLanguage()));
}
