/*
 * Builds the table cells and the steps header from labels, buttons and images. Constructors or
 * make() create the subviews with empty frames, setters change their content, and layoutSubviews
 * places them, so a setter that alters a width has to ask for a new layout. Taps and the end of
 * the countdown leave through std::function callbacks set by the owner; no cell sends a request
 * itself. The countdown cell is driven by a run-loop timer, and the tab cell serves as data source
 * and delegate of its own collection, linked after construction.
 */
#include "QV_BankRechargeCells.h"

#include "AttributedString.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_HorizontalPageFlowlayout.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

using platform::Rect;

namespace {

constexpr double kBankCellsPadding = 15;
constexpr double kBankCellsCardInset = 10;

// Adds a label with the shared text colour to the parent. Its frame stays empty until the owner's
// layoutSubviews sets it.
std::shared_ptr<platform::Label> bankCellsLabel(platform::View& parent, double size) {
    auto label = std::make_shared<platform::Label>(Rect());
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(ZPHouseStyle::kTitleText);
    parent.addSubview(label);
    return label;
}

} // namespace

// ---- the countdown ------------------------------------------------------------------------------

QV_RechargeTime_QVCell::QV_RechargeTime_QVCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Both the cell and its content view are clear, so that just the card drawn by bgView shows.
    setBackgroundColor(platform::Color::clearColor());
    setShowsSeparator(false);
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    content->setBackgroundColor(platform::Color::clearColor());
    bgView = std::make_shared<platform::View>(Rect());
    UIFactory::sharedUIFactory().setViewCardStyle(*bgView);
    content->addSubview(bgView);
    iconImgView = std::make_shared<platform::ImageView>(Rect());
    iconImgView->setImage(QV_SkinManage::imageNamed("QV_BankRecharge_Time_QVIcon"));
    bgView->addSubview(iconImgView);
    promptLabel = bankCellsLabel(*bgView, 15);
    promptLabel->setTextAlignment(platform::TextAlignment::Center);
    // This prompt stands until startCutdown() replaces it, which the owner does once an order
    // runs.
    promptLabel->setText(localized("ZPBank_AddCardFirst"));
    timeLabel = bankCellsLabel(*bgView, 30);
    // Replaces the regular font that bankCellsLabel has set.
    timeLabel->setFont(platform::Font::mediumSystemFont(30));
    timeLabel->setTextColor(kTimeColor);
    timeLabel->setTextAlignment(platform::TextAlignment::Center);
}

// Ends the repeating timer with the cell. Its block holds only a weak pointer, so a running
// countdown doesn't keep the cell from being destroyed.
QV_RechargeTime_QVCell::~QV_RechargeTime_QVCell() { stopCutdown(); }

void QV_RechargeTime_QVCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect c = contentView()->bounds();
    // The card has a margin at the left, the right and the top but none at the bottom. Content of
    // 375 by 130 gives a card of 355 by 120 at (10, 10), with the icon at x = (355 - 32) / 2 =
    // 161.5.
    const double width = std::max(0.0, c.width() - 2 * kBankCellsCardInset);
    bgView->setFrame(Rect(kBankCellsCardInset, kBankCellsCardInset, width, std::max(0.0, c.height() - kBankCellsCardInset)));
    constexpr double kIconSide = 32;
    iconImgView->setFrame(Rect((width - kIconSide) / 2, 15, kIconSide, kIconSide));
    promptLabel->setFrame(Rect(0, 55, width, 20));
    timeLabel->setFrame(Rect(0, 80, width, 40));
}

std::string QV_RechargeTime_QVCell::timeText(int64_t seconds) {
    // A negative count shows as 00:00. Minutes aren't wrapped into hours: 125 gives "02:05", 600
    // gives "10:00" and 3600 gives "60:00".
    const int64_t shown = std::max<int64_t>(0, seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64, shown / 60, shown % 60);
    return text;
}

void QV_RechargeTime_QVCell::startCutdown() {
    // Without this a second start would leave two timers, each taking a second off the same
    // counter.
    stopCutdown();
    promptLabel->setText(localized("ZPBank_TransferWithin10Minutes"));
    cutDownIndex = kCountdownSeconds;
    // Shows 10:00 at once; the first tick comes a second later and shows 09:59.
    showTime();
    // The main run loop runs its timers in every mode, scrolling included.
    std::weak_ptr<platform::View> weak = weak_from_this();
    // The cell holds the timer and the timer holds this block, so a strong pointer here would keep
    // the cell alive in a cycle. The locked pointer also keeps the cell alive until tick()
    // returns, whatever the callback in it releases. The cell must already belong to a shared_ptr,
    // else the weak pointer is empty and no tick arrives.
    timer = platform::RunLoop::main().scheduleTimer(1, true, [weak] {
        if (auto cell = std::static_pointer_cast<QV_RechargeTime_QVCell>(weak.lock())) cell->tick();
    });
}

