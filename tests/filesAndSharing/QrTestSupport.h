#pragma once

// Fixture of the QR cards', the scanner's and the share-out tests: the app
// launched to its main screen on the loopback HTTP server, on the manual
// clock, with a share screen the test answers.

#include "ShellTestSupport.h"

#include "QV_ZPShareManager.h"
#include "QV_ZPTipBlackView.h"
#include "ShareComponent.h"
#include "ZPImageLoader.h"
#include "Window.h"

#include <optional>
#include <string>
#include <vector>

class QrTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        launchToMainScreen();
        installDesktopImageLoader();
        QV_ZPShareManager::resetForTesting();
        platform::ShareComponent::setShareScreen(
            [this](const platform::ShareComponent::ShareRequest& request,
                   const platform::ShareComponent::ShareCompletion& answer) {
                shareRequests.push_back(request);
                if (shareAnswer) answer(*shareAnswer, "declined by the test");
            });
    }
    void TearDown() override {
        platform::ShareComponent::setShareScreen(nullptr);
        QV_ZPShareManager::resetForTesting();
        ShellHttpTest::TearDown();
    }
    void settle(double seconds = 0.5) {
        clock->advance(seconds);
        driver->settle();
    }
    // The black tips in the key window now.
    std::vector<std::string> tips() const {
        std::vector<std::string> found;
        for (const auto& v : AppDelegate::shared().window->subviews())
            if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v)) found.push_back(tip->title());
        return found;
    }

    // What the share screen answers (none: it keeps the request open).
    std::optional<platform::ShareComponent::ShareResult> shareAnswer = platform::ShareComponent::ShareResult::Shared;
    std::vector<platform::ShareComponent::ShareRequest> shareRequests;
};
