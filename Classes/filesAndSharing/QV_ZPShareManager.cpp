/*
 * Sends a web page card to one of two WeChat targets and reports how it ended. shareWith()
 * remembers the delegate and maps the model's target to a platform number, and
 * shareWebPageToPlatformType() hands the card to the share component. The component's answer comes
 * back to a completion that tells the delegate of a success and shows the person a message for
 * each outcome. installStandInShareScreen() puts a local screen in the component's place, whose
 * answer takes the same way back.
 */
#include "QV_ZPShareManager.h"

#include "AppDelegateHooks.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "ShareComponent.h"
#include "ZPMyTools.h"

namespace {

std::unique_ptr<QV_ZPShareManager>& shareManagerSlot() {
    static std::unique_ptr<QV_ZPShareManager> manager;
    return manager;
}

// The share component's platforms for the two targets.
constexpr int kShareManagerWeChatSession = 1;
constexpr int kShareManagerWeChatTimeline = 2;

// How long the window's stand-in takes to answer.
constexpr double kShareManagerStandInSeconds = 1;

} // namespace

QV_ZPShareManager& QV_ZPShareManager::defaultManager() {
    auto& slot = shareManagerSlot();
    // Made on first use, and again on the first use after resetForTesting() has emptied the slot.
    if (!slot) slot = std::make_unique<QV_ZPShareManager>();
    return *slot;
}

void QV_ZPShareManager::resetForTesting() { shareManagerSlot().reset(); }

void QV_ZPShareManager::shareWith(const QV_ZPShareModel& model,
                                  const std::weak_ptr<QV_ZPShareManagerDelegate>& delegate_) {
    // There is one delegate slot for all requests, so a new request replaces the delegate of one
    // still waiting for its answer.
    delegate = delegate_;
    // A friend maps to 1 and moments to 2; for another target nothing is shared and no message
    // appears.
    int platformType = 0;
    if (model.shareTo == QV_ZPShareModel::kShareToWeChatFriend) platformType = kShareManagerWeChatSession;
    else if (model.shareTo == QV_ZPShareModel::kShareToWeChatMoments) platformType = kShareManagerWeChatTimeline;
    else return;
    shareWebPageToPlatformType(platformType, model.shareUrl, model.shareTitle, model.shareContent, model.shareImage);
}

void QV_ZPShareManager::shareWebPageToPlatformType(int platformType, const std::string& url, const std::string& title,
                                                   const std::string& content, const platform::ImageRef& image) {
    using Result = platform::ShareComponent::ShareResult;
    // The completion captures nothing and looks the manager up again when the answer comes, so it
    // does not depend on the manager that sent the request still existing.
    platform::ShareComponent::share(
        {platformType, title, content, url, image}, [](Result result, const std::string& error) {
            if (result == Result::Shared) {
                // The delegate of the latest request, if it is still there.
                if (auto told = defaultManager().delegate.lock()) told->didShareSuccess();
                ZPMyTools::showTipView(localized("ShareSuccess"));
                return;
            }
            if (result == Result::Cancelled) {
                ZPLOG_INFO("share: cancelled");
                AppDelegateHooks::shared().showAlert(localized("ZPShare_Cancelled"));
                return;
            }
            ZPLOG_INFO("************Share fail with error {}*********", error);
            AppDelegateHooks::shared().showAlert(localized("ZPShare_Failed"));
        });
}

void QV_ZPShareManager::installStandInShareScreen() {
    using Result = platform::ShareComponent::ShareResult;
    platform::ShareComponent::setShareScreen(
        [](const platform::ShareComponent::ShareRequest& request,
           const platform::ShareComponent::ShareCompletion& answer) {
            // No WeChat on this machine: the person is told the card went to
            // the stand-in, which takes it a moment later.
            ZPLOG_INFO("share: platform {} card \"{}\" goes to the stand-in", request.platform, request.title);
            // The alert is requested at once and the answer follows a second later from the main
            // loop. `answer` is copied into that task because the reference may not outlive this
            // call.
            AppDelegateHooks::shared().showAlert(localized("ZPShare_StandIn"));
            platform::RunLoop::main().postAfter(kShareManagerStandInSeconds,
                                                [answer] { answer(Result::Shared, std::string()); });
        });
}
