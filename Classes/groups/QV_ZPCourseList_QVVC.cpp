/*
 * Lists the recorded courses, opens, renames or deletes one, and sends the messages of several to
 * a chosen conversation. A send runs in stages: the selected courses are fetched one after
 * another, their messages gathered in allCourseArray, a picker names the target, and a repeating
 * timer sends one message per tick. The selection lives in selArray and selCourseIds, two lists
 * that must change together because position ties a number to its course. pendingCourseIds_ and
 * timer tell whether a send is under way.
 */
#include "QV_ZPCourseList_QVVC.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "Clock.h"
#include "Color.h"
#include "Font.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPCommonService.h"
#include "QV_ZPConstant.h"
#include "QV_ZPCourseList_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextField.h"
#include "ZPChatNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPLabel.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Emoticon.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"
#include "UIAlertController+QV_Alert.h"

#include <algorithm>

namespace {

// The body of a course item: its "message", JSON text (or, from a lenient
// server, the object itself); null when it is neither.
nlohmann::json courseBody(const nlohmann::json& item) {
    if (!item.is_object()) return nullptr;
    auto it = item.find("message");
    if (it == item.end()) return nullptr;
    if (it->is_object()) return *it;
    if (!it->is_string()) return nullptr;
    // Parsing runs with exceptions off: broken text gives a discarded value, which is no object,
    // so it comes back as null like other unreadable bodies.
    auto body = nlohmann::json::parse(it->get<std::string>(), nullptr, false);
    return body.is_object() ? body : nlohmann::json();
}

// The record of a body when it is one the course shows, else null.
std::shared_ptr<QV_ZPMessageObject> courseRecord(const nlohmann::json& body) {
    // A null body from courseBody ends here, so callers can pass its result on unchecked.
    if (!body.is_object()) return nullptr;
    auto msg = std::make_shared<QV_ZPMessageObject>();
    if (!msg->fromDictionary(body)) return nullptr;
    if (auto id = body.find("messageId"); id != body.end() && id->is_string()) msg->messageId = id->get<std::string>();
    msg->isNotUpdateHeight = true;
    // A read receipt is no message of the course: replayed it would tell
    // the target that something was read.
    if (!msg->isVisible() || msg->typeValue() == QV_ZPMessageObject::kTypeReadReceipt) return nullptr;
    return msg;
}

// Gives the label followed by, for instance, "2/5" for the second of five messages.
std::string courseProgress(int64_t sent, size_t count) {
    return localized("ZP_SendNow") + "：" + std::to_string(sent) + "/" + std::to_string(count);
}

} // namespace

QV_ZPCourseList_QVVC::QV_ZPCourseList_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPCourseList_QVVC::~QV_ZPCourseList_QVVC() { stopTimer(); }

void QV_ZPCourseList_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    setTitle(localized("ZP_CourseList"));
    setEmptyText("ZPEmpty_Courses");
    (void)view();
}

void QV_ZPCourseList_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    const double width = platform::Screen::width();
    const double height = view()->bounds().height();
    // shared_from_this needs a shared_ptr that already owns the screen, so the view must not be
    // built from the constructor; init does it afterwards.
    auto self = std::static_pointer_cast<QV_ZPCourseList_QVVC>(shared_from_this());

    multiselectLabel = std::make_shared<ZPLabel>(
        platform::Rect(width - 95, platform::Screen::statusBarHeight() + 7, 80, 30));
    multiselectLabel->setFont(platform::Font::systemFont(16));
    multiselectLabel->setTextAlignment(platform::TextAlignment::Right);
    multiselectLabel->setTextColor(ZPHouseStyle::kBodyText);
    multiselectLabel->setText(localized("ZP_Multiselect"));
    multiselectLabel->setDidTouch({self, &QV_ZPCourseList_QVVC::multiselect});
    if (qv_tableHeader) qv_tableHeader->addSubview(multiselectLabel);

    // The send bar lies at the bottom and stays hidden until multiselect shows it and shortens the
    // table by the same height.
    sendBtn = std::make_shared<platform::Button>(platform::Rect(0, height - kSendBarHeight, width, kSendBarHeight));
    sendBtn->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    sendBtn->setTitle(localized("ZP_Send"));
    sendBtn->setTitleColor(platform::Color::whiteColor());
    sendBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    sendBtn->setHidden(true);
    // The button belongs to the screen, so its closure holds the screen weakly to avoid a ring of
    // owners.
    std::weak_ptr<QV_ZPCourseList_QVVC> weak = self;
    sendBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->sendCourseAction();
    });
    view()->addSubview(sendBtn);

    // The notification only redraws the rows from the array in memory; it sends no new list
    // request.
    qv_addObserver(zpchat::kUpdateCourseListNotification, [this] { updateCourseList(); });
    ZPServer::sharedServer().emoticons().QV_userCourseList(reply().onStart([this] { startWaiting(); }).onOk(
        [this](const nlohmann::json&, const nlohmann::json& list) {
            stopWaiting();
            listLoaded(list);
        }));
}

