/*
 * Runs the discover tab, a table whose sections are cards of entries, with a last card of web
 * links if the server sent any. init() starts with built-in cards and asks the server for its
 * list, which replaces them through mergedSections() unless empty. The table is made by the first
 * showNewMsgNoti(), run by viewWillAppear() and the remind notification, so the list may arrive
 * before it. fillCard() builds the buttons, whose tags lead to buttonClick() or menuClick(). A
 * meeting passes through an action sheet and a friend picker to meetingAddMember().
 */
#include "QV_FindViewController.h"

#include "AppDelegateState.h"
#include "BuildSettings.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_Signature_QVViewController.h"
#include "QV_SkinManage.h"
#include "TextLayout.h"
#include "QV_VersionManageTool.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLive_QVViewController.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPNear_QVVC.h"
#include "QV_ZPPublicNumber_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_webpage_QVVC.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZIDadaOperationDelegate.h"
#include "ZPAVCallViewController.h"
#include "ZPBlogRemind.h"
#include "ZPHouseStyle.h"
#include "ZPNavigation.h"
#include "ZPServer+User.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"

#include <algorithm>
#include <array>

namespace {

// One entry the app can show without the server. The text is held as a key and localized when an
// entry is made, since the table itself is fixed at compile time.
struct FindVCBuiltIn {
    int number;
    const char* textKey;
    const char* icon;
};

constexpr std::array<FindVCBuiltIn, 7> kFindVCBuiltIns{{
    {1, "Quvo_LifeCircle_Quvo", "QV_ShengHuoQuan"},
    {2, "ZP_ShorVideo", "QV_DuanShiPin"},
    {3, "Quvo_ZPSetting_QuvoVC_VideoMeeting", "QV_ShiPinHuiYi"},
    {4, "ZP_LiveVideo", "QV_ShiPinZhiBo"},
    {5, "Quvo_ZPNear_QuvoVC_NearPer", "QV_FuJinDeRen_FaXian"},
    {6, "ZP_PublicNumber", "QV_GongZhongHao"},
    {7, "Quvo_SignRedPacket_Quvo", "QV_QianDaoHongBao"},
}};

// Null means the number is not in the table; mergedSections() relies on this to tell a web link
// from a built-in entry. The pointer leads into a constant table, so it stays valid.
const FindVCBuiltIn* findVCBuiltIn(int number) {
    for (const auto& entry : kFindVCBuiltIns)
        if (entry.number == number) return &entry;
    return nullptr;
}

bool findVCIsWebAddress(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

// A missing key and a value that is no string both give an empty text, so a malformed server entry
// raises no exception here.
std::string findVCText(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An entry's number: an integer, or a text of one; 0 for anything else.
int findVCNumber(const nlohmann::json& entry) {
    const auto it = entry.find(QV_FindViewController::kNumField);
    if (it == entry.end()) return 0;
    if (it->is_number_integer()) return it->get<int>();
    if (it->is_string()) {
        try {
            // stoi throws for a text without a leading number and for one out of range; both end
            // as 0, which is in no built-in row, so such an entry becomes a link.
            return std::stoi(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

// Gives a built-in entry the same fields as a server entry, so that fillCard() treats both alike.
// The image is a bare icon name and no web address, which makes fillCard() take the icon from the
// skin.
nlohmann::json findVCEntry(int number) {
    const auto* builtIn = findVCBuiltIn(number);
    return {{QV_FindViewController::kNumField, number},
            {QV_FindViewController::kImgField, builtIn ? builtIn->icon : ""},
            {QV_FindViewController::kNameField, builtIn ? localized(builtIn->textKey) : std::string()}};
}

const platform::Color kFindVCTextColor = ZPHouseStyle::kBodyText;
const platform::Color kFindVCMarkColor = platform::Color::fromRgb(0xED6350);

} // namespace

QV_FindViewController::QV_FindViewController() = default;
QV_FindViewController::~QV_FindViewController() = default;

std::string QV_FindViewController::iconOf(int number) {
    const auto* builtIn = findVCBuiltIn(number);
    return builtIn ? builtIn->icon : std::string();
}

std::string QV_FindViewController::textKeyOf(int number) {
    const auto* builtIn = findVCBuiltIn(number);
    return builtIn ? builtIn->textKey : std::string();
}

// Each inner array becomes one card. The nearby card is present when the switch is null or reads
// as 0, giving five cards; any other value leaves four.
nlohmann::json QV_FindViewController::builtInSections(const nlohmann::json& positionSwitch) {
    const bool nearby = positionSwitch.is_null() || QV_VersionManageTool::intValueOf(positionSwitch) == 0;
    nlohmann::json sections = nlohmann::json::array();
    sections.push_back(nlohmann::json::array({findVCEntry(kLifeCircleTag)}));
    sections.push_back(
        nlohmann::json::array({findVCEntry(kShortVideoTag), findVCEntry(kVideoMeetingTag), findVCEntry(kLiveVideoTag)}));
    if (nearby) sections.push_back(nlohmann::json::array({findVCEntry(kNearTag)}));
    sections.push_back(nlohmann::json::array({findVCEntry(kPublicNumberTag)}));
    sections.push_back(nlohmann::json::array({findVCEntry(kSignRedPacketTag)}));
    return sections;
}

// Sorts the server's entries into cards and links. The three video entries share one card in the
// server's order; the other built-in ones get a card each, in a fixed order. For example, nearby,
// live video, an unknown number 9 and short video give the cards [live video, short video] and
// [nearby], and 9 goes to the links.
nlohmann::json QV_FindViewController::mergedSections(const nlohmann::json& list, nlohmann::json& links) {
    links = nlohmann::json::array();
    // Indexed by entry number. The table's numbers run from 1 to 7, so 8 slots cover them and slot
    // 0 stays unused. A slot left null means the server did not send that entry; if a number comes
    // twice, the later entry wins.
    nlohmann::json single[8];
    nlohmann::json shared = nlohmann::json::array();
    if (list.is_array()) {
        for (const auto& entry : list) {
            if (!entry.is_object()) {
                ZPLOG_WARN("find tab: a discover entry that is no object; dropped");
                continue;
            }
            const int number = findVCNumber(entry);
            // Tested before the table lookup, because these numbers are in the table too and would
            // otherwise each get a card of their own.
            if (number == kShortVideoTag || number == kVideoMeetingTag || number == kLiveVideoTag)
                shared.push_back(entry);
            else if (findVCBuiltIn(number))
                single[number] = entry;
            else
                links.push_back(entry);
        }
    }
    nlohmann::json sections = nlohmann::json::array();
    if (!single[kLifeCircleTag].is_null()) sections.push_back(nlohmann::json::array({single[kLifeCircleTag]}));
    if (!shared.empty()) sections.push_back(shared);
    for (int number : {kNearTag, kPublicNumberTag, kSignRedPacketTag})
        if (!single[number].is_null()) sections.push_back(nlohmann::json::array({single[number]}));
    return sections;
}

void QV_FindViewController::init() {
    setTitle(localized("Quvo_ZPMain_QuvoViewController_Find"));
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    createHeadAndFootWithColor(UIFactory::sharedUIFactory().globalBgColor);
    const auto& config = ZPServer::sharedServer().config;
    // The built-in cards are set before the request goes out, so the tab has content while it
    // waits, and keeps it when the request fails. Without a configuration the null switch leaves
    // the nearby card in.
    qv_dataArray = builtInSections(config ? config->isOpenPositionService : nlohmann::json());
    qv_cMenuArray = nlohmann::json::array();
    ZPServer::sharedServer().users().requestCustomMenuWithToView(
        reply()
            .onOk([this](const nlohmann::json&, const nlohmann::json& array) { discoverListArrived(array); })
            .onFail([] { return 0; })
            .onError([] { return 0; }));
    qv_addObserver(zpsession::kBlogRemindNotification, [this](const auto&) { remindNotif(); });
}

void QV_FindViewController::discoverListArrived(const nlohmann::json& array) {
    // An empty list keeps the built-in cards, as a failed reply does.
    if (!array.is_array() || array.empty()) {
        ZPLOG_INFO("find tab: the discover list is empty; the built-in entries stay");
        return;
    }
    nlohmann::json links;
    // Both arrays come from the same list and are replaced together; numberOfSections() and the
    // cells read them as a pair.
    qv_dataArray = mergedSections(array, links);
    qv_cMenuArray = std::move(links);
    // Before the first appearance there is no table; the arrays are simply kept, and the table
    // reads them once it is made.
    if (qv_tableView) reloadCards();
}

// Needs the table to exist, which both callers check first.
void QV_FindViewController::reloadCards() {
    // The cards are built anew: no entry of the last build stays reachable.
    entryButtons_.clear();
    entryLabels_.clear();
    menuButtons.clear();
    qv_tableView->reloadData();
}

// Counts again at each appearance, since reminders may have been read on another screen meanwhile.
void QV_FindViewController::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    showNewMsgNoti();
}

void QV_FindViewController::remindNotif() { showNewMsgNoti(); }

size_t QV_FindViewController::unreadRemindCount() const {
    return ZPBlogRemind::sharedInstance().doFetchUnread().size();
}

// Brings the unread count to the mark on the feed entry and to the tab bar, and makes the table on
// its first run.
void QV_FindViewController::showNewMsgNoti() {
    // Stored before any card is built, because fillCard() takes the mark's text and visibility
    // from it.
    qv_remindCount = unreadRemindCount();
    if (qv_tableView) {
        if (qv_numMarkLabel) qv_numMarkLabel->setHidden(qv_remindCount == 0);
        reloadCards();
    } else {
        createContentView();
    }
    if (!AppDelegateState::findTabIndex()) return; // no main tab screen with its bar
    // The tab's position depends on the bar: index 3 when it has five tabs, otherwise 2.
    const int32_t index = AppDelegateState::mainTabCount() == 5 ? 3 : 2;
    AppDelegateState::setMainTabBadge(index, std::to_string(qv_remindCount));
}

void QV_FindViewController::createContentView() {
    const auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    // A status bar higher than 20 selects the larger top and bottom allowances. A screen 812 high
    // then leaves 812 - 88 - 93 = 631 for the table; one 667 high with a status bar of 20 leaves
    // 667 - 64 - 59 = 544.
    const bool tall = platform::Screen::statusBarHeight() > 20;
    const double height = platform::Screen::height() - (tall ? 88 : 64) - (tall ? 93 : 59);
    qv_tableView = std::make_shared<platform::TableView>(
        platform::Rect(inset, 0, platform::Screen::width() - 2 * inset, height), platform::TableViewStyle::Plain);
    qv_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    qv_tableView->setBackgroundColor(factory.globalBgColor);
    auto self = std::static_pointer_cast<QV_FindViewController>(shared_from_this());
    qv_tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    qv_tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    qv_tableBody->addSubview(qv_tableView);
}

// ---- table ----------------------------------------------------------------------------------------

int QV_FindViewController::numberOfSections(platform::TableView&) {
    // The link card is the extra last section, so its index equals qv_dataArray.size().
    // heightForRow() and cellForRow() recognise it by that index.
    return static_cast<int>(qv_dataArray.size()) + (qv_cMenuArray.empty() ? 0 : 1);
}

// A whole card is one row; its entries are buttons inside the cell.
int QV_FindViewController::numberOfRows(platform::TableView&, int) { return 1; }

double QV_FindViewController::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    const auto section = static_cast<size_t>(indexPath.section);
    const size_t entries = section < qv_dataArray.size() ? qv_dataArray[section].size() : qv_cMenuArray.size();
    // The row must be as high as all the buttons that fillCard() stacks in it: a card of three
    // entries is 3 * kEntryHeight.
    return kEntryHeight * static_cast<double>(entries);
}

double QV_FindViewController::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

// The empty header shows the page colour, which makes the gap between two cards.
std::shared_ptr<platform::View> QV_FindViewController::viewForHeader(platform::TableView&, int) {
    auto header = std::make_shared<platform::View>();
    header->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    return header;
}

std::shared_ptr<platform::TableViewCell> QV_FindViewController::cellForRow(platform::TableView& tableView,
                                                                            const platform::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
    const auto& factory = UIFactory::sharedUIFactory();
    cell->setBackgroundColor(platform::Color::whiteColor());
    cell->contentView()->setBackgroundColor(platform::Color::whiteColor());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setCornerRadius(10);
    cell->setClipsToBounds(true);
    cell->setBorderColor(factory.cardBorderColor);
    cell->setBorderWidth(factory.cardBorderWithd);
    // A reused cell still holds the card it showed before, which would lie under the new one. The
    // list is copied first because each removal changes the cell's own list.
    const auto built = cell->contentView()->subviews();
    for (const auto& old : built) old->removeFromSuperview();
    const auto section = static_cast<size_t>(indexPath.section);
    if (section < qv_dataArray.size())
        fillCard(*cell->contentView(), qv_dataArray[section], false);
    else
        fillCard(*cell->contentView(), qv_cMenuArray, true);
    return cell;
}

// Stacks one button per entry and records it for later lookup. With links set, a button's tag is
// the index in qv_cMenuArray; otherwise it is the entry's number. The click handler chooses
// menuClick() or buttonClick() by the same flag, so the two must agree.
void QV_FindViewController::fillCard(platform::View& card, const nlohmann::json& entries, bool links) {
    const auto& factory = UIFactory::sharedUIFactory();
    const double width = qv_tableView ? qv_tableView->bounds().width() : platform::Screen::width();
    const double line = factory.cardBorderWithd;
    // The controller holds these buttons in its members; strong pointers in their handlers would
    // keep it alive in a cycle.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The table may ask for this cell again without reloadCards(); clearing here keeps menuButtons
    // in step with the indexes of qv_cMenuArray.
    if (links) menuButtons.clear();
    for (size_t k = 0; k < entries.size(); ++k) {
        const auto& entry = entries[k];
        const int number = findVCNumber(entry);
        const double y = kEntryHeight * static_cast<double>(k);
        auto button = std::make_shared<platform::Button>(platform::Rect(0, y, width, kEntryHeight));
        button->setTag(links ? static_cast<int>(k) : number);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, links](platform::Control& control) {
            auto self = weak.lock();
            if (!self) return;
            auto& find = static_cast<QV_FindViewController&>(*self);
            if (links)
                find.menuClick(static_cast<size_t>(control.tag()));
            else
                find.buttonClick(control.tag());
        });
        auto icon = std::make_shared<platform::ImageView>(platform::Rect(20, 17, 20, 20));
        const std::string image = findVCText(entry, kImgField);
        // The link card's placeholder: the built-in icon of its index.
        const std::string builtIn = iconOf(links ? static_cast<int>(k) : number);
        // The table starts at 1, so the first link, with index 0, has no placeholder.
        const auto placeholder = builtIn.empty() ? nullptr : QV_SkinManage::imageNamed(builtIn);
        // Only a web address is loaded; any other image text, such as a built-in icon name, falls
        // back to the icon found by number.
        if (findVCIsWebAddress(image))
            UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(icon, image, HBImageLayoutNormal,
                                                                          placeholder);
        else
            icon->setImage(placeholder);
        button->addSubview(icon);
        // The text runs from 60 to width - 29, which leaves 10 before the arrow at width - 19.
        auto label = std::make_shared<platform::Label>(platform::Rect(60, 0, width - 89, kEntryHeight));
        label->setFont(platform::Font::named("PingFangSC-Regular", 15));
        label->setTextColor(kFindVCTextColor);
        label->setText(findVCText(entry, kNameField));
        button->addSubview(label);
        auto arrow = std::make_shared<platform::ImageView>(platform::Rect(width - 19, 21, 7, 12));
        arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
        button->addSubview(arrow);
        card.addSubview(button);
        if (links) {
            menuButtons.push_back(button);
        } else {
            // If a number occurs twice in a card, both buttons show, and the maps keep the later
            // one.
            entryButtons_[number] = button;
            entryLabels_[number] = label;
        }
        // A built-in card with a single entry gets no rule, having nothing to separate.
        if (links || entries.size() > 1) {
            const double lineY = links ? kEntryHeight * static_cast<double>(k + 1)
                                       : (kEntryHeight - line) * static_cast<double>(k + 1);
            auto rule = std::make_shared<platform::View>(platform::Rect(0, lineY, width, line));
            rule->setBackgroundColor(factory.globalBgColor);
            card.addSubview(rule);
        }
        if (!links && number == kLifeCircleTag) {
            // One label is reused for all builds, so showNewMsgNoti() can reach it between them.
            // The frame given here is replaced below each time.
            if (!qv_numMarkLabel) {
                qv_numMarkLabel = std::make_shared<platform::Label>(platform::Rect(125, 19, kMarkSide, kMarkSide));
                qv_numMarkLabel->setBackgroundColor(kFindVCMarkColor);
                qv_numMarkLabel->setTextColor(platform::Color::whiteColor());
                qv_numMarkLabel->setFont(platform::Font::named("PingFangSC-Regular", 12));
                qv_numMarkLabel->setTextAlignment(platform::TextAlignment::Center);
                qv_numMarkLabel->setCornerRadius(kMarkSide / 2);
                qv_numMarkLabel->setClipsToBounds(true);
            }
            // The label may still sit in the cell of an earlier build, so it is detached before
            // this card takes it.
            qv_numMarkLabel->removeFromSuperview();
            // At 125, or past a longer entry text ("Moments"): never over it.
            const double textEnd = label->frame().minX() +
                                   platform::TextLayout::measure(label->text(), label->font(), 0, 1).width;
            // The mark keeps a gap of 4 to a long text: a text ending at 110 leaves it at 125, one
            // ending at 140 moves it to 144. Adding y keeps it on its own entry wherever that
            // stands in the card.
            qv_numMarkLabel->setFrame(platform::Rect(std::max(125.0, textEnd + 4), y + 19, kMarkSide, kMarkSide));
            qv_numMarkLabel->setText(std::to_string(qv_remindCount));
            qv_numMarkLabel->setHidden(qv_remindCount == 0);
            card.addSubview(qv_numMarkLabel);
        }
    }
}

// Null until the entry's card has been built, and again after reloadCards() until the table builds
// it anew.
std::shared_ptr<platform::Button> QV_FindViewController::entryButton(int tag) const {
    const auto it = entryButtons_.find(tag);
    return it == entryButtons_.end() ? nullptr : it->second;
}

std::shared_ptr<platform::Label> QV_FindViewController::entryLabel(int tag) const {
    const auto it = entryLabels_.find(tag);
    return it == entryLabels_.end() ? nullptr : it->second;
}

// ---- the entries --------------------------------------------------------------------------------

void QV_FindViewController::buttonClick(int tag) {
    // The tag is the number fillCard() gave the button; one that matches no case does nothing.
    switch (tag) {
    case kLifeCircleTag: {
        auto feed = std::make_shared<QV_WeiboViewControlle>();
        feed->user = ZPServer::sharedServer().myself;
        feed->init();
        ZPNavigation::push(feed);
        break;
    }
    case kShortVideoTag: {
        auto screen = std::make_shared<QV_GKDYHome_QVViewController>();
        screen->qv_titleStr = localized(kShortVideoTitleKey);
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kVideoMeetingTag: {
        auto& session = ZPXMPP::sharedInstance();
        // A meeting needs the chat session, so without a login the user gets the offline alert and
        // no choice of meeting.
        if (session.isLogined != 1) {
            session.showXmppOfflineAlert();
            return;
        }
        // The order of the titles fixes the index that actionSheet() receives: 0 for audio, 1 for
        // video.
        actionSheetVC = QV_ZPActionSheet_QVVC::initWithImages(
            {"meeting_tel", "meeting_video"},
            {localized("ZP_Meeting"), localized("Quvo_ZPSetting_QuvoVC_VideoMeeting")});
        actionSheetVC->delegate =
            std::static_pointer_cast<QV_ZPActionSheet_QVVCDelegate>(
                std::static_pointer_cast<QV_FindViewController>(shared_from_this()));
        presentViewController(actionSheetVC, false);
        break;
    }
    case kLiveVideoTag: {
        auto screen = std::make_shared<QV_ZPLive_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kNearTag: {
        auto screen = std::make_shared<QV_ZPNear_QVVC>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kPublicNumberTag: {
        auto screen = std::make_shared<QV_ZPPublicNumber_QVVC>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kSignRedPacketTag: {
        auto screen = std::make_shared<QV_Signature_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    default: break;
    }
}

void QV_FindViewController::menuClick(size_t index) {
    // The index comes from a button's tag, while a newer list may have replaced the array. A
    // negative tag becomes a huge size_t and is refused here too.
    if (index >= qv_cMenuArray.size()) return;
    std::string url = findVCText(qv_cMenuArray[index], kLinkField);
    // An entry without a link opens the address from the settings. That address passes the same
    // check below, so an empty setting opens nothing.
    if (url.empty()) url = BuildSettings::shared().string(kDefaultUrlSetting);
    if (!findVCIsWebAddress(url)) {
        ZPLOG_WARN("find tab: a discover link that is no http(s) address; not opened");
        return;
    }
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->qv_isGotoBack = true;
    page->isSend = true;
    page->url = url;
    page->titleString = findVCText(qv_cMenuArray[index], kNameField);
    page->init();
    ZPNavigation::push(page);
}

// An index other than 0 or 1 starts nothing.
void QV_FindViewController::actionSheet(QV_ZPActionSheet_QVVC&, int index) {
    if (index == 0)
        onGroupAudioMeeting();
    else if (index == 1)
        onGroupVideoMeeting();
}

void QV_FindViewController::onGroupAudioMeeting() {
    // Set before the picker opens, because meetingAddMember() reads it only after the friends are
    // chosen.
    qv_isAudioMeeting = true;
    onInvite();
}

void QV_FindViewController::onGroupVideoMeeting() {
    qv_isAudioMeeting = false;
    onInvite();
}

void QV_FindViewController::onInvite() {
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->isNewRoom = false;
    picker->isShowMySelf = false;
    picker->type = QV_ZPSelectFriends_QVVC::kTypeLabelMembers;
    picker->existSet.clear();
    picker->delegate = weak_from_this();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The picker can outlive this screen; the weak pointer then makes the choice do nothing. It
    // was taken from this object, so the cast back names its real type.
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto self = weak.lock()) static_cast<QV_FindViewController&>(*self).meetingAddMember(chosen);
    };
    picker->init();
    ZPNavigation::push(picker);
}

// Sends an invitation to each chosen friend, then opens the meeting screen after a delay. The
// user's own id serves as the room number. With nobody chosen no invitation goes out, but the
// screen still opens.
void QV_FindViewController::meetingAddMember(QV_ZPSelectFriends_QVVC& picker) {
    const auto meeting = QV_ZPMeetingObject::appMeeting();
    const auto& me = ZPServer::sharedServer().myself;
    if (!meeting || !me) {
        ZPLOG_WARN("find tab: no meeting service or no signed-in user; no invitations sent");
        return;
    }
    const int type = qv_isAudioMeeting ? QV_ZPMeetingObject::kAudioMeetingInvite : QV_ZPMeetingObject::kVideoMeetingInvite;
    // The picks as the picker keeps them, whatever its list shows now.
    for (size_t i = 0; i < picker.userIds.size(); ++i) {
        // The two lists are matched by position; where the names are fewer than the ids, the id
        // stands in for the name.
        const std::string name = i < picker.userNames.size() ? picker.userNames[i] : picker.userIds[i];
        meeting->sendMeetingInvite(picker.userIds[i], name, me->userId, {}, type);
    }
    // The delayed call works on copies, so it needs neither this controller nor the same signed-in
    // user, and a later change of qv_isAudioMeeting does not alter this meeting.
    const std::string roomNum = me->userId;
    const std::string title = me->userNickname;
    const bool audio = qv_isAudioMeeting;
    platform::RunLoop::main().postAfter(kMeetingScreenDelay, [roomNum, audio, title] {
        ZPAVCallViewController::showMeeting(roomNum, audio, title);
    });
}
