// Course sending: a saved course sent again, message by message, into a
// chosen conversation. Course recording: my messages from a start row to
// an end row, saved under a name as a new course.

#include "QV_ZPChat_QVViewController.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "NotificationCenter.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPCommonService.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "RunLoop.h"
#include "TextField.h"
#include "ZPChatNotifications.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "UIAlertController+QV_Alert.h"

#include <algorithm>

// Sends the chat's loaded messages on as a course, and records a stretch of the user's own
// messages as a new one. Sending opens a picker whose choice returns through
// relayMsgAndUserObject, which hands a copy of the list to the service that courseService creates
// on first use and then keeps. Recording goes from a start cell to a stop cell: the start is
// remembered by row and message id, the stop collects the ids in between, and askCourseName saves
// them under a name. A stop without a start does nothing.
std::shared_ptr<QV_ZPCommonService> QV_ZPChat_QVViewController::courseService() {
    if (!commonService) commonService = std::make_shared<QV_ZPCommonService>();
    return commonService;
}

void QV_ZPChat_QVViewController::sendCourseAction() {
    if (courseService()->refusesStart(array.size())) return;
    auto picker = std::make_shared<QV_ZPRelay_QVVC>();
    picker->isCourse = true;
    picker->relayDelegate = std::static_pointer_cast<QV_ZPRelay_QVVCDelegate>(sharedSelf());
    ZPNavigation::push(picker);
}

// The posted task holds the service and its own copy of the list instead of this, so rows added to
// or removed from the chat afterwards do not change what is sent.
void QV_ZPChat_QVViewController::relayMsgAndUserObject(QV_ZPRelay_QVVC&,
                                                       const std::shared_ptr<QV_ZPMsgAndUserObject>& target) {
    // After the picker has closed; the sender goes on without the screen.
    platform::RunLoop::main().post([service = courseService(), target, messages = array] {
        service->QV_sendCourseArray(target, messages);
    });
}

// ---- course recording ---------------------------------------------------------------------------

void QV_ZPChat_QVViewController::chatCellStartRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    // A row outside the list or an empty slot starts nothing and leaves an earlier recording as it
    // was.
    if (index < 0 || static_cast<size_t>(index) >= array.size() || !array[static_cast<size_t>(index)]) return;
    // A second start while recording simply replaces the first start row and id.
    courseRecording_ = true;
    recordStartRow_ = index;
    recordStartId_ = array[static_cast<size_t>(index)]->messageId.value_or(std::string());
}

int64_t QV_ZPChat_QVViewController::getRecordStarNum() { return recordStartRow(); }

int64_t QV_ZPChat_QVViewController::recordStartRow() const {
    // Older history paged in above moves the start row down.
    if (!recordStartId_.empty()) {
        // The id wins over the stored row: recorded at row 4, with 20 older messages loaded above,
        // the message is now found at row 24.
        for (size_t i = 0; i < array.size(); ++i)
            if (array[i] && array[i]->messageId == recordStartId_) return static_cast<int64_t>(i);
    }
    // Used when the start message had no id or is no longer in the list.
    return recordStartRow_;
}

// The end row is included, and the loop also stops at the end of the list: start 2, end 9 and five
// messages give rows 2 to 4. An end above the start gives an empty result.
std::vector<std::string> QV_ZPChat_QVViewController::recordedMessageIds(int64_t endRow) const {
    std::vector<std::string> ids;
    const int64_t start = recordStartRow();
    const std::string me = QV_ZPMessageObject::myUserId();
    for (int64_t row = std::max<int64_t>(start, 0); row <= endRow && static_cast<size_t>(row) < array.size(); ++row) {
        const auto& m = array[static_cast<size_t>(row)];
        // Messages of others and those without an id are skipped; without a user id of my own
        // nothing is collected.
        if (!m || !m->messageId || m->messageId->empty() || me.empty() || m->fromUserId != me) continue;
        if (QV_ZPBaseChat_QVCell::isBurnMessage(*m)) continue;
        ids.push_back(*m->messageId);
    }
    return ids;
}

void QV_ZPChat_QVViewController::chatCellStopRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t index) {
    if (!courseRecording_) return;
    // The ids must be collected before the reset below, because recordStartRow reads the start id
    // and row being cleared.
    const auto ids = recordedMessageIds(index);
    courseRecording_ = false;
    recordStartId_.clear();
    recordStartRow_ = 0;
    if (ids.empty()) {
        ZPMyTools::showTipView(localized("ZP_ThisCourseEmpty"));
        return;
    }
    std::string joined;
    for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
    askCourseName(joined);
}

void QV_ZPChat_QVViewController::askCourseName(const std::string& messageIds) {
    // The alert holds the screen weakly, so a name entered after the chat has gone saves nothing.
    // The ids travel in the closure, as the recording state is already reset.
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    auto alert = UIAlertController_QV_Alert::textAlert(localized("ZP_CourseName"), [weak, messageIds](
                                                                                         const std::string& name) {
                          auto screen = weak.lock();
                          if (!screen) return;
                          if (name.empty()) {
                              // The recording is kept until it has a name or is cancelled.
                              AppDelegateHooks::shared().showAlert(localized("ZP_InputCourseName"));
                              screen->askCourseName(messageIds);
                              return;
                          }
                          ZPServer::sharedServer().emoticons().QV_userCourseAddWithMessageIds(
                              messageIds, name, screen->isGroup() ? *screen->roomJid : std::string(),
                              screen->chatReply([] {
                                  ZPMyTools::showTipView(localized("ZP_SaveSuessed"));
                                  platform::post(zpchat::kUpdateCourseListNotification);
                              }));
                      });
    alert->show();
}
