#pragma once

#include <string>

namespace platform {
class Database;
}

namespace devserver {

// The tables of collected stickers and sticker packs, and the stack's own
// packs of animated GIFs: rows added once, pictures drawn into
// <uploadFolder>/files/stickers/<pack id>/ when they are missing (served
// there like uploads). Throws std::runtime_error.
void openStickerStore(platform::Database& db, const std::string& uploadFolder);

} // namespace devserver
