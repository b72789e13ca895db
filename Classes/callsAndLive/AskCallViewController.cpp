#include "AskCallViewController.h"

#include "Log.h"
#include "QV_ZPConstant.h"
#include "View.h"

#include <memory>

void AskCallViewController::init() {
    qv_isNotCreateqv_tableBody = true;
    ZPLOG_INFO("outgoing call: a {} call to {}{}; the invitation and the ringing are not built yet, nothing is sent",
               isVideo() ? "video" : "voice", toUserId, meetUrl.empty() ? std::string() : " at " + meetUrl);
}

void AskCallViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto hangUp = [weak] {
        if (auto self = weak.lock()) static_cast<AskCallViewController&>(*self).hangUp();
    };
    views = ZPCallScreenViews::build(*view(), toUserName, localized(isVideo() ? "ZP_VideoChat" : "ZP_VoiceChat"),
                                     hangUp);
}

void AskCallViewController::hangUp() { actionQuit(); }
