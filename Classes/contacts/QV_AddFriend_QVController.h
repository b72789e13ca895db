#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform
class QV_SearchData;
class QV_ZPUserObject;

// The add-friend page: a grouped card list with the keyword search row
// (its return key opens the people found), the user's own account over the
// second card with the QR icon (the user's card), and the phone-contact
// rows (the registered contacts, the SMS invitation). The rows are made
// once, when the page is created; the account fills in when the profile
// ("user/get") comes back. Opened from the contacts tab, the messages tab's
// menu and the nearby screen: create, init(), push. Main thread only.
class QV_AddFriend_QVController : public TGBaseViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "QV_AddFriend_QVCell";
    static constexpr const char* kTitleKey = "Quvo_ZPNear_QuvoVC_AddFriends";
    // Row record keys.
    static constexpr const char* kIconField = "icon";
    static constexpr const char* kTitleField = "title";
    static constexpr const char* kContentField = "content";
    static constexpr const char* kTypeField = "type";
    static constexpr const char* kRoundField = "bgRoundType";
    static constexpr double kRowHeight = 56;
    static constexpr double kSearchHeaderHeight = 13;
    static constexpr double kAccountHeaderHeight = 44;
    // The smallest positive height: no visible footer.
    static constexpr double kFooterHeight = 0.01;
    // The account label's centre stands this far left of the header's.
    static constexpr double kAccountCentreOffset = 28;
    static constexpr double kQrIconGap = 8;
    static constexpr const char* kQrIcon = "QV_addressbook_qrcode";

    QV_AddFriend_QVController();
    ~QV_AddFriend_QVController() override;

    // The sections, each an array of row records {"icon", "title",
    // "content", "type", "bgRoundType"}.
    nlohmann::json items = nlohmann::json::array();
    std::shared_ptr<platform::TableView> tableView;
    // The user's own record, once the profile has come.
    std::shared_ptr<QV_ZPUserObject> user;
    // In the second section's header, while it is shown.
    std::shared_ptr<platform::Label> accountLabel;
    std::shared_ptr<platform::ImageView> qrImageView;

    // The rows for the server configuration as it stands.
    static nlohmann::json itemsForConfiguration();
    void init();
    void getCurrentUserInfo();
    // Opens the people found for the keyword (sent as it is, empty too).
    void searchFriend(const std::string& keyword);
    void addressBookAction();
    void inviteFriend();
    void clickQrImage();

    // ---- table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int section) override;
    double heightForFooter(platform::TableView&, int) override { return kFooterHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView&, int) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void setupTable();
    const nlohmann::json* rowAt(const platform::IndexPath& indexPath) const;
};
