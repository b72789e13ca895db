#pragma once

#include "AddDepartDelegate.h"
#include "NoVek_OrganisationModels.h"
#include "QV_ZPTableViewController.h"
#include "RunLoop.h"
#include "ZPSelector.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform
class QV_ZPInput_QVVC;
class QV_ZPRoomObject;
class QV_ZPRoomObjectDelegate;

// The departments of one company, asked of the server ("org/department/list")
// each time the screen is about to appear; nothing is kept on the device.
// The company's root departments (no "parentId" and named like the company as
// it is now called) are left out; each other department is a section of one
// row reading "name(number of employees)".
//
// Browse mode (from the company list): each row has a button into the
// department's group chat ("room/getRoom"; a member opens the chat at once,
// a room that verifies joins and is someone else's only gets the join
// request, 916 with "isInvite" true, and nothing is joined; any other room is
// joined and its chat opens when the chat server reports the join, or a
// toast says it did not come within kJoinWaitSeconds). A row tap opens the
// department's member list; the header's add button opens the menu: add a
// department, rename the company, leave or dissolve it. The server decides
// what each user may do; a refused new department shows the server's
// message (the other refusals keep the screen as it was, quietly).
//
// Choose mode (`ischoose`, from the member detail): the user ticks one
// department (the current one, `tname`, starts ticked) and confirms;
// "org/employee/modifyDpart" moves the employee `userId` there.
//
// Create it with std::make_shared, set the properties, init(), push. Main
// thread only.
class NoVek_DepartMentViewController : public QV_ZPTableViewController,
                                       public AddDepartDelegate,
                                       public ZPSelectorTarget {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kTableInset = 10;
    static constexpr double kJoinWaitSeconds = 30;
    static constexpr double kDoneGuardSeconds = 0.25;
    static constexpr int kChatButtonTag = 1823;
    static constexpr int kTickTag = 3498;
    static constexpr int kMenuAddTag = 2342;
    static constexpr int kMenuRenameTag = 2343;
    static constexpr int kMenuQuitTag = 2344;
    // The name input's forms this screen opens.
    static constexpr int32_t kInputNewDepartment = 2;
    static constexpr int32_t kInputCompanyName = 5;
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kAddImage = "QV_addressbook_add";
    static constexpr const char* kChatImage = "部门群";
    static constexpr const char* kTickedImage = "emchoose-1";
    static constexpr const char* kUntickedImage = "emchoose-0";

    NoVek_DepartMentViewController();
    ~NoVek_DepartMentViewController() override;
    void init();

    // ---- set by the opener
    std::vector<std::shared_ptr<NoVek_DepartModel>> models;
    // The company's name; follows a rename made here, so the root department
    // stays hidden under the company's new name.
    std::string companyName;
    // Browse mode: the title (the company's name); choose mode: the
    // employee's current department.
    std::string tname;
    std::string comId;
    // The parent of departments made here (the company's first root).
    std::string parentId;
    bool ischoose = false;
    // Choose mode: the user id of the employee to move.
    std::string userId;
    // Choose mode: told the new department's name after a move.
    std::function<void(const std::string&)> updateDepart;
    // Browse mode: told that the user left or dissolved the company.
    std::function<void()> deleteCom;

    // ---- state
    std::shared_ptr<platform::View> menuView;
    std::shared_ptr<platform::Button> addButton;
    std::shared_ptr<platform::Button> doneButton;
    std::string depname;
    std::string roomJid;
    std::string roomUserId;
    std::string roomUserName;
    // The last "room/getRoom" reply and its pooled room.
    nlohmann::json roomEntry;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    // The reason dialog while it is shown.
    std::weak_ptr<QV_ZPInput_QVVC> reasonInput;

    // AddDepartDelegate: 5 renames the company, 2 adds a department.
    void inputDelegateType(int32_t type, const std::string& text) override;

    void QV_getServerData() override;
    void departListArrived(const nlohmann::json& list);
    // "name(count)".
    static std::string rowTitle(const NoVek_DepartModel& department);
    bool isRootDepartment(const nlohmann::json& department) const;

    void createMenu();
    void clickMenu(int tag);
    void clickDismiss();
    void updateeDepartss();
    void clickChatGroup(std::size_t section);
    void goGroupRoom(const nlohmann::json& room);
    void showChatView();
    void onInputHello(QV_ZPInput_QVVC& input);
    void xmppRoomDidJoin(QV_ZPRoomObject& room);

    // ---- the table
    int numberOfSections(platform::TableView&) override { return static_cast<int>(models.size()); }
    int numberOfRows(platform::TableView&, int) override { return 1; }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int section) override { return section == 0 ? 12 : 0.1; }
    double heightForFooter(platform::TableView&, int) override { return 12; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView&, int) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void buildChooseHeaderAndFooter();
    void openNameInput(int32_t type, const std::string& oldName);
    void openMemberList(const NoVek_DepartModel& department);
    // The reply of a request the person asked for: a refusal shows the
    // server's message, the screen stays as it was.
    ZPReplyBuilder actionReply();
    void stopJoinWait();

    std::shared_ptr<QV_ZPRoomObjectDelegate> joinDelegate_;
    platform::TimerToken joinTimer_;
    bool initialised_ = false;
};
