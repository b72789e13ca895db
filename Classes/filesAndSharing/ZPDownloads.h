#pragma once

#include "DownloadManager.h"

#include <string>

// The signed-in user's downloads: the platform's download manager bound to
// the user's database (ZPXMPP::openUserDb) and the folder
// <home>/Documents/<user id>/Download. Every call binds it again when the
// user has changed; with nobody signed in (or an id that cannot name a
// folder) it keeps no receipts and downloads nothing. Main thread only.
class ZPDownloads {
public:
    static platform::DownloadManager& manager();
    // The folder for the signed-in user; "" when there is none.
    static std::string folder();
};
