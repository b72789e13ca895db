#pragma once

#include "QCheckBox.h"
#include "QV_AddressbookSuper_QVController.h"
#include "ZPHouseStyle.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
} // namespace platform

// The sign-in records of one group room: every member's consecutive
// sign-in days, searchable, with the prize exchange for ticked members.
//
// The list ("room/signInDetailsRoom") is grouped by the initial of the
// nickname; a search shows, in the reply's order, the records whose
// nickname holds the text in any case. Ticks are kept by user id, in
// ticking order, whatever rows are shown; the exchange
// ("room/exchangeGift") sends them in that order and, once the server took
// it, the selection is emptied and the list read again, so that nobody is
// redeemed twice. The screen keeps no counts of its own.
//
// Create it with std::make_shared, set `roomId` (the room's server id),
// call init(), then push it. Main thread only.
class QV_SignInRecord_QVViewController : public QV_AddressbookSuper_QVController, public QCheckBoxDelegate {
public:
    static constexpr double kSearchBarHeight = 44;
    static constexpr double kBottomBarHeight = 89;
    static constexpr double kRedeemWidth = 147;
    static constexpr double kRedeemHeight = 44;
    static constexpr double kBoxSide = 20;
    static constexpr double kBoxInset = 30;
    static constexpr double kBoxTop = 20;
    static constexpr int kTagRows = 1000;
    static platform::Color redeemColor() { return ZPHouseStyle::kHouseRed; } // 239, 60, 52

    QV_SignInRecord_QVViewController();
    ~QV_SignInRecord_QVViewController() override;

    std::string roomId;

    void init();

    std::vector<std::shared_ptr<QCheckBox>> checkBoxArr;
    // The records of the last list reply, in its order, and their
    // nicknames lower-cased (read once per reply).
    std::vector<nlohmann::json> listArray;
    std::vector<std::string> lowerNames;
    std::vector<nlohmann::json> recordSearchArray;
    std::vector<std::string> indexArray;
    std::vector<std::vector<nlohmann::json>> letterResultArr;
    // The ticked records, in ticking order, one per user id.
    std::vector<nlohmann::json> selectDataArray;
    std::shared_ptr<platform::Button> redeemButton;
    int64_t groupingsStarted() const { return groupingGeneration_; }
    int64_t groupingsShown() const { return shownGeneration_; }

    void requestData();
    // Applies the "room/signInDetailsRoom" reply.
    void listArrived(const nlohmann::json& array);
    void redeemGiftMethod();
    // The exchange's "requestData" for the selection.
    std::string exchangeRequest() const;
    void sendExchange();
    void textFieldDidChange(platform::TextField& field) override;
    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;
    bool isSelected(const std::string& userId) const;
    const nlohmann::json* recordAt(const platform::IndexPath& indexPath) const;

    // A record's user id as text ("" without one).
    static std::string recordUserId(const nlohmann::json& record);
    static std::string lowerName(const std::string& name);
    // The records whose lower-cased name (`lower`, one per record) holds the
    // lower-cased text, in order.
    static std::vector<nlohmann::json> searchRecords(const std::vector<nlohmann::json>& records,
                                                     const std::vector<std::string>& lower, const std::string& text);

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void customView();
    int64_t groupingGeneration_ = 0;
    int64_t shownGeneration_ = 0;
    bool initialised_ = false;
};