void QV_RechargeTime_QVCell::stopCutdown() {
    if (timer) timer->invalidate();
    // Dropping the reference makes isCounting() false. cutDownIndex and the label keep their last
    // values, and a call with no timer changes nothing.
    timer.reset();
}

void QV_RechargeTime_QVCell::tick() {
    --cutDownIndex;
    if (cutDownIndex <= 0) {
        cutDownIndex = 0;
        // The timer stops before the callback runs, so the callback finds isCounting() false and
        // can't be called again by a further tick.
        stopCutdown();
        if (onTimerCutToZero) onTimerCutToZero();
    }
    // Comes after the callback and shows whatever cutDownIndex then holds: 00:00 unless the
    // callback has started a new countdown.
    showTime();
}

void QV_RechargeTime_QVCell::showTime() { timeLabel->setText(timeText(cutDownIndex)); }

// ---- a paying-card row --------------------------------------------------------------------------

QV_PayCard_QVCell::QV_PayCard_QVCell(std::string reuseIdentifier)
    : QV_CardStyle_QVCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    titleLabel = bankCellsLabel(*bgView, 15);
    addBtn = std::make_shared<platform::Button>(Rect());
    addBtn->setUserInteractionEnabled(false);
    addBtn->setTitleColor(platform::Color::grayColor());
    addBtn->titleLabel()->setFont(platform::Font::systemFont(14));
    bgView->addSubview(addBtn);
}

QV_PayCard_QVCell::~QV_PayCard_QVCell() = default;

// Sets font and icon for either kind of row, because a reused cell may have been the other kind
// before. The new layout is needed since type_ decides on which side the icon sits.
void QV_PayCard_QVCell::setType(int64_t type) {
    type_ = type;
    const bool header = type == kTypeHeader;
    titleLabel->setFont(header ? platform::Font::mediumSystemFont(15) : platform::Font::systemFont(15));
    addBtn->setImage(QV_SkinManage::imageNamed(header ? "QV_BankRecharge_AddBtn_QVIcon" : "QV_BankRecharge_Check_QVIcon"));
    setNeedsLayout();
}

void QV_PayCard_QVCell::setAddBtnTitle(std::string title) {
    addBtnTitle_ = std::move(title);
    addBtn->setTitle(addBtnTitle_);
    // The button's width follows its title, and the room left for titleLabel follows the button.
    setNeedsLayout();
}

void QV_PayCard_QVCell::layoutSubviews() {
    QV_CardStyle_QVCell::layoutSubviews();
    const Rect card = bgView->bounds();
    const platform::Size fit = addBtn->sizeThatFits(platform::Size(card.width() / 2, card.height()));
    // The button takes the width it asks for but at most half the card, so a long holder name
    // can't push the row's title out.
    const double buttonWidth = std::min(fit.width, card.width() / 2);
    addBtn->setFrame(Rect(card.width() - kBankCellsPadding - buttonWidth, 0, buttonWidth, card.height()));
    // The header's icon sits left of the title, a card's check right of it.
    const double imageWidth = addBtn->imageView() && addBtn->imageView()->image() ? addBtn->imageView()->frame().width() : 0;
    // What the button has left beside its image. With a button 100 wide and an image of 20 this is
    // 80; a card row then gets a left title inset of -40 and image insets of 80 and -80, which
    // exchange the two.
    const double titleWidth = std::max(0.0, buttonWidth - imageWidth);
    if (type_ == kTypeCard) {
        addBtn->setTitleEdgeInsets(platform::EdgeInsets{0, -2 * imageWidth, 0, 0});
        addBtn->setImageEdgeInsets(platform::EdgeInsets{0, titleWidth, 0, -titleWidth});
    } else {
        // Clears the insets that a reused cell may still have from its time as a card row.
        addBtn->setTitleEdgeInsets(platform::EdgeInsets{});
        addBtn->setImageEdgeInsets(platform::EdgeInsets{});
    }
    // The title ends where the button begins, so it has to be placed after the button's frame is
    // set.
    titleLabel->setFrame(Rect(kBankCellsPadding, 0, std::max(0.0, addBtn->frame().x() - kBankCellsPadding), card.height()));
}

// ---- a bank tab ---------------------------------------------------------------------------------

QV_SelectBank_QVItem::QV_SelectBank_QVItem(std::string reuseIdentifier) : CollectionViewCell(std::move(reuseIdentifier)) {
    checkBtn = std::make_shared<platform::Button>(Rect());
    checkBtn->setUserInteractionEnabled(false);
    contentView()->addSubview(checkBtn);
}

