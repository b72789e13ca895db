/*
 * Shows the user's invitation code in a table header and the pass cards as rows, and keeps the
 * paging rule that the invited-users list shares. The first load fetches the code and the first
 * cards in one reply, which inviteArrived() splits between the header and dataArr; later pages
 * bring cards alone. Clearing the used cards goes back to page 0, so the list is replaced and not
 * extended. Taps in the header and the cells come back to the screen through weak delegates.
 */
#include "QV_ZPMyPromotion_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "Pasteboard.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMyInvitationList_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TableView.h"
#include "ZPNavigation.h"
#include "ZPServer+Invite.h"
#include "ZPServer.h"
#include "ZPSettingsText.h"
#include "ZPTableView.h"

namespace {

using platform::Rect;

// Asked afresh on each call, so a valid card takes the theme colour of the moment it is filled.
platform::Color promotionTheme() { return QV_SkinManage::sharedInstance().themeColor(); }
platform::Color promotionUsedInk() { return platform::Color::fromRgb(0xBEBEBE); } // 190, 190, 190

// Empty when nobody is signed in; the requests then go out with an empty id.
std::string myUserId() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}

// Shared by the header's copy button and those of the cards, so both confirm in the same way.
void copied(const std::string& text) {
    platform::Pasteboard::general().setString(text);
    AppDelegateHooks::shared().showAlert(localized("ZP_CopySuccess"));
}

void shadowed(platform::View& view) {
    view.setShadow(platform::Color::rgba(0, 0, 0, 0.14), {0, 1}, 6, 1);
}

} // namespace

// ---- the paging rule ----------------------------------------------------------------------

std::string zppromotion::textOf(const nlohmann::json& entry, const char* key) {
    // Strings come back as they are and integers as decimal text, so callers need not care which
    // of the two the server sent: 1 and "1" both give "1". A missing key, null, a boolean, a
    // fraction or a nested value gives an empty string, as does an entry that is no object.
    if (!entry.is_object()) return {};
    const auto at = entry.find(key);
    if (at == entry.end()) return {};
    if (at->is_string()) return at->get<std::string>();
    if (at->is_number_integer()) return std::to_string(at->get<int64_t>());
    if (at->is_number_unsigned()) return std::to_string(at->get<uint64_t>());
    return {};
}

// Merges one page into `list` and tells whether it was taken. A page that is no object or has no
// readable index leaves the list alone, index 0 replaces it, and a later index appends as long as
// it does not exceed the page count.
bool zppromotion::applyPage(std::vector<nlohmann::json>& list, const nlohmann::json& page) {
    if (!page.is_object()) {
        ZPLOG_WARN("invitations: a page that is no dictionary; the list stays");
        return false;
    }
    // Reads a number sent as an integer or as a string of digits: 12 and "12" both give 12, while
    // "", "-1" and "1.5" give nothing.
    const auto number = [&](const char* key) -> std::optional<int64_t> {
        const auto at = page.find(key);
        if (at == page.end()) return std::nullopt;
        if (at->is_number_integer()) return at->get<int64_t>();
        if (at->is_string()) {
            const std::string text = at->get<std::string>();
            // Digits only and at most nine of them, so std::stoll can neither throw nor overflow.
            if (!text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos)
                return std::stoll(text);
        }
        return std::nullopt;
    };
    const auto index = number("pageIndex");
    if (!index) {
        ZPLOG_WARN("invitations: a page without its index; the list stays");
        return false;
    }
    std::vector<nlohmann::json> entries;
    // A page without an array of data counts as empty, and elements that are no objects are
    // dropped, so what enters the list from here is objects only.
    if (const auto data = page.find("pageData"); data != page.end() && data->is_array())
        for (const auto& entry : *data)
            if (entry.is_object()) entries.push_back(entry);
    // Replacing also holds for an empty first page, which empties the list; this is how cards
    // vanish after the last of them is cleared.
    if (*index == 0) {
        list = std::move(entries);
        return true;
    }
    // With a page count of 2, index 2 is appended and index 3 is refused. A missing count becomes
    // -1, which refuses every positive index.
    if (number("pageCount").value_or(-1) < *index) return false;
    list.insert(list.end(), entries.begin(), entries.end());
    return true;
}

