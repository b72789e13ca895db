#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>

namespace platform {
class Label;
class ProgressView;
class View;
}
class ZPFriendListStore;

// The friend-sync progress screen: stores the friend list the server sent
// as contacts (ZPFriendListStore: one transaction, a batch per turn of the
// main run loop), with a progress bar and the count stored over the total,
// then starts the chat login, announces the new friends and the refreshed
// conversations and closes itself. The caller sets dataArray (and
// listIsComplete when the whole list is known) before init(), which starts
// the storing for a list of any length; whether the screen is pushed is
// the caller's choice (the main screen shows it above 300 friends, the
// friend list never). The storing and the finish run once. A newer list
// started meanwhile replaces this one: the screen then closes without its
// finish (the newer one finishes).
class QV_ZPProgress_QVVC : public TGBaseViewController {
public:
    QV_ZPProgress_QVVC();
    ~QV_ZPProgress_QVVC() override;

    // Set before init(): the contacts stored before, the list, and whether
    // the list is known to be complete (friends missing from it are then
    // removed locally).
    int64_t dbFriends = 0;
    nlohmann::json dataArray = nlohmann::json::array();
    bool listIsComplete = false;

    void init();
    // The stored list's finish has run.
    bool isDone() const { return done_; }
    // A newer list replaced this one before it was stored.
    bool wasReplaced() const { return replaced_; }
    // Whether the screen has been on screen.
    bool wasShown() const { return shown_; }
    // Items handled so far (stored or skipped).
    int64_t progressCount = 0;
    // How often the finish ran (once at most).
    int finishCount = 0;

    std::shared_ptr<platform::View> panelView;
    std::shared_ptr<platform::ProgressView> progressView;
    std::shared_ptr<platform::Label> progressLabel;
    std::shared_ptr<platform::Label> sysCountLabel;
    std::shared_ptr<ZPFriendListStore> store;

    void createProgressView();
    void customView();
    // The storing (started once) and its finish.
    void dealWithFriendData(const nlohmann::json& list);

protected:
    void viewDidAppear(bool animated) override;

private:
    void finish();
    void closeIfShown();
    bool started_ = false;
    bool done_ = false;
    bool replaced_ = false;
    bool shown_ = false;
};
