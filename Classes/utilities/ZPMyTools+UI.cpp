// The view operations of ZPMyTools.
#include "ZPMyTools.h"

#include "Log.h"
#include "QV_ZPTipBlackView.h"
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
    auto tip = QV_ZPTipBlackView::initWithTitle(text);
    window->addSubview(tip);
    tip->show();
}
