// The who-can-see picker: its options, the label rows, the friend picker's
// answers and the result handed back on finish (see the header).

#include "WhoCanSeeViewController.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPNewLabel_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ZPContactsNotifications.h"
#include "ZPFeedStyle.h"
#include "ZPHouseStyle.h"
#include "ZPLabel.h"
#include "ZPLabelMembers.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <array>

using platform::Color;
using platform::Rect;

namespace {

// The order is the section order: entry n belongs to section n, which stands for type n + 1. So
// entry 0 is public (type 1) and entry 2 the "see" list (type 3). The subtitle keys below have to
// keep the same order.
constexpr std::array<const char*, WhoCanSeeViewController::kOptionCount> kWhoCanSeeTitleKeys{
    "ZPBlogVisibel_public", "ZPBlogVisibel_private", "ZPBlogVisibel_see", "ZPBlogVisibel_nonSee"};
constexpr std::array<const char*, WhoCanSeeViewController::kOptionCount> kWhoCanSeeSubTitleKeys{
    "ZPBlogVisibelDes_public", "ZPBlogVisibelDes_private", "ZPBlogVisibelDes_see", "ZPBlogVisibelDes_nonsee"};
constexpr const char* kWhoCanSeeFinishKey = "ZP_Finish";
constexpr const char* kWhoCanSeeAddressBookKey = "ZP_FromTheAddressBookSelection";
constexpr const char* kWhoCanSeeEditorTitleKey = "ZP_SettingLabel";

const Color kWhoCanSeeTitleColor = ZPHouseStyle::kBodyText;
const Color kWhoCanSeeDetailColor = ZPFeedStyle::kFeedDetailGrey;
const Color kWhoCanSeeFinishColor = ZPHouseStyle::kHouseRed;
const Color kWhoCanSeeOptionLineColor = Color::fromRgb(0xDCDCDC);
const Color kWhoCanSeeAddressBookColor = Color::fromRgb(0x8F9CBB);
const Color kWhoCanSeeRowLineColor = Color::fromRgb(0xEBECEF);
// The address-book row's labels, found again on a reused cell.
constexpr int kWhoCanSeeAddressBookTitleTag = 1300;
constexpr int kWhoCanSeeNamesTag = 1301;

// The label takes no touches because viewForHeader lays it over the button that fills the whole
// header; the tap has to reach that button.
std::shared_ptr<platform::Label> whoCanSeeLabel(Rect frame, const std::string& text, const platform::Font& font,
                                                Color color) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clearColor());
    label->setUserInteractionEnabled(false);
    return label;
}

std::shared_ptr<platform::View> whoCanSeeLine(Rect frame, Color color) {
    auto line = std::make_shared<platform::View>(frame);
    line->setBackgroundColor(color);
    line->setUserInteractionEnabled(false);
    return line;
}

// A linear search by user id in which null entries never match. finishBtnAction uses it to hand
// over a person once, even when several picked labels hold them.
template <class List>
bool whoCanSeeHoldsUser(const List& users, const std::string& id) {
    return std::any_of(users.begin(), users.end(), [&](const auto& user) { return user && user->userId == id; });
}

// Makes a new object on each call, so two lists never share a user built here. An empty name falls
// back to the name ZPLabelMembers gives for the id.
std::shared_ptr<QV_ZPUserObject> whoCanSeeUser(const std::string& id, const std::string& name) {
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = id;
    user->userNickname = name.empty() ? ZPLabelMembers::memberName(id) : name;
    return user;
}

} // namespace

WhoCanSeeViewController::WhoCanSeeViewController() : TGBaseViewController(kScreenDefaults) {
    qv_isNotCreateqv_tableBody = true;
    // The texts are looked up once, here, and kept for the screen's life; viewForHeader only reads
    // them by section.
    for (const char* key : kWhoCanSeeTitleKeys) titleArray.push_back(localized(key));
    for (const char* key : kWhoCanSeeSubTitleKeys) subTitleArray.push_back(localized(key));
}

WhoCanSeeViewController::~WhoCanSeeViewController() = default;

// Out-of-range values are pulled to the nearest option: 0 becomes type 1 with checkIndex 0, and 3
// gives checkIndex 2. Later taps on a header move checkIndex alone, so read checkIndex, not type,
// for the current choice.
void WhoCanSeeViewController::setType(int value) {
    type = std::clamp(value, 1, kOptionCount);
    checkIndex = type - 1;
}

void WhoCanSeeViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    // The other methods dereference both lists without a check, so they have to exist before the
    // table or a button can call back. The lists are edited in place: an opener that handed in its
    // own vectors sees picks change at once, before finish is tapped.
    if (!qv_selLabelsArray) qv_selLabelsArray = std::make_shared<std::vector<LabelRef>>();
    if (!qv_mailListUserArray) qv_mailListUserArray = std::make_shared<std::vector<UserRef>>();
    // Run again on the stored value so that it is in range and checkIndex agrees with it,
    // whichever way type was set.
    setType(type);
    createHeadAndFoot();
    auto self = std::static_pointer_cast<WhoCanSeeViewController>(shared_from_this());
    // The callbacks hold the screen weakly. The screen owns the button, which owns its callback,
    // so a strong reference there would form a cycle and the screen would never be freed.
    std::weak_ptr<WhoCanSeeViewController> weak = self;

    const double width = platform::Screen::width();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    finishBtn = std::make_shared<platform::Button>(Rect(width - 58, tall ? 50 : 26, 50, 31));
    finishBtn->setTitle(localized(kWhoCanSeeFinishKey));
    finishBtn->setTitle(localized(kWhoCanSeeFinishKey), platform::ControlState::Highlighted);
    finishBtn->setTitleColor(Color::whiteColor());
    finishBtn->titleLabel()->setFont(platform::Font::systemFont(14));
    // Half the height, 31 / 2 = 15.5, turns both ends of the button into half circles.
    finishBtn->setCornerRadius(finishBtn->frame().height() / 2);
    finishBtn->setClipsToBounds(true);
    finishBtn->setBackgroundColor(kWhoCanSeeFinishColor);
    finishBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->finishBtnAction();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(finishBtn);

    const double top = qv_heightHeader;
    // The table fills the screen below the header; the lower bound of 0 prevents a negative height
    // if the header is taller than the screen.
    table = std::make_shared<platform::TableView>(
        Rect(0, top, width, std::max(0.0, platform::Screen::height() - top)), platform::TableViewStyle::Plain);
    table->setTableFooterView(std::make_shared<platform::View>());
    table->registerCellClass(kCellIdentifier, [] { return std::make_shared<QV_ZPWhoCanSee_QVCell>(kCellIdentifier); });
    table->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    view()->addSubview(table);

    qv_addObserver(zpcontacts::kLabelVCRefreshNotification, [weak](const platform::Notification&) {
        if (auto screen = weak.lock()) screen->refreshNotif();
    });
}

// ---- state -----------------------------------------------------------------------------------------

void WhoCanSeeViewController::loadLabels() {
    // Replaces the whole list, so a row index taken before this call may name another label after
    // it. Nulls are removed first because prune here, and cellForRow and refreshNotif later,
    // dereference the entries unchecked.
    labelsArray = QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal();
    labelsArray.erase(std::remove(labelsArray.begin(), labelsArray.end(), nullptr), labelsArray.end());
    for (const auto& label : labelsArray) ZPLabelMembers::prune(*label);
    // Set even when no label was found, which tells an open but empty list from a closed one.
    // viewDidLoad does not load the labels, so a screen opened with type 3 or 4 starts closed.
    labelsLoaded = true;
}

// Compares group ids rather than pointers, because a reload may bring a different object for the
// same label.
bool WhoCanSeeViewController::isPicked(const QV_ZPLabelObject& label) const {
    return qv_selLabelsArray && std::any_of(qv_selLabelsArray->begin(), qv_selLabelsArray->end(),
                                            [&](const LabelRef& picked) { return picked && picked->groupId == label.groupId; });
}

// Loaded labels alone do not open a section. headerBtnAction also loads them when the public or
// private option is chosen, and those two must still show no rows.
bool WhoCanSeeViewController::isExpanded(int section) const {
    return labelsLoaded && section == checkIndex && (section == kOptionSee || section == kOptionNonSee);
}

// Joins the names with commas and no spaces, for example "Ann,Bob", skipping null users. An empty
// result makes addressBookCell hide its second line.
std::string WhoCanSeeViewController::mailListNames() const {
    std::string text;
    if (!qv_mailListUserArray) return text;
    for (const auto& user : *qv_mailListUserArray) {
        if (!user) continue;
        if (!text.empty()) text += ",";
        text += user->userNickname.empty() ? ZPLabelMembers::memberName(user->userId) : user->userNickname;
    }
    return text;
}

