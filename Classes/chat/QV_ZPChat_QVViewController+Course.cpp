// Course sending: a saved course sent again, message by message, into a
// chosen conversation.

#include "QV_ZPChat_QVViewController.h"

#include "QV_ZPCommonService.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "RunLoop.h"
#include "ZPNavigation.h"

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

void QV_ZPChat_QVViewController::relayMsgAndUserObject(QV_ZPRelay_QVVC&,
                                                       const std::shared_ptr<QV_ZPMsgAndUserObject>& target) {
    // After the picker has closed; the sender goes on without the screen.
    platform::RunLoop::main().post([service = courseService(), target, messages = array] {
        service->QV_sendCourseArray(target, messages);
    });
}
