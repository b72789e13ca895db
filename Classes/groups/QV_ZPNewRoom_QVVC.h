#pragma once

#include "TGBaseViewController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
} // namespace platform
class QV_RoomData;
class QV_ZPRoomObject;
class ZPAddressBook;
class ZPGroupCreation;

// The create-group form: the group's name (roomName, which the opener may
// preset), its description and me as its creator, and the create button.
// Creating makes the chat room under a new JID and registers the group
// ("room/add", category 510 for a group of phone contacts, isAddressBook,
// else 0); once the server agrees, the group's row is stored, the friend
// picker is pushed to add the first members (the phone contacts of
// addressBookArr, all ticked, for isAddressBook) and the form closes. A
// blank name is refused before anything is made; a refusal of "room/add"
// destroys the chat room and leaves the form as it was. Create, set the
// fields, init(), push. Main thread only.
class QV_ZPNewRoom_QVVC : public TGBaseViewController {
public:
    QV_ZPNewRoom_QVVC() : TGBaseViewController(kScreenDefaults) {}
    void init();

    static constexpr std::size_t kNameLimit = 30;         // UTF-16 units
    static constexpr std::size_t kDescriptionLimit = 100; // weighted length
    static constexpr int kPhoneContactsCategory = 510;
    static constexpr double kRowHeight = 50;

    bool isAddressBook = false;
    std::vector<std::shared_ptr<ZPAddressBook>> addressBookArr;
    std::shared_ptr<QV_RoomData> room;
    std::shared_ptr<platform::TextField> roomName;
    std::shared_ptr<platform::TextField> desc;
    std::shared_ptr<platform::Label> userName;
    std::shared_ptr<platform::Button> createButton;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    // The description's length in UTF-16 units after the last accepted
    // edit.
    std::size_t descLength = 0;

    // The name's limit: past kNameLimit units it is cut back to them (never
    // inside a character) with "ZP_CannotEnterMore".
    void textLong12();
    // The description's limit: past kDescriptionLimit (getTextLength) it is
    // cut back to its first descLength units with "ZP_CannotEnterMore".
    void textLong32();
    // UTF-8 bytes - (bytes - UTF-16 units) / 2: one for ASCII, two for a
    // Chinese character.
    static std::size_t getTextLength(const std::string& text);

    // The create button.
    void onInsert();

    // The creation under way.
    std::shared_ptr<ZPGroupCreation> creation;

private:
    void roomAdded();
};
