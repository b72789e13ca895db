#pragma once

#include "Color.h"
#include "ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class ScrollView;
class View;
} // namespace platform
class ZPLabel;

// The base of the app's ordinary screens: a header bar with the centred
// title and an optional back button, an optional footer bar, and the
// scrolling body between them that a subclass fills. The bars are plain
// views (the navigator, ZPNavigation, shows no bar of its own).
//
// A subclass sets qv_isGotoBack, the title, qv_heightFooter (most screens
// 0), where needed qv_heightHeader and qv_isNotCreateqv_tableBody, then
// calls createHeadAndFoot() once and fills qv_tableBody. actionQuit() is
// the common way out. Main thread only.
class TGBaseViewController : public platform::ViewController {
public:
    // Header heights, by whether the status bar is taller than 20 points.
    static constexpr int32_t kHeaderHeightTall = 88;
    static constexpr int32_t kHeaderHeight = 64;
    static constexpr int32_t kFooterHeightTall = 93;
    static constexpr int32_t kFooterHeight = 59;
    static constexpr int kBackButtonTag = 2357;
    static constexpr const char* kBackImage = "title_back";
    // 88 with a status bar taller than 20 points, else 64.
    static int32_t standardHeaderHeight();
    // Resigns the key window's first responder (the keyboard goes away).
    static void endEditingInKeyWindow();

    // Header and footer heights by the status bar; ends editing in the key
    // window.
    TGBaseViewController();
    ~TGBaseViewController() override;

    // ---- set before createHeadAndFoot(); 0 or less: no bar
    int32_t qv_heightHeader = 0;
    int32_t qv_heightFooter = 0;
    // The header gets the back button, which runs actionQuit().
    bool qv_isGotoBack = false;
    bool qv_isNotCreateqv_tableBody = false;

    // ---- built by createHeadAndFoot()
    std::shared_ptr<platform::View> qv_tableHeader;
    std::shared_ptr<platform::View> qv_tableFooter;
    std::shared_ptr<platform::ScrollView> qv_tableBody;
    std::shared_ptr<ZPLabel> qv_headerTitle;
    std::shared_ptr<platform::Button> qv_gotoBackBtn;

    // The header title's text, then the screen's own title.
    void setTitle(std::string title);

    // Header (when its height is above 0), footer (likewise, at the bottom)
    // and, unless qv_isNotCreateqv_tableBody, the body between them in the
    // page background colour, its content half a point taller than itself.
    void createHeadAndFoot();
    // The header bar: the header colour (the skin's theme colour, white for
    // the default skin), the title and, with qv_isGotoBack, the back button.
    void createHeaderView();
    // The footer bar with its top separator line.
    void createFooterView();

    // The way out: the shared progress indicator stops, the screen's
    // pending API requests are cancelled (when it receives results), editing
    // ends in the key window, and the
    // navigator takes the screen off its stack with the slide. Subclasses
    // that hold timers or players release them and then call this.
    virtual void actionQuit();
};