// ---- actions ---------------------------------------------------------------------------------------

void WhoCanSeeViewController::headerBtnAction(int section) {
    if (section < 0 || section >= kOptionCount) return;
    // Flips the list of the chosen option: open closes, closed opens, and the picks stay. For
    // another option the result of this step does not last, since the block below loads again.
    // With section 2 open, a tap on section 3 empties the labels here, then loads them and opens
    // section 3.
    if (labelsLoaded) {
        labelsArray.clear();
        labelsLoaded = false;
    } else {
        loadLabels();
    }
    // Picks belong to one option: people listed as allowed must not turn into people shut out, so
    // a change of option drops them. The vectors are emptied rather than replaced, so whoever
    // shares them sees the change.
    if (section != checkIndex) {
        checkIndex = section;
        loadLabels();
        qv_selLabelsArray->clear();
        qv_mailListUserArray->clear();
    }
    if (table) table->reloadData();
}

void WhoCanSeeViewController::whoCanSeeCellSelectAction(QV_ZPWhoCanSee_QVCell& cell, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= labelsArray.size()) return;
    // Holds its own reference to the label. The picks keep it as well, so a picked label survives
    // when closing the list empties labelsArray.
    const LabelRef label = labelsArray[static_cast<std::size_t>(index)];
    auto& picked = *qv_selLabelsArray;
    auto found = std::find_if(picked.begin(), picked.end(),
                              [&](const LabelRef& one) { return one && one->groupId == label->groupId; });
    // The button's state is taken as the new choice, so the cell has to switch contentBtn before
    // it calls here. Adding only when absent and erasing only when present makes a repeated call
    // harmless.
    if (cell.contentBtn->isSelected()) {
        if (found == picked.end()) picked.push_back(label);
    } else if (found != picked.end()) {
        picked.erase(found);
    }
}

void WhoCanSeeViewController::whoCanSeeCellEditBtnAction(QV_ZPWhoCanSee_QVCell&, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= labelsArray.size()) return;
    editLabel = labelsArray[static_cast<std::size_t>(index)];
    openLabelEditor(editLabel);
}

// Serves both a stored label from the list and a new one built from picked friends. The label is
// set before init() and the push, so the editor has it from the start.
void WhoCanSeeViewController::openLabelEditor(const LabelRef& label) {
    auto editor = std::make_shared<QV_ZPNewLabel_QVVC>();
    editor->setTitle(localized(kWhoCanSeeEditorTitleKey));
    editor->labelObj = label;
    editor->init();
    ZPNavigation::push(editor);
}

void WhoCanSeeViewController::refreshNotif() {
    // Also marks the labels as loaded, so a closed "see" or "nonSee" list stands open after a
    // refresh.
    loadLabels();
    // Every picked label takes its stored form again (the edited one its
    // new name and members), in its place.
    for (auto& picked : *qv_selLabelsArray) {
        // The picks can come from the opener and may hold nulls, while loadLabels has already
        // removed them from labelsArray; that is why only this side is tested.
        if (!picked) continue;
        auto fresh = std::find_if(labelsArray.begin(), labelsArray.end(),
                                  [&](const LabelRef& one) { return one->groupId == picked->groupId; });
        if (fresh != labelsArray.end()) picked = *fresh;
    }
    if (table) table->reloadData();
}

void WhoCanSeeViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // Only the row after the last label opens the friend picker. With 3 labels, rows 0 to 2 are
    // labels and do nothing here, and row 3 is the address-book row.
    if (!isExpanded(indexPath.section) || indexPath.row != static_cast<int>(labelsArray.size())) return;
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->type = QV_ZPSelectFriends_QVVC::kTypeLabelMembers;
    picker->isShowAlert = true;
    auto self = std::static_pointer_cast<WhoCanSeeViewController>(shared_from_this());
    picker->delegate = self;
    std::weak_ptr<WhoCanSeeViewController> weak = self;
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& from) {
        if (auto screen = weak.lock()) screen->selectFriendsDelegate(from);
    };
    picker->alertAction = [weak](QV_ZPSelectFriends_QVVC& from) {
        if (auto screen = weak.lock()) screen->selectFriendsAlertAction(from);
    };
    // The friends chosen so far go along with the picker, because its answer replaces the list
    // instead of adding to it.
    for (const auto& user : *qv_mailListUserArray)
        if (user) picker->existSet.insert(user->userId);
    picker->init();
    ZPNavigation::push(picker);
}

