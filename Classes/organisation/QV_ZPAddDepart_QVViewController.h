#pragma once

#include "AddDepartDelegate.h"
#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Control;
class TextField;
class View;
} // namespace platform
class ZPTableView;

// The directory's single-name input: a new company (1), a new department
// (2), a department's new name (3), a company search (4), a company's new
// name (5) or an employee's position (6). A form keeps at most 12
// characters (grapheme clusters: an emoji or a letter with its marks is one
// and is never split); its confirm hands the form's `type` and the text to
// the delegate (queued on the main loop, when a delegate is there) and
// closes the screen. The new-company and new-department forms refuse an
// empty name with a toast; the rename and position forms pass any text. The
// search layout asks the server for companies by keyword and lists their
// names; its create button turns it into the new-company form, which then
// reports type 4. Set delegate, type and oldName, then init() and push.
// Main thread only.
class QV_ZPAddDepart_QVViewController : public TGBaseViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate {
public:
    static constexpr int32_t kCreateCompany = 1;
    static constexpr int32_t kAddDepartment = 2;
    static constexpr int32_t kRenameDepartment = 3;
    static constexpr int32_t kSearchCompany = 4;
    static constexpr int32_t kRenameCompany = 5;
    static constexpr int32_t kPosition = 6;
    // The longest name a form keeps, and the longer limit of the other flag.
    static constexpr size_t kShortLimit = 12;
    static constexpr size_t kLongLimit = 32;
    static constexpr double kRowHeight = 50;
    // The name field's left edge: the caption (15 to 145) and a gap.
    static constexpr double kFieldLeft = 150;
    static constexpr double kSearchRowHeight = 40;
    static constexpr const char* kSearchCellIdentifier = "SearchCellID";
    static constexpr const char* kSearchImage = "search";
    static constexpr const char* kRowArrowImage = "set_list_next";

    QV_ZPAddDepart_QVViewController();
    ~QV_ZPAddDepart_QVViewController() override;

    void init();

    std::weak_ptr<AddDepartDelegate> delegate;
    int32_t type = 0;
    std::string oldName;
    std::shared_ptr<ZPTableView> searchTableView;
    nlohmann::json companyArr = nlohmann::json::array();
    std::shared_ptr<platform::Button> creatBut;

    // The form's field (null in the search layout) and the search field.
    const std::shared_ptr<platform::TextField>& nameField() const { return _roomName; }
    const std::shared_ptr<platform::TextField>& searchField() const { return _searchCompany; }
    // The form's confirm button.
    const std::shared_ptr<platform::Button>& confirmButton() const { return confirm_; }
    const std::shared_ptr<platform::View>& searchBox() const { return seekBackView; }

    // The beginning of `text` of at most `limit` characters.
    static std::string cutToCharacters(const std::string& text, size_t limit);
    void textLong12(platform::TextField& field);
    void textLong32(platform::TextField& field);

    // The confirm button's action.
    void confirmAction();
    // The search button's (and the search field's return key's) action.
    void searchAction();
    // The create button of the search layout.
    void createCompanyInstead();

    // ---- the search results
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;

private:
    using RowAction = std::function<void()>;
    // A white row with its label and hairlines, on the body.
    std::shared_ptr<platform::Control> QV_createNoVekButton(const std::string& title, bool drawTop, bool drawBottom,
                                                            bool must, RowAction click);
    // The form's right-aligned field; `shortLimit` picks 12 characters, else 32.
    std::shared_ptr<platform::TextField> QV_createNoVekTextField(const std::string& text,
                                                                 const std::string& hint, bool shortLimit);
    void buildForm(int32_t form);
    void buildSearch();
    void wireField(platform::TextField& field);
    void report(const std::string& text);

    std::shared_ptr<platform::TextField> _roomName;
    std::shared_ptr<platform::TextField> _searchCompany;
    std::shared_ptr<platform::View> seekBackView;
    std::shared_ptr<platform::Button> confirm_;
    std::shared_ptr<platform::Control> touchArea_;
    // The form on screen (the search layout's create button shows form 1
    // while `type` stays 4).
    int32_t form_ = 0;
    bool initialised_ = false;
};
