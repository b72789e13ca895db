#pragma once

#include "QV_ZPActionSheet_QVVC.h"
#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform

class QV_ZPSelectFriends_QVVC;

// The find (discover) tab of the main screen: one list of rounded cards,
// each a stack of 55-point entries, the built-in ones by number:
//   1 the signed-in user's friend circle, 2 short videos, 3 a meeting (an
//   audio/video sheet, then the friend picker), 4 the live rooms, 5 nearby
//   people (only while the configuration's "isOpenPositionService" is
//   missing or 0), 6 the public accounts, 7 the daily sign-in page;
// then one card of link entries. The server's discover list
// ("console/appDiscoverList", asked once at init) replaces the built-in
// cards when it holds entries (see mergedSections); an empty or failed
// reply keeps them. A link entry opens its "discoverLinkURL" in the web page
// when that is an http(s) address, the build setting "discoverDefaultUrl"
// when it has none, and nothing for any other address.
//
// The friend-circle entry carries the count of unread reminders, and the
// main screen's discover tab the same count as its badge; both follow each
// appearance and each zpsession::kBlogRemindNotification.
//
// Create, init(), show. Main thread only.
class QV_FindViewController : public TGBaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public QV_ZPActionSheet_QVVCDelegate {
public:
    static constexpr int kLifeCircleTag = 1;
    static constexpr int kShortVideoTag = 2;
    static constexpr int kVideoMeetingTag = 3;
    static constexpr int kLiveVideoTag = 4;
    static constexpr int kNearTag = 5;
    static constexpr int kPublicNumberTag = 6;
    static constexpr int kSignRedPacketTag = 7;
    static constexpr double kEntryHeight = 55;
    static constexpr double kSectionHeaderHeight = 12;
    static constexpr double kMarkSide = 16;
    // From the invitations to the meeting screen.
    static constexpr double kMeetingScreenDelay = 0.5;
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kDefaultUrlSetting = "discoverDefaultUrl";
    // The key of the short-video home's title.
    static constexpr const char* kShortVideoTitleKey = "ZP_ShortVideoRecommend";
    // Entry keys, as the server's list has them.
    static constexpr const char* kNumField = "discoverNum";
    static constexpr const char* kImgField = "discoverImg";
    static constexpr const char* kNameField = "discoverName";
    static constexpr const char* kLinkField = "discoverLinkURL";

    QV_FindViewController();
    ~QV_FindViewController() override;
    void init();
    void viewWillAppear(bool animated) override;

    // The built-in icon and text key of an entry number (1 to 7; empty for
    // any other).
    static std::string iconOf(int number);
    static std::string textKeyOf(int number);
    // The built-in cards for a location switch ("isOpenPositionService").
    static nlohmann::json builtInSections(const nlohmann::json& positionSwitch);
    // The cards of a non-empty server list: 1 alone, 2-4 in one card in the
    // list's order, 5, 6 and 7 alone (the later of two same-numbered
    // entries wins), any other number into `links`.
    static nlohmann::json mergedSections(const nlohmann::json& list, nlohmann::json& links);

    void remindNotif();
    void showNewMsgNoti();
    void createContentView();
    // The entry of that number (built-in cards).
    void buttonClick(int tag);
    // The link entry at that index of qv_cMenuArray.
    void menuClick(size_t index);
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;
    void onGroupAudioMeeting();
    void onGroupVideoMeeting();
    void onInvite();
    // The picker's completion: one invitation per picked friend (its
    // records), then the meeting screen kMeetingScreenDelay later unless a
    // call runs by then.
    void meetingAddMember(QV_ZPSelectFriends_QVVC& picker);

    // The entry button of a number, and its text, in the cards as last
    // built (null before the table has laid them out).
    std::shared_ptr<platform::Button> entryButton(int tag) const;
    std::shared_ptr<platform::Label> entryLabel(int tag) const;

    // ---- table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;

    std::shared_ptr<platform::TableView> qv_tableView;
    // Cards of entry dictionaries.
    nlohmann::json qv_dataArray = nlohmann::json::array();
    // The server's link entries: one more card when not empty.
    nlohmann::json qv_cMenuArray = nlohmann::json::array();
    size_t qv_remindCount = 0;
    std::shared_ptr<platform::Label> qv_numMarkLabel;
    bool qv_isAudioMeeting = false;
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionSheetVC;
    // The link card's buttons as last built, by index.
    std::vector<std::shared_ptr<platform::Button>> menuButtons;

private:
    size_t unreadRemindCount() const;
    void discoverListArrived(const nlohmann::json& array);
    void reloadCards();
    void fillCard(platform::View& card, const nlohmann::json& entries, bool links);
    std::map<int, std::shared_ptr<platform::Button>> entryButtons_;
    std::map<int, std::shared_ptr<platform::Label>> entryLabels_;
};
