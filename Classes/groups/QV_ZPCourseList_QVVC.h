#pragma once

#include "QV_ZPRelay_QVVC.h"
#include "QV_ZPTableViewController.h"
#include "RunLoop.h"
#include "ZPHouseStyle.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}
class QV_ZPMessageObject;
class QV_ZPProgressIndicator;
class QV_ZPUserObject;
class ZPLabel;

// The user's courses: saved series of chat messages ("user/course/list"),
// each opened in the chat screen's course mode, renamed or deleted from
// its swipe actions, or, in multi-select mode, numbered and replayed into
// one conversation that the forward picker names: the courses are fetched
// in the order of their numbers, their shown messages collected (read
// receipts never: a replay sends none), and one message leaves every half
// second as a new message of mine. Send with nothing selected, or with
// nothing to send, only says so.
//
// A new selection takes the smallest free number; the numbers of other
// rows never change. The selection stays until multi-select mode is left.
//
// Create it with std::make_shared, call init(), then push it. Main thread
// only.
class QV_ZPCourseList_QVVC : public QV_ZPTableViewController, public QV_ZPRelay_QVVCDelegate {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    static constexpr double kRowHeight = 70;
    static constexpr double kSendBarHeight = 48;
    static constexpr double kSendSeconds = 0.5;

    QV_ZPCourseList_QVVC();
    ~QV_ZPCourseList_QVVC() override;

    void init();

    // ---- fields
    std::vector<nlohmann::json> array;
    bool isMultiselect = false;
    std::vector<int> selArray;
    std::vector<std::string> selCourseIds;
    std::vector<MsgRef> allCourseArray;
    int32_t sendIndex = 0;
    int64_t selectIndex = -1;
    int64_t editIndex = -1;
    std::shared_ptr<platform::Button> sendBtn;
    std::shared_ptr<ZPLabel> multiselectLabel;
    std::shared_ptr<QV_ZPProgressIndicator> chatWait;
    platform::TimerRef timer;

    // The shown messages of a "user/course/get" reply, in its order, as
    // records (a new record each call): visible types only, read receipts
    // and items that do not parse left out (logged).
    static std::vector<MsgRef> keptMessages(const nlohmann::json& items);
    // The same as the chat screen's course mode takes them: each item with
    // its "message" as the body's dictionary.
    static nlohmann::json keptItems(const nlohmann::json& items);

    // ---- the selection
    // The selection step for a row whose button shows `number` (0: none);
    // answers the row's new number (0 when deselected).
    int getSelNum(int number, int64_t row);
    // The number of a selected course (0: none).
    int selectionNumberOf(const std::string& courseId) const;

    // ---- actions
    // The header label: into or out of multi-select mode.
    void multiselect(ZPLabel& label);
    // The Send bar.
    void sendCourseAction();
    // One timer tick: the next collected message goes out.
    void sendCourse(const std::shared_ptr<QV_ZPUserObject>& target);
    // Redraws the rows (kUpdateCourseList_QVNotification).
    void updateCourseList();
    void relayMsgAndUserObject(QV_ZPRelay_QVVC& picker, const std::shared_ptr<QV_ZPMsgAndUserObject>& target) override;
    // The swipe actions' work.
    void deleteCourse(int64_t row);
    void renameCourse(int64_t row);
    // A row tapped: opens the course, or in multi-select mode selects it.
    void openCourse(int64_t row);

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override { return true; }
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&,
                                                                const platform::IndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::string courseIdAt(int64_t row) const;
    void reloadRows();
    void listLoaded(const nlohmann::json& list);
    void courseLoaded(const nlohmann::json& items);
    void requestCourse(const std::string& courseId);
    void collectionFailed();
    void stopTimer();

    bool initialised_ = false;
    // The course ids still to fetch for the send under way.
    std::vector<std::string> pendingCourseIds_;
};
