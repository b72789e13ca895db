#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <optional>
#include <string>

// The bubble of a built-in sticker (type 5): a GIF of the app's own sticker
// set ("gif.bundle" among the resources, named by the message's content),
// playing in a square a third of the screen wide. The bubble button takes
// the sticker's frame, so the long-press menu and the marks work on it; a
// tap does nothing. A name that would leave the sticker folder is refused
// (an empty square). Main thread only.
class QV_ZPGif_QVCell : public QV_ZPBaseChat_QVCell {
public:
    // The sticker folder among the app's resources.
    static constexpr const char* kStickerBundle = "gif.bundle";

    explicit QV_ZPGif_QVCell(std::string reuseIdentifier);
    ~QV_ZPGif_QVCell() override;
    std::string className() const override { return "QV_ZPGif_QVCell"; }

    // The sticker, made anew on every fill.
    std::shared_ptr<platform::ImageView> gif;

    void creatUI() override {}
    void setCellData() override;
    void didTouch(platform::Button&) override {}
    static double getChatCellHeight(Msg& msg);

    // The sticker file a content names: the last path component inside the
    // sticker folder; nullopt for a name with a ".." component, a
    // backslash, a control character, or none at all.
    static std::optional<std::string> stickerPath(const std::string& content);
};
