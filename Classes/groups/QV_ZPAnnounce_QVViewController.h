#pragma once

#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
}
class QV_RoomData;
class QV_ZPInputValue_QVVC;

// A group's announcements, one card per notice of the room record
// ("room/get"'s "notices", in its order). The owner and administrators
// (isAdmin) publish a new one through the text editor, with its
// strong-reminder box sent as "allowForceNotice", and delete one by
// swiping its row. After a successful publish or delete `value` holds the
// current announcement (none once the last is deleted) and didSelect is
// called on the main run loop while the delegate lives. The room's `note`
// takes the published text only once the server accepted it.
//
// Create it with std::make_shared, set room, isAdmin and, for the result,
// dataArray, delegate and didSelect; call init() (which sends the first
// request), then push it. Main thread only.
class QV_ZPAnnounce_QVViewController : public QV_ZPTableViewController {
public:
    QV_ZPAnnounce_QVViewController();
    ~QV_ZPAnnounce_QVViewController() override;

    // ---- set by the opener
    std::shared_ptr<QV_RoomData> room;
    bool isAdmin = false;
    // The rows (notice dictionaries); replaced by every room record.
    nlohmann::json dataArray = nlohmann::json::array();
    std::weak_ptr<void> delegate;
    std::function<void(QV_ZPAnnounce_QVViewController& screen)> didSelect;

    // ---- read back by the delegate
    // The current announcement after a publish or a delete.
    std::optional<std::string> value;
    // The row whose deletion is under way.
    int index = -1;

    void init();
    // The header's publish button.
    void onSave();
    // The editor's result: sends it as the room's new announcement.
    void onPublishRoomNote(QV_ZPInputValue_QVVC& input);
    // The swipe action of a row: deletes that announcement.
    void deleteRow(int row);

    std::shared_ptr<platform::Button> publishButton;

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override { return isAdmin; }
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&,
                                                                const platform::IndexPath&) override;

private:
    void loadRoom();
    void tellDelegate();
    bool initialised_ = false;
};
