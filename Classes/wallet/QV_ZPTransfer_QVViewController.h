#pragma once

#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class TextField;
} // namespace platform
class QV_ZPUserObject;

// Told of a transfer the server made: its reply's data ("id", "money",
// "remark").
class QV_ZPTransfer_QVViewControllerDelegate {
public:
    virtual ~QV_ZPTransfer_QVViewControllerDelegate() = default;
    virtual void transferToUser(const nlohmann::json& dict) = 0;
};

// A transfer to a friend, in its least form: the amount, a note and the pay
// password typed into fields and a send button; "zinTransfer/sendTransfer";
// on success the delegate hears of it and the screen closes.
//
// Create with std::make_shared, set qv_user and delegate, init(), push.
// Main thread only.
class QV_ZPTransfer_QVViewController : public TGBaseViewController {
public:
    QV_ZPTransfer_QVViewController();
    ~QV_ZPTransfer_QVViewController() override;

    std::shared_ptr<QV_ZPUserObject> qv_user;
    std::weak_ptr<QV_ZPTransfer_QVViewControllerDelegate> delegate;

    void init();
    void sendAction();
    // False (nothing sent) without a partner or a positive amount.
    bool transfer(const std::string& money, const std::string& remark, const std::string& payPassword);

    std::shared_ptr<platform::TextField> moneyField;
    std::shared_ptr<platform::TextField> remarkField;
    std::shared_ptr<platform::TextField> passwordField;
    std::shared_ptr<platform::Button> sendButton;

private:
    // The server made the transfer.
    void transferred(const nlohmann::json& dict);

    std::string money_;
    std::string remark_;
};
