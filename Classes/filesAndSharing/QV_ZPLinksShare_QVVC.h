#pragma once

#include "ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class View;
}

// The web page's menu: a bottom sheet over a dimmed cover, naming the
// page's host, with two rows of entries and Cancel. It only lays out the
// entries its owner gives an operation for and shows and hides itself; the
// owner adds view() over its own view. Main thread only.
class QV_ZPLinksShare_QVVC : public platform::ViewController {
public:
    using Operation = std::function<void()>;

    QV_ZPLinksShare_QVVC();
    ~QV_ZPLinksShare_QVVC() override;

    std::string titleStr;
    bool isFloatWindow = false;
    std::string url;
    // What each entry does; an entry without one is not shown (the WeChat
    // ones, unless the user default "isThirdPartyLogins" is on).
    Operation onSend, onShare, onWXSend, onWXShare, onCollection, onSafari, onReport, onPasteboard, onUpdate,
        onSearch, onTextType, onFloatWindow;

    std::shared_ptr<platform::View> bigView;
    double bigH = 0;

    // Slides the panel away, then removes the view from its owner's.
    void hideShareView();
};
