#include "ZPDownloads.h"

#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "QV_ZPUserObject.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

std::string ZPDownloads::folder() {
    const auto& me = ZPServer::sharedServer().myself;
    const std::string id = me ? me->userId : std::string();
    if (!platform::FileSystem::isPlainFileName(id) || id == "..") return {};
    return platform::AppPaths::documents() + "/" + id + "/Download";
}

platform::DownloadManager& ZPDownloads::manager() {
    auto& downloads = platform::DownloadManager::shared();
    const std::string where = folder();
    if (where.empty()) {
        downloads.configure(nullptr, {});
        return downloads;
    }
    const auto& me = ZPServer::sharedServer().myself;
    downloads.configure(ZPXMPP::sharedInstance().openUserDb(me->userId), where);
    return downloads;
}