void WhoCanSeeViewController::selectFriendsDelegate(QV_ZPSelectFriends_QVVC& picker) {
    auto& friends = *qv_mailListUserArray;
    // The answer is the complete new list, so an empty one clears the choice. Names are matched to
    // ids by position and may run short: with 3 ids and 2 names, the third user gets the name
    // looked up by id.
    friends.clear();
    for (std::size_t i = 0; i < picker.userIds.size(); ++i)
        friends.push_back(whoCanSeeUser(picker.userIds[i], i < picker.userNames.size() ? picker.userNames[i] : ""));
    if (table) table->reloadData();
}

void WhoCanSeeViewController::selectFriendsAlertAction(QV_ZPSelectFriends_QVVC& picker) {
    // The new label carries only its members and joins neither the list nor the picks here. It
    // appears as a row once it is stored and loadLabels reads it, and the user still has to pick
    // it.
    auto label = std::make_shared<QV_ZPLabelObject>();
    label->userIdList = ZPLabelMembers::join(picker.userIds);
    openLabelEditor(label);
}

void WhoCanSeeViewController::finishBtnAction() {
    // Starts from nothing, so a second finish does not add to the first result. Labels come first,
    // then single friends, each person once: labels holding 1,2 and 2,3 with friends 3 and 4 give
    // 1, 2, 3, 4.
    selArray.clear();
    for (const auto& label : *qv_selLabelsArray) {
        if (!label) continue;
        for (const auto& id : ZPLabelMembers::split(label->userIdList))
            if (!whoCanSeeHoldsUser(selArray, id)) selArray.push_back(whoCanSeeUser(id, ""));
    }
    for (const auto& user : *qv_mailListUserArray) {
        if (!user || whoCanSeeHoldsUser(selArray, user->userId)) continue;
        // Fills the name in the shared user object, so the entry in qv_mailListUserArray gets it
        // too.
        if (user->userNickname.empty()) user->userNickname = ZPLabelMembers::memberName(user->userId);
        selArray.push_back(user);
    }
    // The listener or actionQuit may drop the last outside reference to the screen; this one keeps
    // it alive until the method returns.
    auto keep = shared_from_this();
    // The listener is held weakly; if it is gone, the screen just closes. It receives the
    // zero-based checkIndex, one less than the type setType takes.
    if (auto listener = qv_visibelDelegate.lock())
        listener->seeVisibel(checkIndex, selArray, *qv_selLabelsArray, *qv_mailListUserArray);
    actionQuit();
}

// ---- the table -------------------------------------------------------------------------------------

int WhoCanSeeViewController::numberOfSections(platform::TableView&) { return kOptionCount; }

// The extra row is the address-book row, present even without labels: 0 labels give 1 row, 3 give
// 4, and a closed section gives 0. cellForRow and didSelectRow count on it being last.
int WhoCanSeeViewController::numberOfRows(platform::TableView&, int section) {
    return isExpanded(section) ? static_cast<int>(labelsArray.size()) + 1 : 0;
}