QV_SelectBank_QVItem::~QV_SelectBank_QVItem() = default;

// Sets colour and font in both cases, since a reused item may still carry the look of a selected
// tab.
void QV_SelectBank_QVItem::fill(const std::string& bankName, bool selected) {
    checkBtn->setTitle(bankName);
    checkBtn->setTitleColor(selected ? kSelectedColor : kOtherColor);
    checkBtn->titleLabel()->setFont(selected ? platform::Font::mediumSystemFont(15) : platform::Font::systemFont(15));
}

void QV_SelectBank_QVItem::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    checkBtn->setFrame(contentView()->bounds());
}

// ---- the tab row --------------------------------------------------------------------------------

QV_SelectBank_QVCell::QV_SelectBank_QVCell(std::string reuseIdentifier)
    : QV_CardStyle_QVCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Starts with three tabs per page; setItems() lowers this for a shorter list.
    layout_ = QV_HorizontalPageFlowlayout::horizontalPageFlowlayoutWithRowCount(1, kTabsPerPage);
    layout_->setScrollDirection(platform::CollectionViewScrollDirection::Horizontal);
    layout_->setColumnSpacingRowSpacingEdgeInsets(0, 0, platform::EdgeInsets{});
    collectionView = std::make_shared<platform::CollectionView>(Rect(), layout_);
    collectionView->setBackgroundColor(platform::Color::clearColor());
    collectionView->setPagingEnabled(true);
    collectionView->registerCellClass(kIdentifier, [] { return std::make_shared<QV_SelectBank_QVItem>(); });
    bgView->addSubview(collectionView);
}

QV_SelectBank_QVCell::~QV_SelectBank_QVCell() = default;

// Links the collection to this cell. The constructor can't do it, as no shared_ptr owns the cell
// yet, so setItems() and layoutSubviews() both call this and wired_ makes the link happen once.
void QV_SelectBank_QVCell::ensureWired() {
    if (wired_) return;
    // The collection hears this cell once a shared_ptr owns it.
    auto self = std::dynamic_pointer_cast<QV_SelectBank_QVCell>(shared_from_this());
    if (!self) return;
    wired_ = true;
    collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
}

double QV_SelectBank_QVCell::tabWidth(size_t count) {
    // An empty list counts as one tab, which avoids a division by zero, and five tabs count as
    // three, the rest going to further pages.
    const auto perPage = static_cast<double>(std::clamp<size_t>(count, 1, kTabsPerPage));
    return (platform::Screen::width() - 2 * kSideInset) / perPage;
}

void QV_SelectBank_QVCell::setItems(const std::vector<QV_BankList_QVModel>& items) {
    std::vector<std::string> keys;
    keys.reserve(items.size());
    // The line breaks keep neighbouring fields apart: id "1" with name "2A" and id "12" with name
    // "A" would otherwise both begin with "12A".
    for (const auto& item : items) keys.push_back(item.idNum + '\n' + item.bankName + '\n' + item.bankNumber);
    ensureWired();
    // The table calls this at each reload, mostly with the same list, and the tabs then stay as
    // they are. Only id, bank name and number are compared, so a change in another field alone
    // leaves items_ unchanged.
    if (keys == shownKeys_ && items.size() == items_.size()) return;
    items_ = items;
    shownKeys_ = std::move(keys);
    // A list of two fills the page with two halves; an empty one still gives the layout a count of
    // one.
    layout_->setItemCountPerRow(static_cast<int64_t>(std::clamp<size_t>(items_.size(), 1, kTabsPerPage)));
    collectionView->reloadData();
}

void QV_SelectBank_QVCell::selectItem(int64_t index) {
    // An index outside the list changes nothing and calls nobody.
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
    selectIndex = index;
    collectionView->reloadData();
    // Comes last, when selectIndex and the tabs are already up to date, because the owner may
    // reload the table that holds this cell.
    if (onClickItem) onClickItem(index);
}

int QV_SelectBank_QVCell::numberOfItems(platform::CollectionView&, int section) {
    return section == 0 ? static_cast<int>(items_.size()) : 0;
}

std::shared_ptr<platform::CollectionViewCell> QV_SelectBank_QVCell::cellForItem(platform::CollectionView& view,
                                                                              const platform::IndexPath& indexPath) {
    auto item = std::dynamic_pointer_cast<QV_SelectBank_QVItem>(view.dequeueReusableCell(kIdentifier));
    // A row outside the current list gives the item back unfilled instead of reading past the end
    // of items_.
    if (!item || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= items_.size()) return item;
    item->fill(items_[static_cast<size_t>(indexPath.row)].bankName, indexPath.row == selectIndex);
    return item;
}

