#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>

namespace platform {
class ProgressView;
}

// The friend-sync progress screen: stores the friend list the server sent
// as contacts, counting them on a progress bar, then logs in to the chat
// server, announces the new friends and closes itself. A list of up to
// kStoreInInit entries is stored in init(); a longer one when the screen is
// shown (pushed by the main screen). The work runs once; a shown screen
// closes when it is done.
class QV_ZPProgress_QVVC : public TGBaseViewController {
public:
    static constexpr size_t kStoreInInit = 1000;

    QV_ZPProgress_QVVC();
    ~QV_ZPProgress_QVVC() override;

    // Set before init(): the contacts stored before, and the list.
    int64_t dbFriends = 0;
    nlohmann::json dataArray = nlohmann::json::array();

    void init();
    bool isDone() const { return done_; }
    // Whether the screen has been on screen.
    bool wasShown() const { return shown_; }
    // Contacts stored so far.
    int64_t progressCount = 0;

    std::shared_ptr<platform::ProgressView> progressView;

protected:
    void viewDidAppear(bool animated) override;

private:
    void storeAll();
    bool done_ = false;
    bool shown_ = false;
};
