#pragma once

#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform

// The user's red packets in two tabs, one page at a time from the server:
// received ("redPacket/getRedReceiveList") and sent
// ("redPacket/getSendRedPacketList"), under a red top bar with the close
// button and the title. Page 0 when the screen opens, on a tab tap and on
// every pull-down; the next page on a pull-up or at the last row. The reply
// to page 0 replaces the rows, a later page is appended (an empty one
// changes nothing). A reply for the tab no longer shown is dropped; a
// failed page is the one the next pull-up asks for again (the API client
// shows its message). Rows are the receivers' cell without avatar or reply:
// the sender's name (received) or the packet's kind (sent), the time in
// device's zone and the amount.
//
// Create with std::make_shared and push. Main thread only.
class QV_ZPRedPacketList_QVVC : public QV_ZPTableViewController {
public:
    static constexpr int kReceivedTag = 1000;
    static constexpr int kSentTag = 1001;
    static constexpr double kBarHeight = 150;
    static constexpr double kTabHeight = 30;
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm";

    QV_ZPRedPacketList_QVVC();
    ~QV_ZPRedPacketList_QVVC() override;

    // The rows loaded so far, in the server's order.
    std::vector<nlohmann::json> array;
    // 0 the received tab, 1 the sent tab.
    int selIndex = 0;

    std::shared_ptr<platform::View> topBar;
    std::shared_ptr<platform::Button> closeButton;
    std::shared_ptr<platform::Label> titleLabel;
    // The tabs (tags kReceivedTag and kSentTag).
    std::shared_ptr<platform::Button> getBtn;
    std::shared_ptr<platform::Button> sendBtn;

    void viewDidLoad() override;
    // Asks for page _page of the tab shown.
    void QV_getServerData() override;
    // Either tab: it is selected, page 0 of it asked for (also when shown).
    void btnAction(platform::Button& tab);
    void QV_closeBtnAction();

    // A sent packet's name by its kind; empty for an unknown kind.
    static std::string kindName(int64_t type);
    // "yyyy-MM-dd HH:mm" in the device's zone.
    static std::string timeText(int64_t seconds);

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    // Only deselects.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::Button> makeTab(const std::string& key, int tag, double x, double width);
    // The reply to page `page` of tab `tab`.
    void takePage(int tab, int32_t page, const nlohmann::json& rows);
    // Page `page` of tab `tab` failed; whether it was the tab shown.
    bool pageFailed(int tab, int32_t page);
};
