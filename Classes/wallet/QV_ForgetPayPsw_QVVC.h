#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class TextField;
} // namespace platform

// The forgotten-pay-password screen: the user types the login password,
// which "下一步" hands, unchecked, to the pay-password screen's reset
// (type 0, enterType 7, qv_oldPsw); the server checks it when the new pay
// password is sent ("user/forget/password"). A grouped table: a caption
// row and the masked field (QV_AddFriend_QVCell, one rounded card), then
// the button row (QV_BtnInCenter_QVCell).
//
// The login password lives in loginPsw and the field until it is handed
// on, or until the screen closes.
//
// Create with std::make_shared, push.
class QV_ForgetPayPsw_QVVC : public TGBaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    static constexpr const char* kTitleKey = "ZPSecurity_ForgetPayPasswordTitle";
    static constexpr const char* kCaptionKey = "ZPForgetPayPsw_Caption";
    static constexpr const char* kPlaceholderKey = "ZPForgetPayPsw_Placeholder";
    static constexpr const char* kNextKey = "ZP_NextStep";
    static constexpr const char* kEmptyKey = "ZPForgetPayPsw_EnterLoginPassword";
    static constexpr const char* kFormCellIdentifier = "QV_AddFriend_QVCell";
    static constexpr const char* kButtonCellIdentifier = "QV_BtnInCenter_QVCell";
    static constexpr const char* kTitleField = "title";
    static constexpr const char* kContentField = "content";
    static constexpr const char* kTypeField = "type";
    static constexpr double kRowHeight = 56;
    static constexpr double kSectionHeaderHeight = 13;
    static constexpr double kSectionFooterHeight = 0.01;
    static constexpr double kFieldInset = 16;

    QV_ForgetPayPsw_QVVC();
    ~QV_ForgetPayPsw_QVVC() override;

    std::shared_ptr<platform::TableView> tableView;
    // The sections of row records {"title", "content", "type"}.
    nlohmann::json items = nlohmann::json::array();
    // The login password typed so far.
    std::string loginPsw;

    void commonInit();
    void setupUI();
    void setupTable();
    // Copies the field's text into loginPsw.
    void onTextFieldEditChanged(platform::TextField& field);
    // "下一步": the reset flow with the login password, or a toast without
    // one.
    void nextStep();

    // ---- table
    int numberOfSections(platform::TableView&) override { return 2; }
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int) override { return kSectionHeaderHeight; }
    double heightForFooter(platform::TableView&, int) override { return kSectionFooterHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView&, int) override;

    // Also empties loginPsw and the field.
    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    void forgetLoginPassword();
    std::weak_ptr<platform::TextField> field_;
};
