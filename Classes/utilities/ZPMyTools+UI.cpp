// The view operations of ZPMyTools.
#include "ZPMyTools.h"

#include "Log.h"
#include "QV_ZPTipBlackView.h"
#include "UIFactory.h"
#include "View.h"
#include "Window.h"

std::shared_ptr<platform::View> ZPMyTools::bottomLineWithFrame(const platform::Rect& frame) {
    auto line = std::make_shared<platform::View>(frame);
    line->setBackgroundColor(platform::Color::white(0.9));
    return line;
}

void ZPMyTools::showTipView(const std::string& text) {
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        ZPLOG_INFO("tip view: no key window to show it in");
        return;
    }
    // A text too long for a tip is a message to read: the alert box.
    if (!QV_ZPTipBlackView::holds(text)) {
        UIFactory::showAlert(text);
        return;
    }
    auto tip = QV_ZPTipBlackView::initWithTitle(text);
    window->addSubview(tip);
    tip->show();
}
