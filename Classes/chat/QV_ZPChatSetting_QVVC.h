#pragma once

#include "AppDelegateHooks.h"
#include "TGBaseViewController.h"
#include "ZPReply.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class Slider;
class Switch;
class View;
} // namespace platform
class QV_RoomData;
class QV_ZPRoomObject;
class QV_ZPUserObject;

// The settings screen of a one-to-one chat: white cards over the page
// background with the partner's avatar and name (and the button that starts
// a group with the partner), the remark and labels (not for the system
// accounts 10000 to 10100), the history search and the money records with
// the partner, deleting the history for both sides, read-once with its
// countdown slider, pinning, muting, the chat background and clearing the
// local history.
//
// Every change goes to the partner's conversation row it is given (the
// chat screen's own record, so the chat sees it at once), to the server or
// to the screens it opens. Muting is stored only once the server accepted
// it. Deleting for both sides sends the partner one clearing message (type
// 96) before the local history goes; either clearing then blanks the row's
// preview, tells the server ("vornel/emptyMyMsg") and has the open chat
// reload (zpsession::kRefreshChatLogNotification).
//
// Create it with std::make_shared, set `user`, `room` and `chatRoom`, call
// init(), then push it. Main thread only.
class QV_ZPChatSetting_QVVC : public TGBaseViewController, public AppAlertDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kHeaderCardHeight = 90;
    static constexpr double kRemarkCardHeight = 111;
    static constexpr double kCardGap = 12;
    // The countdown area inside the chat-options card.
    static constexpr double kInsertTop = 110;
    static constexpr double kInsertHeight = 82;
    // The confirmations, told apart by tag.
    static constexpr long kTagDeleteTwoSides = 1;
    static constexpr long kTagClearLocal = 2;

    QV_ZPChatSetting_QVVC();
    ~QV_ZPChatSetting_QVVC() override;

    std::shared_ptr<QV_ZPUserObject> user;
    // The chat screen's room data; an empty record in a one-to-one chat,
    // the seed of a new group with the partner.
    std::shared_ptr<QV_RoomData> room;
    // Kept for the screens opened from here.
    std::shared_ptr<QV_ZPRoomObject> chatRoom;

    void init();

    // The shown name of the partner: the remark name when set, else the
    // nickname.
    static std::string partnerName(const QV_ZPUserObject& user);
    // Whether a partner of that id gets the remark card: every id but the
    // system accounts' (an id that is no number gets it).
    static bool showsRemarkCard(const std::string& userId);
    // The keys of the read-once countdowns' texts, step 1 to 11.
    static const std::vector<std::string>& durations();
    // "Messages disappear after %@" with the text of that step; step 0 (or one out of
    // range) shows the first.
    static std::string countdownTitle(int step);
    // Whether the server configuration lets users switch read-once on.
    static bool readDelAllowed();

    // ---- the rows' and switches' actions ---------------------------------------------------
    // The avatar: the partner's profile page.
    void onResume();
    // The add picture: the friend picker that makes a group with the partner.
    void createRoom();
    // Either row of the remark card: the remark and labels screen.
    void setLabel();
    // That screen's answer with the edited record: shows and sends the new
    // remark name and description ("friends/remark").
    void NoVek_refreshLabel(const std::shared_ptr<QV_ZPUserObject>& edited);
    void searchChatLog();
    // The money records with the partner.
    void checkTransfer();
    // Confirmations; on confirm, clearHistory.
    void cleanTwoSidesMessageLog();
    void cleanMessageLog();
    void readDelAction(platform::Switch& sender);
    // The countdown slider: while the touch moves only the title follows;
    // when it ends the step (the value rounded down) is stored.
    enum class SliderPhase { Moved, Ended, Other };
    void sliderValurChangedForEvent(platform::Slider& sender, SliderPhase phase);
    void topChatAction(platform::Switch& sender);
    void messageFreeAction(platform::Switch& sender);
    // The background screen for this conversation.
    void chatBackGroundImage();
    // On zpchat::kActionRelayQuitNotification: closes the screen.
    void actionQuitChatVC();

    // Grows (or, negative, shrinks) the chat-options card by `h` for the
    // countdown area, moving what lies below it.
    void setInsertH(double h);
    void addSliderView();
    // The clearing both confirmations lead to; with `bothSides` the
    // partner's copy is cleared first.
    void clearHistory(bool bothSides);

    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // ---- the views kept -------------------------------------------------------------------
    std::shared_ptr<platform::ImageView> headImage;
    std::shared_ptr<platform::Button> addButton;
    std::shared_ptr<platform::Label> nameLabel;
    // The remark card's first row: its title and its value; the labels.
    std::shared_ptr<platform::Label> describe;
    std::shared_ptr<platform::Label> remarkLabel;
    std::shared_ptr<platform::Label> labelLabel;
    std::shared_ptr<platform::Switch> readDelSwitch;
    std::shared_ptr<platform::Switch> topSwitch;
    std::shared_ptr<platform::Switch> messageFreeSwitch;
    std::shared_ptr<platform::View> headerCard, remarkCard, searchCard, chatOptionsCard, backgroundCard, clearCard;
    std::shared_ptr<platform::View> topRow, freeRow;
    std::shared_ptr<platform::View> insertView;
    std::shared_ptr<platform::Slider> slider;
    std::shared_ptr<platform::Label> sliderTitle;
    // Every tappable row by its title's key.
    std::map<std::string, std::shared_ptr<platform::Button>> rows;

    int selectedIndex = 0;
    double insertH = 0;

private:
    std::shared_ptr<platform::View> makeCard(double top, double height);
    std::shared_ptr<platform::Button> makeRow(platform::View& card, double top, const std::string& key,
                                              void (QV_ZPChatSetting_QVVC::*action)(), bool topLine,
                                              bool bottomLine);
    std::shared_ptr<platform::Switch> makeSwitch(platform::View& row, bool on,
                                                 void (QV_ZPChatSetting_QVVC::*action)(platform::Switch&));
    std::shared_ptr<platform::Label> makeValueLabel(platform::View& row, const std::string& text);
    void buildRemarkCard(double top);
    void buildChatOptions(double top);
    // The names of the partner's labels joined by ",".
    std::string labelNames() const;
    void fitContent();
    // A reply whose request shows the wait indicator: it starts with the
    // request and stops before `ok`; a refusal or a transport error takes
    // it away at once and the API client shows its message.
    ZPReplyBuilder waitingReply(std::function<void(const ZPReply::Request& request, const nlohmann::json& dict)> ok);
};