// ---- the header ---------------------------------------------------------------------------

ZPPromotionView::ZPPromotionView() : platform::View(Rect(0, 0, platform::Screen::width(), kHeight)) {
    setBackgroundColor(platform::Color::whiteColor());
    // The white card is inset by 15 on each side, and the views in it are laid out against its
    // width, not the screen's.
    const double width = platform::Screen::width() - 30;
    mainContentView = std::make_shared<platform::View>(Rect(15, 15, width, kHeight - 30));
    mainContentView->setBackgroundColor(platform::Color::whiteColor());
    mainContentView->setCornerRadius(10);
    shadowed(*mainContentView);
    addSubview(mainContentView);

    auto title = std::make_shared<platform::Label>(Rect(0, 40, width, 20));
    title->setText(localized("ZPPromotion_MyCode"));
    title->setFont(platform::Font::systemFont(14));
    title->setTextColor(platform::Color::fromRgb(0x999999));
    title->setTextAlignment(platform::TextAlignment::Center);
    mainContentView->addSubview(title);

    contentLabel = std::make_shared<platform::Label>(Rect(0, 80, width, 44));
    contentLabel->setFont(platform::Font::boldSystemFont(30));
    contentLabel->setTextColor(promotionTheme());
    contentLabel->setTextAlignment(platform::TextAlignment::Center);
    mainContentView->addSubview(contentLabel);

    fuzhiBtn = std::make_shared<platform::Button>(Rect((width - 200) / 2, 160, 200, 44));
    fuzhiBtn->setBackgroundColor(promotionTheme());
    fuzhiBtn->setCornerRadius(22);
    shadowed(*fuzhiBtn);
    fuzhiBtn->setTitle(localized("ZPPromotion_Copy"));
    fuzhiBtn->setTitleColor(platform::Color::whiteColor());
    mainContentView->addSubview(fuzhiBtn);

    haveInvertNum = std::make_shared<platform::Button>(Rect(0, 250, width, 30));
    haveInvertNum->setTitleColor(platform::Color::fromRgb(0x333333));
    haveInvertNum->titleLabel()->setFont(platform::Font::systemFont(15));
    mainContentView->addSubview(haveInvertNum);

    fuzhiBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { copyBtnClick(); });
    haveInvertNum->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { haveInvertNumBtn(); });
    // Fills the header with an empty record, so it shows a count of 0 and no code until the reply
    // arrives. It has to come last, because it writes to the label and the button made above.
    setDataDic(nlohmann::json::object());
}

// A count that is missing or unreadable shows as 0, while a missing code leaves its label empty.
void ZPPromotionView::setDataDic(const nlohmann::json& dict) {
    dataDic = dict;
    const std::string count = zppromotion::textOf(dict, "inviteCount");
    haveInvertNum->setTitle(zpsettings::filled(localized("ZPPromotion_InvitedCount"), count.empty() ? "0" : count));
    contentLabel->setText(zppromotion::textOf(dict, "inviteCode"));
}

// Copies the text on the label, so what is pasted is exactly the code on display.
void ZPPromotionView::copyBtnClick() { copied(contentLabel->text()); }

void ZPPromotionView::haveInvertNumBtn() {
    if (auto d = delegate.lock()) d->ZPPromotionViewDidClickMyInvertNumBtn(*this, *haveInvertNum);
}

// ---- a pass card --------------------------------------------------------------------------

