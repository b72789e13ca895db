#pragma once

#include "TGBaseViewController.h"

#include "TableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_CustomActionSheetView;
class QV_ZPUserObject;

// The report screen: one reason chosen from the fixed list of what is
// reported (a user, a group or a web page), confirmed on a bottom sheet,
// and handed with the reported record to the opener (onReport, the
// delegate's report:reasonId:), which sends "user/report" itself. The
// screen then leaves: embedded over a web page (no navigator holds it) its
// view comes out, else it closes. Cancelling the sheet keeps it open.
//
// Create it with std::make_shared, set onReport and `user` or `isUrl`,
// init(), push (or add its view over the page). The kind is chosen once,
// in init(). Main thread only.
class QV_ZPReportUser_QVVC : public TGBaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kTableTop = 12;
    static constexpr double kSheetHeight = 206;
    static constexpr double kSheetHeightTall = 230;
    static constexpr const char* kCellIdentifier = "reportCell";
    static constexpr const char* kArrowImage = "QV_Back";

    enum class Kind { User, Group, WebPage };
    // One reason: its id as the server takes it and its text key.
    struct Reason {
        int reasonId = 0;
        std::string key;
        bool operator==(const Reason&) const = default;
    };

    QV_ZPReportUser_QVVC();

    // The reported user or group (a group: roomFlag 1 or more, or a room
    // id); none for a web page.
    std::shared_ptr<QV_ZPUserObject> user;
    // A web page is reported.
    bool isUrl = false;
    // The opener's report:reasonId: the record and the reason id.
    std::function<void(const std::shared_ptr<QV_ZPUserObject>& user, int reasonId)> onReport;

    void init();

    // A group when the record is one, else a web page with isUrl, else a
    // user.
    static Kind kindOf(const QV_ZPUserObject* user, bool isUrl);
    // The reasons of a kind in display order: 11 for a user, 4 for a group,
    // 8 for a web page.
    static const std::vector<Reason>& reasonsFor(Kind kind);

    Kind kind = Kind::User;
    std::vector<Reason> array;
    std::optional<Reason> currentReason;
    std::shared_ptr<platform::TableView> tableView;
    std::shared_ptr<QV_CustomActionSheetView> confirmSheet;

    // The sheet's OK: the reason to the opener, then the screen leaves.
    void confirmReason();
    // The sheet's Cancel: the screen stays.
    void cancelReason();

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    void hideSheet();
};
