// The information page's member list and removal screen: the page opens
// them itself unless its opener chose otherwise, and hears back through
// small delegates that hold it weakly.
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_DeleteRoomMembers_ViewController.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "ZPNavigation.h"

#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace {

// The rename list's new names, and members gone from either screen.
class RoomMemberPageListener : public QV_ZPRoomMemberList_QVVCDelegate, public DeleteRoomMembersDelegate {
public:
    // The page keeps this listener alive through listListener_ and the callbacks set below, so a
    // strong pointer back to the page would form a cycle and neither would be freed.
    explicit RoomMemberPageListener(std::weak_ptr<platform::ViewController> page) : page_(std::move(page)) {}

    void roomMemberListDelMember(QV_ZPRoomMemberList_QVVC&, const std::shared_ptr<memberData>&) override { changed(); }
    void roomMemberListDelMembers(QV_ZPRoomMemberList_QVVC&, const std::vector<std::string>&) override { changed(); }
    void roomMemberListAddNotesVC(QV_ZPRoomMemberList_QVVC&, const QV_ZPRoomMemberRename& rename) override {
        auto page = this->page();
        if (!page) return;
        int64_t userId = 0;
        const char* end = rename.userId.data() + rename.userId.size();
        // The id must parse to its last character. "12a" stops at the "a", short of end, and the
        // rename is dropped.
        if (std::from_chars(rename.userId.data(), end, userId).ptr != end) return;
        page->renameMember(userId, rename.value);
    }
    void deleteRoomMembers(QV_DeleteRoomMembers_ViewController&, const std::vector<std::string>&) override { changed(); }

private:
    QV_ZPRoomMember_QVVC* page() const {
        auto page = page_.lock();
        // The cast holds because openListsByDefault() builds the listener from the page's own
        // weak_from_this(); no other kind of controller may be passed in.
        return page ? static_cast<QV_ZPRoomMember_QVVC*>(page.get()) : nullptr;
    }
    void changed() {
        if (auto* page = this->page()) page->membersDidChange();
    }

    std::weak_ptr<platform::ViewController> page_;
};

const char* memberListTitleKey(int type) {
    switch (type) {
    case 2: return "ZP_SilenceOfGroupMembers";
    case 4: return "ZP_ModifyFullNickname";
    default: return "ZP_GroupMembers";
    }
}

} // namespace

void QV_ZPRoomMember_QVVC::openListsByDefault() {
    // weak_from_this() needs a page already owned by a shared_ptr; in the constructor it would be
    // empty and the callbacks would do nothing.
    auto listener = std::make_shared<RoomMemberPageListener>(weak_from_this());
    listListener_ = listener;
    // An opener's own callback wins, provided it is set before init() gets here.
    if (!onOpenMemberList)
        onOpenMemberList = [listener](QV_ZPRoomMember_QVVC& page, int type) {
            auto list = std::make_shared<QV_ZPRoomMemberList_QVVC>();
            list->room = page.qv_room;
            list->type = static_cast<uint64_t>(type);
            // Other list types get no delegate here, so what happens in them does not reach this
            // page through the listener.
            if (type == static_cast<int>(QV_ZPRoomMemberList_QVVC::kTypeRename)) list->delegate = listener;
            list->init();
            list->setTitle(localized(memberListTitleKey(type)));
            ZPNavigation::push(list);
        };
    if (!onOpenRemoveMembers)
        onOpenRemoveMembers = [listener](QV_ZPRoomMember_QVVC& page) {
            auto removal = std::make_shared<QV_DeleteRoomMembers_ViewController>();
            removal->room = page.qv_room;
            // joinedRoom() may join the room at this moment, and gives null when the room has no
            // jid.
            removal->chatRoom = page.joinedRoom();
            removal->delegate = listener;
            removal->init();
            ZPNavigation::push(removal);
        };
}
