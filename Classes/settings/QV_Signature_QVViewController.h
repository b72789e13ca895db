#pragma once

#include "RunLoop.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class LDCalendarView;

// The daily sign-in page: a red-packet reward once a day for a user of
// level ("vip") 1 or more. It shows the total counting up, a status line,
// the days signed in a row, seven day views (tags 1001 to 1007, each with a
// red packet image view tagged 6 that opens for a signed day), the sign-in
// button and the withdrawal button; the header's calendar button lays a new
// month calendar of the user's sign-ins (LDCalendarView) over the page.
//
// The week is fetched when the view loads ("extend/getUserSignDateByWeek");
// a sign-in ("extend/signIn") then asks for the balance. The sign-in button
// takes no second tap while its request is out, and stays locked for the
// page's life once the level is too low or today is signed.
//
// Create, init(), push. Main thread only.
class QV_Signature_QVViewController : public TGBaseViewController {
public:
    static constexpr const char* kTitleKey = "Quvo_SignRedPacket_Quvo";
    static constexpr int kDayViewTag = 1000;
    static constexpr int kPacketTag = 6;
    static constexpr int kDays = 7;
    // How long the total counts up.
    static constexpr double kCountDuration = 1.0;
    // Frames of the count a second.
    static constexpr double kCountRate = 30.0;

    QV_Signature_QVViewController();
    ~QV_Signature_QVViewController() override;
    void init();

    std::shared_ptr<platform::Label> totalMoneyLable;
    std::shared_ptr<platform::View> stackView;
    std::shared_ptr<platform::Label> tip1Lbl;
    std::shared_ptr<platform::Label> seriesDayLbl;
    std::shared_ptr<platform::Button> signBtn;
    // The withdrawal button.
    std::shared_ptr<platform::Button> btn;
    std::shared_ptr<platform::Button> qv_listButton;
    std::shared_ptr<LDCalendarView> calendarView;

    // The user level, "vip" of my record as an integer.
    static int64_t userLevel();
    // The amount of a "signAward" list: the part after the first ":" of its
    // first entry; empty when there is none.
    static std::string awardAmount(const nlohmann::json& signAward);

    void signatureBtn();
    void withDrawBtn();
    void adventureBtn() {}
    void listButtonAction();
    // The total counts linearly from `from` to `to` over `seconds`.
    void countTotal(double from, double to, double seconds);
    // Whether the sign-in button is locked for good.
    bool signLocked() const { return locked_; }
    // Whether a sign-in request is out.
    bool signing() const { return signing_; }

    // One successful reply of `action` (its data dictionary): the level
    // check, then the sign-in's toast and week, the week or the balance.
    void replyArrived(const std::string& action, const nlohmann::json& dict);

    void actionQuit() override;

protected:
    void viewDidLoad() override;

private:
    void buildContent();
    void applyWeekStatus(const nlohmann::json& dict);
    void lockSignButton(const std::string& title);
    int refused(const nlohmann::json& dict);
    void showTotal(double value);

    bool initialised_ = false;
    bool locked_ = false;
    bool signing_ = false;
    platform::TimerToken countTimer_;
};
