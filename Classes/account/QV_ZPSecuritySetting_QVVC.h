#pragma once

#include "QV_ZPVerifyPay_QVVC.h"
#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>

// The security settings: one short card list of the account's protection
// settings, each row opening the screen that does the work.
// - first card: the device lock, and "account and binding" while the
//   server configuration offers WeChat or QQ login;
// - second card, while the configuration offers security questions: the
//   questions, with their state ("PassHasSet" while ZPServer::myself holds
//   questions, else "not set").
// The rows are read from the configuration once, when the view loads; the
// table reloads when the question screen reports a save and on
// zpaccount::kPwsSecuSettingSuccessNotification, so the question row
// follows the user record.
//
// It is also the delegate of the pay-password sheet (verVC): the typed
// password goes to "user/checkPayPassword", whose failure the API client
// shows; nothing else of the reply is used.
//
// Create with std::make_shared, push.
class QV_ZPSecuritySetting_QVVC : public TGBaseViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public ZPSelectorTarget {
public:
    static constexpr const char* kCellIdentifier = "QV_AddFriend_QVCell";
    static constexpr const char* kTitleKey = "ZP_SecuritySettings";
    static constexpr const char* kDeviceLockKey = "ZPSecurity_DeviceLockRow";
    static constexpr const char* kAccountBindingKey = "ZPSecurity_AccountBindingRow";
    static constexpr const char* kQuestionsKey = "ZPSecurity_QuestionsRow";
    static constexpr const char* kNotSetKey = "ZPSecurity_NotSet";
    static constexpr const char* kQuestionsSetKey = "PassHasSet";
    static constexpr const char* kSetPayPasswordFirstKey = "ZPSecurity_SetPayPasswordFirst";
    static constexpr const char* kConfirmKey = "ZP_Confirm";
    // Row record keys.
    static constexpr const char* kTitleField = "title";
    static constexpr const char* kContentField = "content";
    static constexpr const char* kTypeField = "type";
    static constexpr double kRowHeight = 56;
    static constexpr double kSectionHeaderHeight = 13;
    // The smallest positive height: no visible footer.
    static constexpr double kSectionFooterHeight = 0.01;

    QV_ZPSecuritySetting_QVVC();
    ~QV_ZPSecuritySetting_QVVC() override;

    std::shared_ptr<platform::TableView> tableView;
    // The sections, each an array of row records {"title", "content",
    // "type"}.
    nlohmann::json items = nlohmann::json::array();
    // The pay-password sheet, while one is shown.
    std::shared_ptr<QV_ZPVerifyPay_QVVC> verVC;

    // The row records for the server configuration as it stands.
    static nlohmann::json itemsForConfiguration();
    void commonInit();
    void setupUI();
    void setupTable();
    void refreshPwsSecureQues();

    // The alert that asks for a first pay password; its button opens the
    // pay-password screen (set, entry type: the security settings).
    void setPaypassForFirstTime();
    // The sheet's answer: verifies the typed pay password on the server.
    void QV_didVerifyPay(const std::string& payPassword);
    // The sheet's close: takes its view away.
    void QV_dismiss_QVVerifyPayVC();

    // ---- table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int) override { return kSectionHeaderHeight; }
    double heightForFooter(platform::TableView&, int) override { return kSectionFooterHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView&, int) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    // The record of a row; null when there is none.
    const nlohmann::json* rowAt(const platform::IndexPath& indexPath) const;
};
