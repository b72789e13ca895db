#pragma once

#include "ZPPickerScreen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class TextField;
}
class QV_RoomData;
class QV_ZPRoomObject;
class QV_ZPUserObject;

// The friend picker: the stored friends (and me first, with isShowMySelf)
// in one section, a search field above them, several to choose. The
// confirm button hands the picker to didSelect with the choice in `set`
// and closes it. Create, set the entry fields, init(), push.
class QV_ZPSelectFriends_QVVC : public ZPPickerScreen {
public:
    void init();

    // ---- entry fields
    std::shared_ptr<QV_RoomData> room;
    bool isNewRoom = false;
    std::shared_ptr<QV_ZPUserObject> forRoomUser;
    bool isShowMySelf = false;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    std::weak_ptr<void> delegate;
    std::function<void(QV_ZPSelectFriends_QVVC& picker)> didSelect;

    // ---- read back by didSelect
    // The chosen entries as section x 1000 + row: of searchArray (section
    // 0) while the search field holds text, else of letterResultArr.
    std::vector<int64_t> set;
    std::shared_ptr<platform::TextField> seekTextField;
    std::vector<std::shared_ptr<QV_ZPUserObject>> searchArray;
    std::vector<std::vector<std::shared_ptr<QV_ZPUserObject>>> letterResultArr;

    // Lists the friends whose name holds the search field's text (all of
    // them for an empty field); the choice starts again.
    void searchFriends();

    static constexpr double kSearchHeight = 44;

protected:
    void didTapRow(std::size_t index) override;
    void didConfirm() override;
};
