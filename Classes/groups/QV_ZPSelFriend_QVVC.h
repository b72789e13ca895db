#pragma once

#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Button;
}
class QV_RoomData;
class memberData;

// The member picker of a group, so far in its least form: the mention
// picker (type kTypeMention), a list of the room's members below the
// header bar, one row per member with the member's name. For the room's
// owner and administrators the list starts with the all-members entry
// (userId 0, idStr the room JID, the name "ZP_AtALL", role 10). A tapped
// row calls didSelect with the delegate and the member, then the picker
// closes. The members are the room's loaded ones (`room->members`), the
// signed-in user left out.
//
// Create it with std::make_shared, set `room` (with its roomJid), `type`,
// `delegate` and `didSelect`, call init(), then push it. Main thread only.
class QV_ZPSelFriend_QVVC : public TGBaseViewController {
public:
    static constexpr int kTypeMention = 1;
    static constexpr double kRowHeight = 50;
    static constexpr int kEveryoneRole = 10;

    QV_ZPSelFriend_QVVC();
    ~QV_ZPSelFriend_QVVC() override;

    std::shared_ptr<QV_RoomData> room;
    int type = 0;
    std::weak_ptr<ZPSelectorTarget> delegate;
    std::function<void(ZPSelectorTarget&, const std::shared_ptr<memberData>&)> didSelect;

    void init();

    // The all-members entry of a room JID.
    static std::shared_ptr<memberData> everyoneEntry(const std::string& roomJid);
    // A member's name in the list: the name card, else the nickname.
    static std::string shownName(const memberData& member);

    // The listed members, in order, and their rows.
    std::vector<std::shared_ptr<memberData>> array;
    std::vector<std::shared_ptr<platform::Button>> rows;

    // The row at that index was tapped.
    void selectRow(size_t index);
};
