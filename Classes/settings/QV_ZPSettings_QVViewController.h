#pragma once

#include "TableView.h"
#include "ViewController.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>

namespace platform {
class Button;
class Switch;
class View;
} // namespace platform
class ZPLabel;

// The privacy settings: its own header bar ("ZP_PrivacySettings", the back
// arrow), then one card of three 56-point rows: message scrambling
// ("isEncrypt", which anyone holding the message reads through) and
// vibration on new messages ("isVibration") with a switch each, and the
// black list, whose row opens QV_BlackList_QVController.
//
// The me tab makes the screen, sets dataSorce to the "user/settings" reply
// and pushes it. A switch writes "1" or "0" into that field of the signed-in
// user's record (ZPServer::myself, read by the chat session and the
// conversation list) and sends "user/settings/update" with that one key; a
// success makes the reply's "settings" the new dataSorce. A refused update
// or a failed connection puts the switch and the record back to the value
// the server last took and lets the API client show its message. Leaving
// cancels the updates still out; their replies then change nothing.
// The view slides in from the right each time it is about to show.
// Main thread only.
class QV_ZPSettings_QVViewController : public platform::ViewController,
                                       public platform::TableViewDataSource,
                                       public platform::TableViewDelegate {
public:
    static constexpr int kRowCount = 3;
    static constexpr int kEncryptRow = 0;
    static constexpr int kVibrationRow = 1;
    static constexpr int kBlackListRow = 2;
    static constexpr double kRowHeight = 56;
    static constexpr double kSectionGap = 12;
    static constexpr double kSlideDuration = 0.3;
    // The switch sits this far in from the table's right edge, 10 down.
    static constexpr double kSwitchFromRight = 70;
    static constexpr double kSwitchTop = 10;
    static constexpr const char* kTopEndImage = "kuai_shang";
    static constexpr const char* kBottomEndImage = "kuai_xia";

    QV_ZPSettings_QVViewController();
    ~QV_ZPSettings_QVViewController() override;

    // The settings record as the server returned it.
    nlohmann::json dataSorce = nlohmann::json::object();

    // ---- built when the view loads
    std::shared_ptr<platform::View> headerView;
    std::shared_ptr<ZPLabel> titleLabel;
    std::shared_ptr<platform::Button> backButton;
    std::shared_ptr<platform::TableView> myTableView;
    // The table's top: the header height (88 or 64).
    double topCon = 0;

    // The record member a row's switch sets; null for the black-list row.
    static const char* memberForRow(int row);
    // A member is on exactly when it reads as the integer 1.
    static bool isOn(const nlohmann::json& record, const char* member);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Slides the view to x = 0 over kSlideDuration.
    void resetViewFrame();
    // A row switch changed; its tag is the row.
    void onSettings(platform::Switch& sender);
    // Back: cancels this screen's requests and leaves, animated.
    void actionQuitSet();

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;

private:
    // Per switch row: the updates out, the newest one's number, and the
    // value the server last took (the record's before the first update
    // out).
    struct Pending {
        int out = 0;
        int newest = 0;
        nlohmann::json settled;
    };
    void updateEnded(int row, int number, bool taken, const nlohmann::json& sent);
    std::shared_ptr<platform::Switch> switchOfRow(int row);

    std::array<Pending, 2> pending_{};
};
