#pragma once

#include "AddDepartDelegate.h"
#include "QV_ZPTableViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform
class NoVek_CompanyModel;

// The organisation directory's entry: the companies the signed-in user
// belongs to, one card per section, asked of the server each time the
// screen is about to appear (nothing is kept on the device). A reply with
// a list (an empty one too) shows the header texts and the header's create
// button (one, found by its tag, however often the list reloads); a reply
// without a list shows the empty state, which offers to create a company.
// Creating goes through the name input (form 1); a tap on a company opens
// its department screen. Failures show nothing and keep what was shown.
// The header bar's manage button opens the organisation tree.
// Create, init(), push. Main thread only.
class NoVek_CompanyListController : public QV_ZPTableViewController, public AddDepartDelegate {
public:
    static constexpr int kCreateButtonTag = 5223;
    static constexpr double kRowHeight = 90;
    static constexpr double kSectionFooterHeight = 12;
    static constexpr double kHeadHeight = 106;
    static constexpr const char* kCreateImage = "QV_addressbook_add";
    static constexpr const char* kEmptyImage = "organztree";

    NoVek_CompanyListController();
    ~NoVek_CompanyListController() override;

    void init();

    std::vector<std::shared_ptr<NoVek_CompanyModel>> models;
    // Built on first use and kept; on screen only while there is no list.
    std::shared_ptr<platform::View> _noCompanyView;
    std::shared_ptr<platform::View> _head;
    // The header's button to the whole organisation tree, where companies,
    // departments and employees are managed.
    std::shared_ptr<platform::Button> manageButton;
    void openTree();

    // Asks the server for the user's companies.
    void getCompanies();
    void showNoCompanyView();
    // Pushes the name input for a new company.
    void showAddCompanyView();
    void inputDelegateType(int32_t type, const std::string& text) override;

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForFooter(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

    // Each appearance asks for the list again.
    void viewWillAppear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    void customView();
    void listArrived(const nlohmann::json& array);
    void addCreateButton();
    void openCompany(const NoVek_CompanyModel& company);
    bool initialised_ = false;
};
