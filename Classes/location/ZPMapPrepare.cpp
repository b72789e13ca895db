/*
 * Passes the interface language and the build's tile settings to the shared renderer and tile
 * server.
 */
#include "ZPMapPrepare.h"

#include "AppPaths.h"
#include "BuildSettings.h"
#include "MapTileServer.h"
#include "MapViews.h"
#include "QV_ZPConstant.h"
#include "ZPMyTools.h"

void ZPMapPrepare() {
    platform::MapSurfaceView::sharedRenderer().setChineseNames(
        ZPMyTools::isChineseLanguage(QV_ZPConstant::sharedConstant().sysLanguage()));
    const std::string url = BuildSettings::shared().string("mapTileServerUrl");
    // Used only with a URL: without one the server is given an empty folder, so comparing this
    // path then would report a change.
    const std::string folder = platform::AppPaths::caches() + "/map-tiles";
    auto& server = platform::MapTileServer::shared();
    // Configured anew only on a change, so the tiles that failed stay failed.
    if (url != server.urlTemplate() || (!url.empty() && folder != server.folder()))
        server.configure(url, url.empty() ? std::string() : folder);
}