// ---- the list -----------------------------------------------------------------------------------

void QV_ZPCourseList_QVVC::listLoaded(const nlohmann::json& list) {
    // The old rows go first, so a reply that is no array leaves an empty list.
    array.clear();
    if (list.is_array())
        for (const auto& course : list) {
            // Later code looks up and assigns keys on these entries, as renameCourse does with
            // "courseName", and the JSON library throws when that is tried on a string or a
            // number.
            if (course.is_object()) array.push_back(course);
            else ZPLOG_WARN("course list: an entry that is no course; dropped");
        }
    reloadRows();
}

void QV_ZPCourseList_QVVC::reloadRows() {
    if (tableView) tableView->reloadData();
}

void QV_ZPCourseList_QVVC::updateCourseList() { reloadRows(); }

// An empty string stands for both a row out of range and a course without an id. Callers test for
// it before sending a request or selecting a row.
std::string QV_ZPCourseList_QVVC::courseIdAt(int64_t row) const {
    if (row < 0 || row >= static_cast<int64_t>(array.size())) return {};
    return ZPIdText(ZPEntry(array[static_cast<size_t>(row)], "courseId")).value_or("");
}

// Returns message records in the order of the items, for sending. Items with an unreadable body
// are logged; those courseRecord turns down are left out silently.
std::vector<QV_ZPCourseList_QVVC::MsgRef> QV_ZPCourseList_QVVC::keptMessages(const nlohmann::json& items) {
    std::vector<MsgRef> kept;
    if (!items.is_array()) return kept;
    for (const auto& item : items) {
        const auto body = courseBody(item);
        if (body.is_null()) ZPLOG_WARN("course: an item without a readable message; left out");
        if (auto msg = courseRecord(body)) kept.push_back(msg);
    }
    return kept;
}

// Applies the same filter as keptMessages, so the opened course shows the messages that a send
// would deliver. It returns the items themselves, with "message" changed from JSON text into the
// parsed object.
nlohmann::json QV_ZPCourseList_QVVC::keptItems(const nlohmann::json& items) {
    nlohmann::json kept = nlohmann::json::array();
    if (!items.is_array()) return kept;
    for (const auto& item : items) {
        const auto body = courseBody(item);
        if (!courseRecord(body)) continue;
        nlohmann::json entry = item;
        entry["message"] = body;
        kept.push_back(std::move(entry));
    }
    return kept;
}

// ---- the table ----------------------------------------------------------------------------------

int QV_ZPCourseList_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPCourseList_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

