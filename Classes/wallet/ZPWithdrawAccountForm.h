#pragma once

#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TableView;
class TextField;
class View;
} // namespace platform

// What the withdrawal accounts' add forms share (QV_AddWithdrawalAccount_QVVC
// for Alipay accounts and bank cards, QV_WithdrawThreeAccountViewController
// for the operator-defined ways): the card cells, a field's title and text
// field, the "bind" footer, the table's look and the refusal's message.
namespace zpwithdrawform {

constexpr double kFieldHeight = 55;
constexpr double kTitleLeft = 20;
constexpr double kTitleWidth = 100;
constexpr double kTitleHeight = 54.5;
constexpr double kFieldLeft = 120;
constexpr double kFieldRightGap = 5;
constexpr double kSeparatorHeight = 0.5;
constexpr double kCardInset = 10;
constexpr double kCornerRadius = 10;
constexpr double kSectionHeaderHeight = 12;
constexpr double kSectionFooterHeight = 84;
constexpr double kBindButtonTop = 20;
constexpr double kBindButtonHeight = 44;
constexpr double kTableFooterHeight = 34;
// "绑定失败" stays this long.
constexpr double kBindFailedSeconds = 1;

// The pattern with its first "%@" replaced by `value` (not read as a pattern).
std::string filled(std::string pattern, const std::string& value);
// "NULL", "<null>" and "(null)": the texts that count as missing.
bool isNilText(const std::string& text);

// One field of a form: its title (a leading "*" in the required mark's
// colour) and its text field showing the placeholder, both added to
// `parent`.
struct Field {
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::TextField> input;
};
Field addField(platform::View& parent, const std::string& title, const std::string& placeholder);
// Places the field's title and input at `top` across `width`.
void layoutField(const Field& field, double top, double width);

// A form cell: clear, its content a white card inset from the sides with
// rounded corners; not highlighted when tapped.
class Cell : public platform::TableViewCell {
public:
    explicit Cell(std::string reuseIdentifier);
    ~Cell() override;
    std::string className() const override { return "ZPWithdrawFormCell"; }
    void layoutSubviews() override;
};

// The table of a form: the page background, no separators, the empty
// footer. `top` is the header's height.
void styleTable(platform::TableView& table);
// The empty clear section header.
std::shared_ptr<platform::View> sectionHeader(double width);
// The section footer holding the red "bind" button, which runs `action`.
std::shared_ptr<platform::View> bindFooter(double width, std::function<void()> action,
                                           std::shared_ptr<platform::Button>* button = nullptr);
// The refusal of a binding: "绑定失败" in the API client's message box for a
// second.
void showBindFailed();

// The base of the add forms: a table without pull controls under the
// standard header, one section with the empty header and the footer
// holding the "bind" button, whose tap runs bindAction(). Selecting a row
// does nothing.
class Screen : public QV_ZPTableViewController {
public:
    Screen();
    ~Screen() override;

    // Made with the section footer.
    std::shared_ptr<platform::Button> bindButton;

    double heightForHeader(platform::TableView&, int) override { return kSectionHeaderHeight; }
    double heightForFooter(platform::TableView&, int) override { return kSectionFooterHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& table, int section) override;
    std::shared_ptr<platform::View> viewForFooter(platform::TableView& table, int section) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override {}

protected:
    // The "bind" button's action.
    virtual void bindAction() = 0;
    // The table's look (styleTable) once the view has its table.
    void styleFormTable();
    // Posts the account to "user/withdrawMethodSet" (one at a time; a tap
    // meanwhile does nothing), under the wait indicator when `withWait`.
    // Bound, the screen closes; refused, showBindFailed() instead of the
    // server's message; a transport error, the API client's message.
    void postAccount(const nlohmann::json& record, bool withWait);

private:
    bool posting_ = false;
};

} // namespace zpwithdrawform