QV_ZPPromotion_QVCell::QV_ZPPromotion_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    const double width = platform::Screen::width();
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // On a 390-wide screen the code runs from 20 to 210, the state from 220 to 280 and the copy
    // button from 295 to 365.
    inventCodeL = std::make_shared<platform::Label>(Rect(20, 0, width - 200, kHeight));
    inventCodeL->setFont(platform::Font::systemFont(16));
    contentView()->addSubview(inventCodeL);
    isAvalueL = std::make_shared<platform::Label>(Rect(width - 170, 0, 60, kHeight));
    isAvalueL->setFont(platform::Font::systemFont(14));
    contentView()->addSubview(isAvalueL);
    fuzhiContentBtn = std::make_shared<platform::Button>(Rect(width - 95, (kHeight - 29) / 2, 70, 29));
    fuzhiContentBtn->setBackgroundColor(promotionTheme());
    fuzhiContentBtn->setTitle(localized("ZPPromotion_Copy"));
    fuzhiContentBtn->setTitleColor(platform::Color::whiteColor());
    fuzhiContentBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    fuzhiContentBtn->setShadow(platform::Color::blackColor(), {0, 1}, 4, 0.2);
    // Half the button's height of 29, for fully round ends.
    fuzhiContentBtn->setCornerRadius(14.5);
    fuzhiContentBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) {
        if (auto d = delegate.lock()) d->QV_ZPPromotion_QVCellDidSelCopyBtn(*this, *fuzhiContentBtn, indexPath);
    });
    contentView()->addSubview(fuzhiContentBtn);
}

void QV_ZPPromotion_QVCell::setDataDic(const nlohmann::json& card) {
    dataDic = card;
    inventCodeL->setText(zppromotion::textOf(card, "code"));
    const std::string status = zppromotion::textOf(card, "status");
    // Status 1 is a valid card, with the copy button and the theme colour; status 2 is a used one,
    // greyed and without the button. Both branches set the same four things, because a reused cell
    // may last have shown the other kind.
    if (status == "1") {
        fuzhiContentBtn->setHidden(false);
        inventCodeL->setTextColor(promotionTheme());
        isAvalueL->setTextColor(promotionTheme());
        isAvalueL->setText(localized("ZPPromotion_Valid"));
    } else if (status == "2") {
        fuzhiContentBtn->setHidden(true);
        inventCodeL->setTextColor(promotionUsedInk());
        isAvalueL->setTextColor(promotionUsedInk());
        isAvalueL->setText(localized("ZPPromotion_Used"));
    }
}

// ---- the screen ---------------------------------------------------------------------------

QV_ZPMyPromotion_QVVC::QV_ZPMyPromotion_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPMyPromotion_QVVC::~QV_ZPMyPromotion_QVVC() = default;

void QV_ZPMyPromotion_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = 0;
    // The table style and the header and footer heights are set before view() below, which loads
    // the view and so runs viewDidLoad().
    myTableViewStyle = 1;
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized("My_MyPromotion"));
    (void)view();
}

void QV_ZPMyPromotion_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    tableView->registerCellClass(QV_ZPPromotion_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_ZPPromotion_QVCell>(); });
    // Made before the first request, since inviteArrived() writes the code into it and
    // viewForHeader() hands it to the table.
    promotionView = std::make_shared<ZPPromotionView>();
    promotionView->delegate =
        std::static_pointer_cast<QV_ZPMyPromotion_QVVC>(shared_from_this());

    const double width = platform::Screen::width();
    // A status bar taller than 20 takes the larger bottom margin. On an 844-high screen with such
    // a bar the button's top is at 844 - 35 - 44 = 765; on a 667-high one with a bar of 20 it is
    // at 667 - 15 - 44 = 608.
    const double bottom = platform::Screen::statusBarHeight() > 20 ? 35 : 15;
    clearButton = std::make_shared<platform::Button>(
        Rect((width - 250) / 2, platform::Screen::height() - bottom - 44, 250, 44));
    clearButton->setBackgroundColor(platform::Color::fromRgb(0xF03636)); // 240, 54, 54
    clearButton->setTitle(localized("ZPPromotion_Clear"));
    clearButton->setTitleColor(platform::Color::whiteColor());
    clearButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 15));
    clearButton->setCornerRadius(22);
    shadowed(*clearButton);
    // Held weakly because the page owns the button, which in turn owns this handler.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    clearButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPMyPromotion_QVVC>(weak.lock())) self->clearUsedCards();
    });
    // The button belongs to the page's view and not to the table, so it stays in place while the
    // cards scroll.
    view()->addSubview(clearButton);
    QV_getServerData();
}