void QV_SelectBank_QVCell::didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) {
    selectItem(indexPath.row);
}

void QV_SelectBank_QVCell::layoutSubviews() {
    QV_CardStyle_QVCell::layoutSubviews();
    // A second chance to link the collection, for a cell laid out before it has been given its
    // items.
    ensureWired();
    collectionView->setFrame(bgView->bounds());
}

// ---- an account-detail row ----------------------------------------------------------------------

QV_RechargeBankInfo_QVCell::QV_RechargeBankInfo_QVCell(std::string reuseIdentifier)
    : QV_CardStyle_QVCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    titleLabel = bankCellsLabel(*bgView, 15);
    titleLabel->setTextColor(platform::Color::grayColor());
    contentlabel = bankCellsLabel(*bgView, 15);
    copiedBtn = std::make_shared<platform::Button>(Rect());
    copiedBtn->setImage(QV_SkinManage::imageNamed("QV_BankRecharge_Copy_QVIcon"));
    copiedBtn->setHidden(true);
    // Reads copiedStr_ at the moment of the tap, so a reused cell hands over its present text and
    // not that of an earlier row.
    copiedBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) {
        if (copiedStr_ && onCopy) onCopy(*copiedStr_);
    });
    bgView->addSubview(copiedBtn);
}

QV_RechargeBankInfo_QVCell::~QV_RechargeBankInfo_QVCell() = default;

void QV_RechargeBankInfo_QVCell::setCopiedStr(std::optional<std::string> text) {
    copiedStr_ = std::move(text);
    // Only nullopt hides the button; an empty string still counts as a value.
    copiedBtn->setHidden(!copiedStr_.has_value());
}

void QV_RechargeBankInfo_QVCell::layoutSubviews() {
    QV_CardStyle_QVCell::layoutSubviews();
    const Rect card = bgView->bounds();
    titleLabel->setFrame(Rect(kBankCellsPadding, 0, kTitleWidth, card.height()));
    const double copyLeft = card.width() - kBankCellsPadding - kCopySide;
    copiedBtn->setFrame(Rect(copyLeft, (card.height() - kCopySide) / 2, kCopySide, kCopySide));
    const double contentLeft = kBankCellsPadding + kTitleWidth;
    // The content fills the space between the title column and the copy button, less a gap of 5.
    // On a card 355 wide it starts at 15 + 80 = 95, the button starts at 355 - 15 - 30 = 310, and
    // 210 points remain.
    contentlabel->setFrame(Rect(contentLeft, 0, std::max(0.0, copyLeft - 5 - contentLeft), card.height()));
}

// ---- the steps header ---------------------------------------------------------------------------

QV_BankRechargeStep_QVHeader::QV_BankRechargeStep_QVHeader() : View(Rect()) {}

std::shared_ptr<QV_BankRechargeStep_QVHeader> QV_BankRechargeStep_QVHeader::make() {
    auto header = std::make_shared<QV_BankRechargeStep_QVHeader>();
    // An alias of the member, so the assignment below fills the header's own field.
    auto& titleLabel = header->titleLabel;
    titleLabel = std::make_shared<platform::Label>(Rect());
    titleLabel->setNumberOfLines(0);
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    platform::TextAttributes grey;
    grey.font = platform::Font::systemFont(13);
    grey.foregroundColor = platform::Color::grayColor();
    platform::TextAttributes step;
    step.font = platform::Font::mediumSystemFont(14);
    step.foregroundColor = kStepColor;
    auto arrow = std::make_shared<platform::TextAttachment>();
    arrow->image = QV_SkinManage::imageNamed("QV_BankRecharge_Arrow_QVIcon");
    arrow->bounds = Rect(0, -2, 12, 12);
    // The intro takes its own line in grey; the two steps follow on the next, with the arrow as an
    // inline image between them. Line breaks beyond that are left to the label, which has no line
    // limit.
    titleLabel->setAttributedText(platform::AttributedString::concatenate({
        platform::AttributedString(localized("ZPBank_StepsIntro") + "\n", grey),
        platform::AttributedString(localized("ZPBank_StepOpenBankApp"), step),
        platform::AttributedString::withAttachment(arrow),
        platform::AttributedString(localized("ZPBank_StepTransfer"), step),
    }));
    header->addSubview(titleLabel);
    return header;
}

QV_BankRechargeStep_QVHeader::~QV_BankRechargeStep_QVHeader() = default;

void QV_BankRechargeStep_QVHeader::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    // Uses titleLabel unchecked; a header constructed without make() has none.
    titleLabel->setFrame(Rect(kBankCellsCardInset, 0, std::max(0.0, b.width() - 2 * kBankCellsCardInset), b.height()));
}