std::shared_ptr<platform::View> WhoCanSeeViewController::viewForHeader(platform::TableView&, int section) {
    if (section < 0 || section >= kOptionCount) return nullptr;
    const double width = platform::Screen::width();
    // A new header is built on each request and its tick and arrow are fixed then, so a change of
    // option or of the open state shows only after the table reloads.
    auto header = std::make_shared<platform::View>(Rect(0, 0, width, kOptionHeight));
    header->setBackgroundColor(Color::whiteColor());
    auto button = std::make_shared<platform::Button>(Rect(0, 0, width, kOptionHeight));
    // The tag carries the section to the tap callback, which reads it back from the control.
    button->setTag(section);
    std::weak_ptr<WhoCanSeeViewController> weak = std::static_pointer_cast<WhoCanSeeViewController>(shared_from_this());
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
        if (auto screen = weak.lock()) screen->headerBtnAction(control.tag());
    });
    header->addSubview(button);

    auto tick = std::make_shared<platform::ImageView>(Rect(12, 15, 15, 15));
    tick->setImage(QV_SkinManage::imageNamed(kOptionTickImage));
    tick->setHidden(section != checkIndex);
    tick->setUserInteractionEnabled(false);
    header->addSubview(tick);
    const auto at = static_cast<std::size_t>(section);
    header->addSubview(whoCanSeeLabel(Rect(40, 6, width - 50, 20), at < titleArray.size() ? titleArray[at] : "",
                                      platform::Font::systemFont(15), kWhoCanSeeTitleColor));
    header->addSubview(whoCanSeeLabel(Rect(40, 32, width - 50, 17), at < subTitleArray.size() ? subTitleArray[at] : "",
                                      platform::Font::systemFont(14), kWhoCanSeeDetailColor));
    if (section == kOptionSee || section == kOptionNonSee) {
        auto arrow = std::make_shared<platform::ImageView>(Rect(width - 40, 19, 12, 12));
        arrow->setImage(QV_SkinManage::imageNamed(isExpanded(section) ? kArrowDownImage : kArrowUpImage));
        arrow->setUserInteractionEnabled(false);
        header->addSubview(arrow);
    }
    header->addSubview(whoCanSeeLine(Rect(0, kOptionHeight - 0.5, width, 0.5), kWhoCanSeeOptionLineColor));
    return header;
}

std::shared_ptr<platform::TableViewCell> WhoCanSeeViewController::cellForRow(platform::TableView& tableView,
                                                                            const platform::IndexPath& indexPath) {
    if (indexPath.row < 0) return nullptr;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // An index past the labels means the address-book row. This test also guards the labelsArray
    // access below.
    if (row >= labelsArray.size()) return addressBookCell(tableView);
    auto cell = std::dynamic_pointer_cast<QV_ZPWhoCanSee_QVCell>(tableView.dequeueReusableCell(kCellIdentifier));
    if (!cell) return nullptr;
    const auto& label = labelsArray[row];
    cell->title->setText(label->groupName);
    // A reused cell still holds the values of its former row, so index, delegate, texts and tick
    // are all set again each time. The index has to match labelsArray, since the cell actions look
    // the label up by it.
    cell->index = indexPath.row;
    cell->delegate = std::static_pointer_cast<WhoCanSeeViewController>(shared_from_this());
    cell->setPicked(isPicked(*label));
    cell->userNames->setText(ZPLabelMembers::memberNames(*label));
    return cell;
}

std::shared_ptr<platform::TableViewCell> WhoCanSeeViewController::addressBookCell(platform::TableView& tableView) {
    auto cell = tableView.dequeueReusableCell(kAddressBookCellIdentifier);
    // Subviews are added only when the cell is made; adding them on reuse would stack a second set
    // over the first. What varies is set below, for new and reused cells alike.
    if (!cell) {
        cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Subtitle,
                                                         kAddressBookCellIdentifier);
        const double width = platform::Screen::width();
        const auto& content = cell->contentView();
        auto title = whoCanSeeLabel(Rect(60, 20, width - 90, 20), localized(kWhoCanSeeAddressBookKey),
                                    platform::Font::boldSystemFont(15), kWhoCanSeeAddressBookColor);
        title->setTag(kWhoCanSeeAddressBookTitleTag);
        content->addSubview(title);
        auto names = whoCanSeeLabel(Rect(60, 32, width - 90, 17), "", platform::Font::systemFont(14),
                                    kWhoCanSeeDetailColor);
        names->setTag(kWhoCanSeeNamesTag);
        content->addSubview(names);
        content->addSubview(whoCanSeeLine(Rect(0, kRowHeight - 0.5, width, 0.5), kWhoCanSeeRowLineColor));
    }
    // The title stands in the middle of the row alone, and over the names
    // as a label row's does, so that both lines fit the row.
    const std::string picked = mailListNames();
    const auto& content = cell->contentView();
    if (auto title = content->viewWithTag(kWhoCanSeeAddressBookTitleTag)) {
        Rect frame = title->frame();
        // Alone, the title spans 20 to 40. The names start at 32, so with names showing it moves
        // up to span 6 to 26. Both cases are set because a reused cell keeps its last position.
        frame.origin.y = picked.empty() ? 20 : 6;
        title->setFrame(frame);
    }
    if (auto names = std::dynamic_pointer_cast<platform::Label>(content->viewWithTag(kWhoCanSeeNamesTag))) {
        names->setText(picked);
        names->setHidden(picked.empty());
    }
    return cell;
}
