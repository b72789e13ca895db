#pragma once

#include "View.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// Told when the user allows a web page's login request.
class ZPWebAuthViewDelegate {
public:
    virtual ~ZPWebAuthViewDelegate() = default;
    virtual void webAuthViewQV_confirmBtnAction() {}
};

// The web-login authorisation sheet: a dimmed cover with a card naming the
// app, the web app's picture and name, what it asks for, and Refuse and
// Allow. Made full screen; the page adds it to the key window. Either
// button removes it; Allow tells the delegate first. Main thread only.
class ZPWebAuthView : public platform::View {
public:
    ZPWebAuthView();
    // Builds the sheet's views (once).
    void init();
    std::string className() const override { return "ZPWebAuthView"; }

    std::shared_ptr<platform::ImageView> headImage;
    std::shared_ptr<platform::Label> tipTitle;
    std::weak_ptr<ZPWebAuthViewDelegate> delegate;
    std::shared_ptr<platform::View> cardView;

    void QV_confirmBtnAction();
    void QV_cancelBtnAction();
};
