#pragma once

#include "AddDepartDelegate.h"
#include "TGBaseViewController.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class AlertController;
class Button;
class ImageView;
class Label;
} // namespace platform
class NoVek_EmployeeModel;
class QV_ZPMessageObject;
class QV_ZPUserObject;

// One employee of a department: the large avatar with name and position,
// the company and the department, and four actions: message the colleague
// (or ask to befriend), change department, change position and remove from
// the company. The last three are the department creator's: they act only
// when `createUserId` is the signed-in user (the server decides what is
// allowed). The employee ("org/employee/get") is asked when the view loads
// and the layout built on its reply; the person ("user/get") then decides
// the first button. A friend request sent from here (500, or 508 when the
// server made the two friends) turns the first button by its receipt.
//
// Create, set the entry fields, init(), push. Main thread only.
class NoVek_MemberInfoController : public TGBaseViewController, public AddDepartDelegate {
public:
    static constexpr int kSendTag = 2351;
    static constexpr int kDepartmentTag = 2352;
    static constexpr int kPositionTag = 2353;
    static constexpr int kRemoveTag = 2354;
    static constexpr double kAvatarHeight = 305;
    static constexpr int kPositionInputType = 6;

    NoVek_MemberInfoController();
    ~NoVek_MemberInfoController() override;

    // ---- entry fields
    std::string employeeId;
    std::string comname;
    std::string departname;
    std::string createUserId;
    std::function<void()> deleteEmploy;

    void init();
    void viewDidLoad() override;
    // The signed-in user created the department.
    bool isManager() const;

    // ---- state
    std::shared_ptr<NoVek_EmployeeModel> model;
    std::shared_ptr<QV_ZPUserObject> user;

    // ---- views (built on the employee reply)
    std::shared_ptr<platform::Button> _send;
    std::shared_ptr<platform::Label> _job;
    std::shared_ptr<platform::Label> _departlab;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::ImageView> avatar;
    std::shared_ptr<platform::Button> actionButtons[4];
    std::shared_ptr<platform::Label> actionLabels[4];
    std::shared_ptr<platform::AlertController> removeAlert;

    // ---- actions
    void clickAction(int tag);
    void actionAddFriend();
    void inputDelegateType(int32_t type, const std::string& text) override;
    // The removal's confirmation answered.
    void confirmRemove();
    // Opens the department screen in choose mode (2352) and the position
    // input (2353).
    void openDepartmentChooser();
    void openPositionInput();
    // The chooser's hand-back: the new department's name.
    void departmentChanged(const std::string& name);

private:
    void createMain();
    void employeeArrived(const nlohmann::json& dict);
    void userArrived(const nlohmann::json& dict);
    void attentionAdded(const nlohmann::json& dict);
    void positionChanged(const nlohmann::json& dict);
    void newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message);
    void showSendAsMessage(bool friends);
    void fitJob();
    bool initialised_ = false;
};
