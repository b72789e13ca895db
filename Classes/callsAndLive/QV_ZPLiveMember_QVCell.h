#pragma once

// One avatar in the live room's strip of members: the member's thumbnail,
// rounded like every avatar, the placeholder until it has loaded (also
// when the cell is reused). Taps belong to the strip. Main thread only.

#include "CollectionViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
}
class QV_ZPLiveMem_QVObject;

class QV_ZPLiveMember_QVCell : public platform::CollectionViewCell {
public:
    static constexpr double kAvatarSide = 33;
    static constexpr const char* kAvatarPlaceholder = "avatar_normal";

    explicit QV_ZPLiveMember_QVCell(std::string reuseIdentifier = {});
    std::string className() const override { return "QV_ZPLiveMember_QVCell"; }

    // Shows the member's thumbnail by its user id and nickname; nothing
    // given shows the placeholder.
    void setLiveMemberCelldata(const std::shared_ptr<QV_ZPLiveMem_QVObject>& member);

    std::shared_ptr<platform::ImageView> headImg;
};
