#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class QV_ZPUserObject;

// The me tab of the main screen: a header card with my avatar, nickname and
// account number, and two cards of rows to my own screens. The rows follow
// the server configuration's "displayRedPacket" as it stands when the view
// loads (1: wallet, favourites, my posts, then security, privacy, other
// settings; otherwise favourites, then the three settings rows); each row is
// a button whose tag, read together with the switch, names what it opens.
//
// init() asks the server for the wallet balance once (into
// AppDelegateHooks::myMoney). Every appearance and every
// "kUpdateUser_QVNotifaction" tells my other clients that my information
// changed (type 1000) and reloads the header from ZPServer::myself; a
// type-2000 message from another of my clients ("MessageUpdateUserInfo-
// Notification") costs one "user/get", whose reply fills myself. The privacy
// row opens the privacy settings once "user/settings" answered, with the
// reply's settings record. Failures of this screen's requests show nothing.
//
// Create, init(), show. Main thread only.
class QV_MineViewController : public TGBaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr double kHeaderCardHeight = 80;
    static constexpr double kRowHeight = 55;
    static constexpr double kSectionHeaderHeight = 12;
    // The header card's button.
    static constexpr int kPersonalDataTag = 0;
    // The row tags with "displayRedPacket" on.
    static constexpr int kWalletTag = 1;
    static constexpr int kCollectionTag = 2;
    static constexpr int kMyPostsTag = 3;
    static constexpr int kSecurityTag = 5;
    static constexpr int kPrivacyTag = 6;
    static constexpr int kOtherSettingsTag = 7;
    // ... and with it off.
    static constexpr int kCollectionTagOff = 1;
    static constexpr int kSecurityTagOff = 4;
    static constexpr int kPrivacyTagOff = 5;
    static constexpr int kOtherSettingsTagOff = 6;

    // What a tag opens.
    enum class Row { None, PersonalData, Wallet, Collection, MyPosts, Security, Privacy, OtherSettings };

    QV_MineViewController();
    ~QV_MineViewController() override;

    void init();

    // Whether the configuration's "displayRedPacket" switch is on (its
    // integer value is 1).
    static bool redPacketShown();
    // The tag of a row of section 1 or 2; 0 for the header card.
    static int tagForRow(int section, int row, bool redPacketOn);
    // What the button with that tag opens.
    static Row rowForTag(int tag, bool redPacketOn);
    // A telephone as the screens show it: without the leading "86" when
    // the user's area code is 86. The record is never changed.
    static std::string nationalTelephone(const QV_ZPUserObject& user);

    // The table's state: the titles (section 0 holds one empty title, the
    // header card) and the icon names, section by section.
    std::shared_ptr<platform::TableView> qv_tableView;
    std::vector<std::vector<std::string>> qv_dataArray;
    std::vector<std::vector<std::string>> qv_imgsArray;
    bool qv_redPacketOn = false;
    // The header card.
    std::shared_ptr<platform::ImageView> qv_headImgView;
    // Over the header card's QR icon, a little larger than it.
    std::shared_ptr<platform::Button> qv_qrButton;
    std::shared_ptr<platform::Label> qv_nameLabel;
    std::shared_ptr<platform::Label> userId; // the account label

    // The button with that tag, once its cell was made; null otherwise.
    std::shared_ptr<platform::Button> buttonWithTag(int tag) const;

    void getCurrentUserInfo();
    void createContentView();
    void QV_doRefresh();
    void qv_updateUserInfo();
    void buttonClick(int tag);
    void imageTap();
    // The QR icon of the header card: my QR card when cards are on in the
    // configuration, else the personal data the rest of the card opens.
    void qrIconTap();

    // ---- table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override;
    double heightForHeader(platform::TableView&, int) override { return kSectionHeaderHeight; }
    double heightForFooter(platform::TableView&, int) override { return 0.01; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void buildRows();
    void showHeader();
    void openPrivacySettings();
    std::shared_ptr<platform::Button> headerCard(double width);
    std::shared_ptr<platform::Button> rowButton(double y, double width, const std::string& icon,
                                                const std::string& title, int tag);

    bool initialised_ = false;
    std::map<int, std::weak_ptr<platform::Button>> buttons_;
};
