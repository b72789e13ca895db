#pragma once

#include "TableView.h"
#include "TGBaseViewController.h"
#include "ZPHouseStyle.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class QV_RoomData;

// The daily sign-in of one group room: the user's avatar and name, the
// consecutive days signed in, whether today is signed, the sign-in button,
// and the prizes the server lists with the details ("roomSignInGift"), one
// row each: the exchange's date, the days it redeemed and its state. The
// header's calendar button opens the month calendar of the user's sign-ins
// in the room (LDCalendarView), a new one per tap. Nothing is stored: every
// opening and every sign-in asks the server.
//
// The opener sets `room` (its roomId is read), calls init() and pushes it.
// Main thread only.
class QV_GroupSignIn_QVViewController : public TGBaseViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate {
public:
    static constexpr double kTopHeight = 264;
    static constexpr double kGiftRowHeight = 67;
    static constexpr double kSignInButtonHeight = 44;
    static platform::Color signInColor() { return ZPHouseStyle::kHouseRed; } // 239, 60, 52
    static platform::Color giftStateColor() { return platform::Color::fromRgb(0xEEB026); } // 238, 176, 38

    QV_GroupSignIn_QVViewController();
    ~QV_GroupSignIn_QVViewController() override;
    void init();

    std::shared_ptr<platform::ImageView> headImgView;
    std::shared_ptr<platform::Label> signInNum;
    std::shared_ptr<platform::Label> signInReminder;
    std::shared_ptr<platform::Button> signInButton;
    std::shared_ptr<platform::TableView> listTable;
    std::vector<nlohmann::json> dataArray;
    std::shared_ptr<QV_RoomData> room;
    std::shared_ptr<platform::View> hadSignInView;
    std::shared_ptr<platform::View> topContentView;
    std::shared_ptr<platform::Button> calendarButton;
    // The user whose avatar was last asked for.
    std::string avatarUserId;

    void listButtonAction();
    void signInMethod();
    void requestDetails();
    // Applies the "room/signInDetails" reply.
    void detailsArrived(const nlohmann::json& dict);
    // The three texts of a prize row: date (yyyyMMdd), days, state.
    static std::vector<std::string> giftTexts(const nlohmann::json& gift);

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void createTopContentView();
    void loadAvatar(const std::string& userId);
    std::string roomServerId() const;
    bool initialised_ = false;
};
