/*
 * Supplies the parts of a form for binding a withdrawal account, together with the table screen
 * that puts them to use. Screen takes its section headers and footers from the free functions
 * here, and the footer's button calls bindAction(). postAccount() sends the finished record, lets
 * one request run at a time, and closes the screen once the account is accepted.
 */
#include "ZPWithdrawAccountForm.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "TableView.h"
#include "TextField.h"
#include "ZPHouseStyle.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPWalletStyle.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::Rect;

namespace {

const platform::Color kWithdrawFormText = ZPHouseStyle::kBodyText;
const platform::Color kWithdrawFormStar = ZPWalletStyle::kWalletPacketRed;
const platform::Color kWithdrawFormBindRed = ZPHouseStyle::kHouseRed;
const platform::Color kWithdrawFormBackground = platform::Color::rgba(246 / 255.0, 247 / 255.0, 251 / 255.0);

} // namespace

namespace zpwithdrawform {

// Replaces the first "%@" only, so "%@ / %@" with "A" becomes "A / %@". A pattern without the mark
// comes back unchanged.
std::string filled(std::string pattern, const std::string& value) {
    if (const auto at = pattern.find("%@"); at != std::string::npos) pattern.replace(at, 2, value);
    return pattern;
}

// Recognises three spellings in which a null value can turn up as text. The match is exact, so
// "null" in small letters and an empty text are not caught.
bool isNilText(const std::string& text) { return text == "NULL" || text == "<null>" || text == "(null)"; }

// The label and the input are added without frames; they take up no room until layoutField() has
// run, which needs to happen again whenever the width changes.
Field addField(platform::View& parent, const std::string& title, const std::string& placeholder) {
    Field field;
    field.title = std::make_shared<platform::Label>();
    const platform::Font font = platform::Font::named("PingFangSC-Regular", 15);
    field.title->setFont(font);
    field.title->setTextColor(kWithdrawFormText);
    // A leading star is split off and coloured by itself: "*Name" becomes a red "*" followed by
    // "Name" in the label's own colour. A star further along stays plain text.
    if (title.starts_with('*')) {
        platform::TextAttributes star;
        star.foregroundColor = kWithdrawFormStar;
        field.title->setAttributedText(platform::AttributedString::concatenate(
            {platform::AttributedString("*", star), platform::AttributedString(title.substr(1))}));
    } else {
        field.title->setText(title);
    }
    field.input = std::make_shared<platform::TextField>();
    field.input->setFont(font);
    field.input->setTextColor(kWithdrawFormText);
    field.input->setPlaceholder(placeholder);
    parent.addSubview(field.title);
    parent.addSubview(field.input);
    return field;
}

void layoutField(const Field& field, double top, double width) {
    field.title->setFrame(Rect(kTitleLeft, top, kTitleWidth, kTitleHeight));
    // The input takes the width left after the title column and the right gap, held at zero so
    // that a narrow parent, or one not yet laid out, gives no negative width.
    field.input->setFrame(Rect(kFieldLeft, top, std::max(0.0, width - kFieldLeft - kFieldRightGap), kTitleHeight));
}

Cell::Cell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The cell itself is clear and only its content view is white and rounded, so the table's
    // background shows at the sides and corners and each row looks like a card.
    setBackgroundColor(platform::Color::clearColor());
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    setShowsSeparator(false);
    contentView()->setBackgroundColor(platform::Color::whiteColor());
    contentView()->setCornerRadius(kCornerRadius);
}

Cell::~Cell() = default;

void Cell::layoutSubviews() {
    // The base class lays out first because it may place the content view itself; the inset frame
    // set afterwards is the one that has to last.
    platform::TableViewCell::layoutSubviews();
    const Rect b = bounds();
    contentView()->setFrame(Rect(kCardInset, 0, std::max(0.0, b.width() - 2 * kCardInset), b.height()));
}

void styleTable(platform::TableView& table) {
    table.setBackgroundColor(kWithdrawFormBackground);
    table.setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table.setTableFooterView(std::make_shared<platform::View>(Rect(0, 0, table.bounds().width(), kTableFooterHeight)));
}

// A transparent spacer: it gives the gap between cards its height and lets the table's background
// through.
std::shared_ptr<platform::View> sectionHeader(double width) {
    auto header = std::make_shared<platform::View>(Rect(0, 0, width, kSectionHeaderHeight));
    header->setBackgroundColor(platform::Color::clearColor());
    return header;
}

// Makes a new footer and button on every call. `button` may be null; otherwise it receives the new
// button, so the caller can reach it later.
std::shared_ptr<platform::View> bindFooter(double width, std::function<void()> action,
                                           std::shared_ptr<platform::Button>* button) {
    auto footer = std::make_shared<platform::View>(Rect(0, 0, width, kSectionFooterHeight));
    auto bind = std::make_shared<platform::Button>(
        Rect(kCardInset, kBindButtonTop, std::max(0.0, width - 2 * kCardInset), kBindButtonHeight));
    bind->setBackgroundColor(kWithdrawFormBindRed);
    bind->setCornerRadius(kCornerRadius);
    bind->setTitle(localized("BIND"));
    bind->setTitleColor(platform::Color::whiteColor());
    bind->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
    bind->addTarget(platform::ControlEvent::TouchUpInside, [action = std::move(action)](platform::Control&) {
        if (action) action();
    });
    footer->addSubview(bind);
    if (button) *button = bind;
    return footer;
}

void showBindFailed() {
    ZPServer::sharedServer().showMsgDelay(localized("ZPWithdrawAcc_BindFailed"), kBindFailedSeconds);
}

Screen::Screen() : QV_ZPTableViewController(kScreenDefaults) {
    // No pull controls.
    isFrom = 3;
}

Screen::~Screen() = default;

std::shared_ptr<platform::View> Screen::viewForHeader(platform::TableView& table, int) {
    return sectionHeader(table.bounds().width());
}

std::shared_ptr<platform::View> Screen::viewForFooter(platform::TableView& table, int) {
    // The screen keeps the button in bindButton and the button keeps this action, so a strong
    // pointer here would form a cycle and the screen would never be freed. With the weak one, a
    // tap after the screen has gone does nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    return bindFooter(
        table.bounds().width(),
        [weak] {
            if (auto self = std::static_pointer_cast<Screen>(weak.lock())) self->bindAction();
        },
        &bindButton);
}

void Screen::styleFormTable() { styleTable(*tableView); }

void Screen::postAccount(const nlohmann::json& record, bool withWait) {
    // A second call while a request is out is dropped without any sign to the caller. Each of the
    // three replies clears the flag first; a path that left it set would block every later attempt
    // on this screen.
    if (posting_) return;
    posting_ = true;
    if (withWait) startWaiting();
    ZPServer::sharedServer().wallet().QV_addWithdrawalAccountWithParam(
        record, reply()
                    .onOk([this] {
                        posting_ = false;
                        // Called whether or not withWait started the waiting display, as are the
                        // calls in the other two replies.
                        stopWaiting();
                        QV_stopLoading();
                        actionQuit();
                    })
                    .onFail([this] {
                        posting_ = false;
                        stopWaiting();
                        QV_stopLoading();
                        showBindFailed();
                        return 0;
                    })
                    .onError([this] {
                        posting_ = false;
                        stopWaiting();
                        return 1;
                    }));
}

} // namespace zpwithdrawform
