#pragma once

#include "ViewController.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform

// Told which target the person picked (the button's tag: 0 WeChat friend,
// 1 WeChat moments).
class ShareListDelegate {
public:
    virtual ~ShareListDelegate() = default;
    virtual void didShareBtnClick(platform::Button& button) { (void)button; }
};

// The bottom sheet of share targets over a grey cover: a row of targets of
// four a row (WeChat friend, WeChat moments) and Cancel. It only reports the
// choice. It keeps itself alive from creation until it has hidden; the
// caller shows it with showInView() and needs no reference of its own.
// Main thread only.
class QV_ZPShareList_QVVC : public platform::ViewController {
public:
    static constexpr double kRowHeight = 90;
    static constexpr double kCancelHeight = 50;
    static constexpr double kAnimationSeconds = 0.2;

    // A sheet holding itself until it hides.
    static std::shared_ptr<QV_ZPShareList_QVVC> create();

    std::weak_ptr<ShareListDelegate> shareListDelegate;

    // Adds the full-screen view over `parent`, builds the sheet and shows it.
    void showInView(platform::View& parent);
    void shareBtnClick(platform::Button& button);
    void showShareList();
    void hideShareList();

    std::shared_ptr<platform::View> listView;
    std::vector<std::shared_ptr<platform::Button>> targetButtons;
    std::shared_ptr<platform::Button> cancelButton;

private:
    void build();

    std::shared_ptr<QV_ZPShareList_QVVC> self_;
};
