#pragma once

// One room in the list of live rooms: the anchor's picture as a cover, the
// title (the name, " : " and the notice when there is one), the anchor's
// avatar and nickname, the creation time, the head count and the mark of a
// room that is live; a delete button the list shows on a long press. An
// anchor without a picture keeps the cover's placeholder, and the avatar
// shows the tile of the anchor's nickname. The
// views are made once, from the cell's size; every fill sets all of them,
// so a reused cell shows nothing of its previous room. Taps belong to the
// list. Main thread only.

#include "CollectionViewCell.h"
#include "ZPSelector.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class Font;
struct Color;
} // namespace platform
class QV_ZPImageView;

class QV_ZPLive_QVCell : public platform::CollectionViewCell {
public:
    // The band under the cover: title, avatar, nickname, time, count.
    static constexpr double kInfoBandHeight = 60;
    static constexpr double kAvatarSide = 33;
    static constexpr double kDeleteSide = 30;
    static constexpr const char* kCoverPlaceholder = "loading";
    static constexpr const char* kAvatarPlaceholder = "avatar_normal";
    static constexpr const char* kDeleteImage = "delete";
    static constexpr const char* kTimeUnfilled = "--:--";
    static constexpr const char* kCountUnfilled = "1w";
    // The room item's "status" while the room is live.
    static constexpr int kStatusLive = 1;
    // The band's texts end this far from the cell's right edge.
    static constexpr double kRightMargin = 5;

    explicit QV_ZPLive_QVCell(platform::Rect frame, std::string reuseIdentifier = {});
    std::string className() const override { return "QV_ZPLive_QVCell"; }

    // Fills the cell from a room item of the list reply; anything but a
    // dictionary is ignored.
    void doRefreshNearExpert(const nlohmann::json& room);
    // A head count as the list and the room show it: the number and the
    // word for one person or for more.
    static std::string countText(int64_t count);
    static std::shared_ptr<platform::Label> labelWithTitle(const std::string& title, const platform::Color& textColor,
                                                           const platform::Font& font);

    std::shared_ptr<platform::ImageView> coverView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<QV_ZPImageView> headImg;
    std::shared_ptr<platform::Label> nickNameLabel;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::Label> countLabel;
    std::shared_ptr<platform::Label> livinglabel;
    std::shared_ptr<platform::Button> qv_btnDelete;

    // Handed to headImg on every fill: whom a tap on the avatar reports to.
    std::weak_ptr<ZPSelectorTarget> delegate;
    ZPDelegateSelector didTouch;
};