void QV_ZPMyPromotion_QVVC::QV_getServerData() {
    _isLoading = true;
    startWaiting();
    // Page 0 asks for the whole invitation record, the code included; from page 1 on only further
    // cards are asked for, and the header keeps what it shows.
    if (_page <= 0) {
        ZPServer::sharedServer().invite().QueryUserInvitationCodeInformationWithUserId(
            myUserId(), quietReply().onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                QV_stopLoading();
                inviteArrived(dict);
            }));
    } else {
        ZPServer::sharedServer().invite().QueryUserInvitePassCardWithUserId(
            myUserId(), _page, quietReply().onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                QV_stopLoading();
                zppromotion::applyPage(dataArr, dict);
                tableView->reloadData();
            }));
    }
}

// The two parts are taken independently: a reply that lacks the cards or the code leaves that part
// as it was.
void QV_ZPMyPromotion_QVVC::inviteArrived(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("promotion: the invitation reply is no dictionary; nothing shown");
        return;
    }
    // The nested object is itself a page with its own index, so the same rule applies to it as to
    // the later pages.
    if (const auto cards = dict.find("userInvitePassCardList"); cards != dict.end() && cards->is_object())
        zppromotion::applyPage(dataArr, *cards);
    // "inviteCode" is an object at this level; the text of the same name and the invited count are
    // read from inside it by the header's setDataDic().
    if (const auto code = dict.find("inviteCode"); code != dict.end() && code->is_object()) {
        dataDic = *code;
        promotionView->setDataDic(dataDic);
    }
    tableView->reloadData();
}

void QV_ZPMyPromotion_QVVC::clearUsedCards() {
    _isLoading = true;
    startWaiting();
    ZPServer::sharedServer().invite().ClearHaveUsedPassCardWithUserId(myUserId(), quietReply().onOk([this] {
        stopWaiting();
        // The page must go back to 0 before the reload: a higher one would take the cards-only
        // branch and append to a list that still holds the cleared cards.
        _page = 0;
        QV_getServerData();
    }));
}

int QV_ZPMyPromotion_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(dataArr.size()); }

double QV_ZPMyPromotion_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_ZPPromotion_QVCell::kHeight;
}

double QV_ZPMyPromotion_QVVC::heightForHeader(platform::TableView&, int) { return ZPPromotionView::kHeight; }

std::shared_ptr<platform::View> QV_ZPMyPromotion_QVVC::viewForHeader(platform::TableView&, int) {
    // The same view is returned every time, so the code and the count survive each reload of the
    // table.
    return promotionView;
}

std::shared_ptr<platform::TableViewCell> QV_ZPMyPromotion_QVVC::cellForRow(platform::TableView& table,
                                                                        const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPPromotion_QVCell>(table.dequeueReusableCell(QV_ZPPromotion_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ZPPromotion_QVCell>();
    QV_doAutoScroll(indexPath);
    // As the list can change between two table passes, a row beyond its end returns the cell
    // unfilled.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArr.size()) return cell;
    // Both are renewed on each pass, because the copy button reports this path and the screen
    // picks the code by it.
    cell->indexPath = indexPath;
    cell->delegate = std::static_pointer_cast<QV_ZPMyPromotion_QVVC>(shared_from_this());
    cell->setDataDic(dataArr[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void QV_ZPMyPromotion_QVVC::ZPPromotionViewDidClickMyInvertNumBtn(ZPPromotionView&, platform::Button&) {
    auto list = std::make_shared<QV_ZPMyInvitationList_QVVC>();
    // init() loads the list's view and thereby starts its first request, ahead of the push.
    list->init();
    ZPNavigation::push(list, true);
}

void QV_ZPMyPromotion_QVVC::QV_ZPPromotion_QVCellDidSelCopyBtn(QV_ZPPromotion_QVCell&, platform::Button&,
                                                              const platform::IndexPath& indexPath) {
    // The code is read from dataArr and not from the cell, so a row that has gone since the cell
    // was filled copies nothing.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArr.size()) return;
    copied(zppromotion::textOf(dataArr[static_cast<size_t>(indexPath.row)], "code"));
}