std::shared_ptr<platform::TableViewCell> QV_ZPCourseList_QVVC::cellForRow(platform::TableView& table,
                                                                          const platform::IndexPath& indexPath) {
    // One identifier per row: a row always gets its own cell back.
    const std::string identifier = "courseListCell_" + std::to_string(indexPath.row);
    auto cell = std::dynamic_pointer_cast<QV_ZPCourseList_QVCell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = std::make_shared<QV_ZPCourseList_QVCell>(platform::TableViewCellStyle::Default, identifier);
    // The screen, the row and the mode have to be set before setData, which uses the screen and
    // the mode to draw the selection number and choose between arrow and button.
    cell->vc = std::static_pointer_cast<QV_ZPCourseList_QVVC>(shared_from_this());
    cell->indexNum = indexPath.row;
    cell->isMultiselect = isMultiselect;
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(array.size()))
        cell->setData(array[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void QV_ZPCourseList_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    // In multi-select a tap on the row acts as a tap on its button, so both ways go through
    // getSelNum with the number on show. A row without a live cell is ignored.
    if (isMultiselect) {
        if (auto cell = std::dynamic_pointer_cast<QV_ZPCourseList_QVCell>(table.cellForRowAtIndexPath(indexPath)))
            cell->btnAction();
        return;
    }
    openCourse(indexPath.row);
}

std::vector<platform::TableViewRowAction> QV_ZPCourseList_QVVC::editActionsForRow(platform::TableView&,
                                                                                  const platform::IndexPath& indexPath) {
    editIndex = indexPath.row;
    std::weak_ptr<QV_ZPCourseList_QVVC> weak = std::static_pointer_cast<QV_ZPCourseList_QVVC>(shared_from_this());
    platform::TableViewRowAction remove;
    remove.title = localized("ZP_Delete");
    // The handler uses the path it is given at the tap, not editIndex, which is merely the row
    // last asked about.
    remove.handler = [weak](const platform::IndexPath& path) {
        if (auto screen = weak.lock()) screen->deleteCourse(path.row);
    };
    platform::TableViewRowAction rename;
    rename.title = localized("ZP_ModifyName");
    rename.color = platform::Color::lightGrayColor();
    rename.handler = [weak](const platform::IndexPath& path) {
        if (auto screen = weak.lock()) screen->renameCourse(path.row);
    };
    return {remove, rename};
}

// ---- opening ------------------------------------------------------------------------------------

void QV_ZPCourseList_QVVC::openCourse(int64_t row) {
    const std::string courseId = courseIdAt(row);
    if (courseId.empty()) return;
    selectIndex = row;
    ZPServer::sharedServer().emoticons().QV_userCourseGetWithCourseId(
        courseId, reply().onStart([this] { startWaiting(); }).onOk([this](const nlohmann::json&, const nlohmann::json& items) {
            stopWaiting();
            // The user may have switched to multi-select while the course was loading; opening the
            // chat then would pull them out of the selection.
            if (isMultiselect) return;
            auto chat = std::make_shared<QV_ZPChat_QVViewController>();
            chat->title = localized("ZP_CourseDetails");
            chat->courseArray = keptItems(items);
            chat->courseId = courseIdAt(selectIndex);
            chat->init();
            ZPNavigation::push(chat);
        }));
}

// ---- multi-select -------------------------------------------------------------------------------

void QV_ZPCourseList_QVVC::multiselect(ZPLabel& label) {
    // The mode is read from the label's own text, so the label and isMultiselect have to change
    // together, and the two localized words must differ.
    const bool leaving = label.text() == localized("ZP_Cencal");
    isMultiselect = !leaving;
    label.setText(localized(leaving ? "ZP_Multiselect" : "ZP_Cencal"));
    if (sendBtn) sendBtn->setHidden(leaving);
    if (tableView) {
        platform::Rect frame = tableView->frame();
        // Entering takes the bar's height off the table and leaving adds the same amount back, so
        // repeated switching doesn't make the table drift.
        frame.size.height += leaving ? kSendBarHeight : -kSendBarHeight;
        tableView->setFrame(frame);
    }
    // Both lists are emptied together on leaving, so the next selection starts at 1 again.
    if (leaving) {
        selArray.clear();
        selCourseIds.clear();
    }
    reloadRows();
}

// Toggles a row and returns its new number, 0 for none. selArray stays in ascending order without
// duplicates, and selCourseIds holds the course at the same position, so the ids are in number
// order, which is also the order of sending.
int QV_ZPCourseList_QVVC::getSelNum(int number, int64_t row) {
    const std::string courseId = courseIdAt(row);
    if (number > 0) {
        auto it = std::find(selArray.begin(), selArray.end(), number);
        if (it != selArray.end()) {
            // The position is taken before the erase, which makes the iterator invalid, and is
            // then used to remove the matching course id.
            const auto at = it - selArray.begin();
            selArray.erase(it);
            if (at < static_cast<std::ptrdiff_t>(selCourseIds.size())) selCourseIds.erase(selCourseIds.begin() + at);
        }
        // The other numbers stay as they are: removing 2 from 1, 2, 3 leaves 1 and 3, so the
        // buttons already on screen remain right.
        return 0;
    }
    if (courseId.empty()) return 0;
    for (size_t i = 0; i < selArray.size(); ++i) {
        // Finds the first gap. With 1 and 3 chosen, position 0 holds 1 as expected but position 1
        // holds 3 instead of 2, so 2 is inserted there and the list is 1, 2, 3 again.
        if (selArray[i] == static_cast<int>(i) + 1) continue;
        selArray.insert(selArray.begin() + static_cast<std::ptrdiff_t>(i), static_cast<int>(i) + 1);
        selCourseIds.insert(selCourseIds.begin() + static_cast<std::ptrdiff_t>(i), courseId);
        return static_cast<int>(i) + 1;
    }
    // No gap was found, so the numbers run from 1 to the size and the next one goes at the end; an
    // empty selection gives 1.
    selArray.push_back(static_cast<int>(selArray.size()) + 1);
    selCourseIds.push_back(courseId);
    return selArray.back();
}

// Goes by course id rather than row, so a number follows its course when rows move. An empty id
// gives 0 even if other courses lack one too.
int QV_ZPCourseList_QVVC::selectionNumberOf(const std::string& courseId) const {
    auto it = std::find(selCourseIds.begin(), selCourseIds.end(), courseId);
    if (courseId.empty() || it == selCourseIds.end()) return 0;
    const auto at = static_cast<size_t>(it - selCourseIds.begin());
    return at < selArray.size() ? selArray[at] : 0;
}

// ---- sending ------------------------------------------------------------------------------------

void QV_ZPCourseList_QVVC::sendCourseAction() {
    if (selCourseIds.empty()) {
        ZPMyTools::showTipView(localized("ZP_ThisCourseEmpty"));
        return;
    }
    // Pending ids mean courses are still being fetched, a timer means messages are going out. This
    // test must come before the clearing below, because sendCourse reads allCourseArray on each
    // tick.
    if (timer || !pendingCourseIds_.empty()) {
        ZPMyTools::showTipView(localized("ZP_SendingPleaseWait"));
        return;
    }
    allCourseArray.clear();
    sendIndex = 0;
    // The selection stays as the rows show it; the send works on a copy.
    pendingCourseIds_ = selCourseIds;
    chatWait = QV_ZPProgressIndicator::sharedInstance();
    if (chatWait) chatWait->start(localized("ZP_Loading"));
    requestCourse(pendingCourseIds_.front());
}

void QV_ZPCourseList_QVVC::requestCourse(const std::string& courseId) {
    // A refusal and a transport error end the same way, so one handler serves both.
    const auto failed = [this] {
        collectionFailed();
        return 1;
    };
    ZPServer::sharedServer().emoticons().QV_userCourseGetWithCourseId(
        courseId, reply()
                      .onOk([this](const nlohmann::json&, const nlohmann::json& items) { courseLoaded(items); })
                      .onFail(failed)
                      .onError(failed));
}

void QV_ZPCourseList_QVVC::collectionFailed() {
    // Emptying the pending list lets the user try again. Messages already gathered are dropped
    // too, so a failure at the second of three courses sends nothing, not a part.
    pendingCourseIds_.clear();
    allCourseArray.clear();
    if (chatWait) chatWait->stop();
    stopWaiting();
}

void QV_ZPCourseList_QVVC::courseLoaded(const nlohmann::json& items) {
    // With nothing pending the collection has ended or failed, and a reply that still arrives must
    // not add messages or open a picker.
    if (pendingCourseIds_.empty()) return;
    for (auto& msg : keptMessages(items)) allCourseArray.push_back(std::move(msg));
    // The finished course leaves the list only now, so the list stays non-empty while its request
    // runs. For courses A and B, A's reply leaves B and requests it; B's reply leaves nothing and
    // goes on to the picker.
    pendingCourseIds_.erase(pendingCourseIds_.begin());
    if (!pendingCourseIds_.empty()) {
        requestCourse(pendingCourseIds_.front());
        return;
    }
    if (chatWait) chatWait->stop();
    // Courses can load well and still hold no message that passes the filter, in which case
    // choosing a target would be pointless.
    if (allCourseArray.empty()) {
        ZPMyTools::showTipView(localized("ZP_ThisCourseEmpty"));
        return;
    }
    auto picker = std::make_shared<QV_ZPRelay_QVVC>();
    picker->isCourse = true;
    // The picker hands the chosen conversation back through relayMsgAndUserObject, where the
    // sending begins.
    picker->relayDelegate = std::static_pointer_cast<QV_ZPCourseList_QVVC>(shared_from_this());
    ZPNavigation::push(picker);
}

void QV_ZPCourseList_QVVC::relayMsgAndUserObject(QV_ZPRelay_QVVC&, const std::shared_ptr<QV_ZPMsgAndUserObject>& target) {
    // A running timer also turns the call away, since a second one would share sendIndex and
    // allCourseArray with the first.
    if (!target || !target->user || target->user->userId.empty() || allCourseArray.empty() || timer) {
        ZPLOG_WARN("course list: no conversation or nothing to send; nothing sent");
        return;
    }
    if (QV_ZPCommonService::refusesTarget(*target->user)) return;
    chatWait = QV_ZPProgressIndicator::sharedInstance();
    // The progress shows 1 at once because the first message goes only after the timer's first
    // interval.
    if (chatWait) chatWait->start(courseProgress(1, allCourseArray.size()));
    sendIndex = 0;
    // The timer keeps the screen until the last message has gone.
    auto self = std::static_pointer_cast<QV_ZPCourseList_QVVC>(shared_from_this());
    auto user = target->user;
    // The screen owns the timer and the timer's closure owns the screen. Only stopTimer breaks
    // that ring, so each way of ending the send has to reach it.
    timer = platform::RunLoop::main().scheduleTimer(kSendSeconds, true, [self, user] { self->sendCourse(user); });
}

void QV_ZPCourseList_QVVC::sendCourse(const std::shared_ptr<QV_ZPUserObject>& target) {
    // Catches a tick with no target or nothing left; stopping here also releases the screen held
    // by the timer.
    if (!target || sendIndex >= static_cast<int32_t>(allCourseArray.size())) {
        stopTimer();
        return;
    }
    // Counting up first makes sendIndex the number to show, and the message is at sendIndex - 1.
    // With two messages, the first tick shows 1/2 and sends entry 0; the second shows 2/2, sends
    // entry 1 and falls through to the end.
    ++sendIndex;
    if (chatWait) chatWait->start(courseProgress(sendIndex, allCourseArray.size()));
    QV_ZPCommonService::sendCopy(*allCourseArray[static_cast<size_t>(sendIndex - 1)], *target);
    if (sendIndex < static_cast<int32_t>(allCourseArray.size())) return;
    if (chatWait) chatWait->stop();
    stopTimer();
    ZPMyTools::showTipView(localized("ZPAlert_SendOK"));
}

void QV_ZPCourseList_QVVC::stopTimer() {
    // Invalidating stops further ticks; clearing the pointer is what sendCourseAction and
    // relayMsgAndUserObject read as no send running.
    if (timer) timer->invalidate();
    timer.reset();
}

// ---- rename and delete --------------------------------------------------------------------------

void QV_ZPCourseList_QVVC::renameCourse(int64_t row) {
    editIndex = row;
    std::weak_ptr<QV_ZPCourseList_QVVC> weak = std::static_pointer_cast<QV_ZPCourseList_QVVC>(shared_from_this());
    auto alert = UIAlertController_QV_Alert::textAlert(localized("ZP_CourseName"), [weak, row](const std::string& name) {
                          // The alert may be answered after the screen has gone, so the screen is
                          // held weakly and the answer is then ignored.
                          auto screen = weak.lock();
                          if (!screen) return;
                          if (name.empty()) {
                              AppDelegateHooks::shared().showAlert(localized("ZP_InputCourseName"));
                              return;
                          }
                          const std::string courseId = screen->courseIdAt(row);
                          if (courseId.empty()) return;
                          auto& course = screen->array[static_cast<size_t>(row)];
                          // Taken before the new name is written; a course that had no name is
                          // remembered as null.
                          const nlohmann::json before = course.value("courseName", nlohmann::json());
                          course["courseName"] = name;
                          // A refusal gives the course its old name back.
                          const auto refused = [screen = screen.get(), courseId, before] {
                              screen->stopWaiting();
                              // The course is looked up by id because the list may have been
                              // reloaded or shortened while the request ran.
                              for (auto& c : screen->array)
                                  if (ZPIdText(ZPEntry(c, "courseId")).value_or("") == courseId) c["courseName"] = before;
                              screen->reloadRows();
                              return 1;
                          };
                          ZPServer::sharedServer().emoticons().QV_userCourseUpdateWithCourseId(
                              courseId, std::nullopt, name, std::nullopt,
                              screen->reply()
                                  .onStart([screen = screen.get()] { screen->startWaiting(); })
                                  .onOk([screen = screen.get()] {
                                      screen->stopWaiting();
                                      ZPMyTools::showTipView(localized("ZPAlert_UpdateOK"));
                                      screen->reloadRows();
                                  })
                                  .onFail(refused)
                                  .onError(refused));
                      });
    alert->show();
}

void QV_ZPCourseList_QVVC::deleteCourse(int64_t row) {
    editIndex = row;
    const std::string courseId = courseIdAt(row);
    if (courseId.empty()) return;
    // The row stays on show until the server agrees, so a failed delete needs nothing put back.
    ZPServer::sharedServer().emoticons().QV_userCourseDeleteWithCourseId(
        courseId, reply().onStart([this] { startWaiting(); }).onOk([this, courseId] {
            stopWaiting();
            // Removes by the captured id, not by row, since rows may have shifted before the
            // reply. If the course is already gone, nothing is erased.
            std::erase_if(array, [&](const nlohmann::json& c) { return ZPIdText(ZPEntry(c, "courseId")).value_or("") == courseId; });
            ZPMyTools::showTipView(localized("ZPAlert_DeleteOK"));
            reloadRows();
        }));
}
