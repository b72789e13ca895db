/*
 * Ties the shared download manager to whoever is signed in: manager() works out the user's folder
 * first and binds a database only when there is one.
 */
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
    // The id becomes a path component, so one that is no plain file name, or is missing, gives no
    // folder.
    if (!platform::FileSystem::isPlainFileName(id)) return {};
    return platform::AppPaths::documents() + "/" + id + "/Download";
}

platform::DownloadManager& ZPDownloads::manager() {
    auto& downloads = platform::DownloadManager::shared();
    const std::string where = folder();
    if (where.empty()) {
        // Replaces the binding of a user who has since signed out.
        downloads.configure(nullptr, {});
        return downloads;
    }
    const auto& me = ZPServer::sharedServer().myself;
    auto database = ZPXMPP::sharedInstance().openUserDb(me->userId);
    // A database that cannot be opened just now stops no download of the
    // same user.
    if (!database && downloads.folder() == where) return downloads;
    downloads.configure(std::move(database), where);
    return downloads;
}
