#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace platform
class QV_ZPSetTessuNum_QVVC;
class QV_ZPUserObject;

// Told of a new account number once the server took it.
class QV_ZPSetTessuNum_QVVCDelegate {
public:
    virtual ~QV_ZPSetTessuNum_QVVCDelegate() = default;
    virtual void setTessuNum(QV_ZPSetTessuNum_QVVC& screen, const std::string& account) = 0;
};

// Setting the account number, the short public id others search for, which
// can be set once: the avatar and nickname, the field (letters and digits
// only), a hint and the confirm button. The confirm sends "user/update"
// with "account"; only when the server has taken it does the number go into
// `user` and `myself` and their `setAccountCount` grow by one, and the
// delegate is told and the screen closes. A refusal leaves both records as
// they were and the screen open with the typed text.
//
// Create it, set delegate and user, init(), push. Main thread only.
class QV_ZPSetTessuNum_QVVC : public TGBaseViewController {
public:
    static constexpr double kAvatarSide = 100;
    static constexpr double kFieldHeight = 50;
    static constexpr double kHintHeight = 60;
    // Taps on confirm closer together than this are one tap.
    static constexpr double kConfirmInterval = 1;
    static platform::Color bodyColor() { return platform::Color::fromRgb(0xF0EFF4); }

    QV_ZPSetTessuNum_QVVC();
    ~QV_ZPSetTessuNum_QVVC() override;

    void setDelegate(std::weak_ptr<QV_ZPSetTessuNum_QVVCDelegate> d) { delegate = std::move(d); }
    void setUser(std::shared_ptr<QV_ZPUserObject> record) { user = std::move(record); }

    std::shared_ptr<QV_ZPUserObject> user;
    std::weak_ptr<QV_ZPSetTessuNum_QVVCDelegate> delegate;

    void init();
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Whether an edit that puts `replacement` in may go in: only when it is
    // empty or all 0-9, A-Z, a-z.
    static bool textFieldShouldChangeCharacters(const std::string& replacement);
    void onConfirm();
    void tapAction();

    std::shared_ptr<platform::TextField> textField;
    std::shared_ptr<platform::ImageView> avatar;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> hintLabel;
    std::shared_ptr<platform::Button> confirmButton;

private:
    void accountTaken(const std::string& account);
};
