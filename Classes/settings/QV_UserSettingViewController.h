#pragma once

#include "AppDelegateHooks.h"
#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class Switch;
} // namespace platform
class QV_ZPUserObject;
class ZPFriendRemarkSave;

// One person's settings page, opened by the profile page's more button:
// the note-and-labels entry, for a friend who has not blacked the user the
// black-list switch and the delete row, and the report entry.
//
// The black-list switch sends "friends/blacklist/add", delete (after the
// confirmation) "friends/delete"; once the server took either, the
// friend-request message 507 or 505 goes to the person and the page closes:
// the relation changes on that message's receipt (QV_ZPFriendObject) and
// the profile page beneath shows it. A refusal leaves the page open with
// the client's message and sends nothing.
//
// Create it with std::make_shared, set the qv_ entries, init(), push.
// Main thread only.
class QV_UserSettingViewController : public TGBaseViewController, public AppAlertDelegate {
public:
    static constexpr double kCardTop = 16;
    static constexpr double kCardGap = 16;
    static constexpr double kRowHeight = 55;
    static constexpr double kSwitchRight = 73;
    static constexpr double kSwitchTop = 6;
    static constexpr long kDeleteAlertTag = 1;
    static constexpr const char* kArrowImage = "QV_Back";

    QV_UserSettingViewController();

    // ---- set by the opener
    // The relation (zpfriend: 2 friends, 1 following, 0 none, -1 blacked by
    // me, -2 blacked by the person).
    int64_t qv_friendStatus = 0;
    // The profile page's record of the person (the same object).
    std::shared_ptr<QV_ZPUserObject> qv_user;
    // Where the person was found (the profile page's qv_fromAddType).
    int32_t qv_fromAddType = 0;
    // The delete row's title, set while the view is built: "ZP_Delete"'s
    // text for a friend who has not blacked the user, else empty (no row).
    std::string qv_fStatus;

    void init();

    // The note-and-labels screen of the person, and its hand-back: the
    // remark and description are copied into qv_user and sent.
    void createMarkAndSignle();
    void QV_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited);
    // The black-list switch: "friends/blacklist/add", then 507 and away.
    void blackMethod();
    // The report screen; its hand-back sends "user/report" for the person.
    void juBaoMethod();
    void report(const std::shared_ptr<QV_ZPUserObject>& reported, int reasonId);
    // The delete row: the confirmation, whose confirm sends
    // "friends/delete", then 505 and away.
    void friendMethod();
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // A row of `height` at `y` in `parent`: a card (with `radius` above 0)
    // inset from the screen's sides, else a clear full-width row; its title
    // centred in red or left in the text colour, with an arrow when
    // `isNext`.
    std::shared_ptr<platform::Button> commonViewWithOrginY(double y, double height, const std::string& title,
                                                           bool isNext, double radius, bool isAlignmentCenter,
                                                           platform::View& parent);

    // ---- views
    std::shared_ptr<platform::Button> markCard;
    std::shared_ptr<platform::Button> secondCard;
    std::shared_ptr<platform::Button> blackRow;
    std::shared_ptr<platform::Switch> blackSwitch;
    std::shared_ptr<platform::Button> reportRow;
    std::shared_ptr<platform::Button> deleteCard;

    std::shared_ptr<ZPFriendRemarkSave> remarkSave;

private:
    std::string personId() const;
    // The reply of the black-list or delete request: once the server took
    // it, the friend-request message of `messageType` goes out and the page
    // closes.
    ZPReplyBuilder sendAndLeave(int messageType);
};
