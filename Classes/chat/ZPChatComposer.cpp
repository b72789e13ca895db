#include "ZPChatComposer.h"

#include "QV_ZPChat_QVViewController.h"
#include "Screen.h"
#include "View.h"

void ZPChatComposer::createFooterSubViews() {
    if (!screen.qv_tableFooter) return;
    if (inputBar) inputBar->removeFromSuperview();
    inputBar = std::make_shared<platform::View>(platform::Rect(0, 0, platform::Screen::width(), kInputBarHeight));
    inputBar->setBackgroundColor(platform::Color::whiteColor());
    inputBar->setClipsToBounds(true);
    auto line = std::make_shared<platform::View>(platform::Rect(0, 0, platform::Screen::width(), 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    inputBar->addSubview(line);
    screen.qv_tableFooter->addSubview(inputBar);
    notBuilt("composer", "createFooterSubViews: the input's keys");
}

void ZPChatComposer::hideKeyboard(bool) { TGBaseViewController::endEditingInKeyWindow(); }

void ZPChatComposer::recordSwitch() { notBuilt("composer", "recordSwitch"); }

void ZPChatComposer::restoreDraft() { notBuilt("composer", "restoreDraft"); }

void ZPChatComposer::saveDraft() { notBuilt("composer", "saveDraft"); }
