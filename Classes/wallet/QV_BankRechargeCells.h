#pragma once

#include "CollectionView.h"
#include "QV_BankList_QVModel.h"
#include "QV_CardStyle_QVCell.h"
#include "RunLoop.h"
#include "TableViewCell.h"
#include "ZPHouseStyle.h"
#include "ZPWalletStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class QV_HorizontalPageFlowlayout;

// The rows of the bank-transfer top-up screen (QV_BankRecharge_QVVC).
// Main thread only.

// The countdown on a white card: the clock icon, the prompt and the time
// below it. startCutdown() counts 10:00 down to 00:00 on a repeating
// one-second timer of the main run loop (its common modes, so it keeps
// going while the table scrolls), then calls onTimerCutToZero once.
// The timer belongs to the cell and ends with it.
class QV_RechargeTime_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kIdentifier = "QV_RechargeTime_QVCell";
    static constexpr int64_t kCountdownSeconds = 600;
    static constexpr platform::Color kTimeColor = ZPHouseStyle::kHouseRed;

    explicit QV_RechargeTime_QVCell(std::string reuseIdentifier = kIdentifier);
    ~QV_RechargeTime_QVCell() override;
    std::string className() const override { return "QV_RechargeTime_QVCell"; }

    std::shared_ptr<platform::View> bgView;
    std::shared_ptr<platform::ImageView> iconImgView;
    std::shared_ptr<platform::Label> promptLabel;
    std::shared_ptr<platform::Label> timeLabel;
    platform::TimerRef timer;
    // The seconds left.
    int64_t cutDownIndex = 0;
    std::function<void()> onTimerCutToZero;

    // Stops a running countdown and starts a new one at 10:00.
    void startCutdown();
    // Stops the countdown where it is.
    void stopCutdown();
    bool isCounting() const { return timer != nullptr; }
    // "%02ld:%02ld" of the minutes and seconds in `seconds`.
    static std::string timeText(int64_t seconds);

    void layoutSubviews() override;

private:
    void tick();
    void showTime();
};

// A row of the paying-card card: the title at the left, the button at the
// right (it takes no touches; a tap selects the row). The header row
// (kTypeHeader) has a medium title and the add icon left of the button's
// title; a card row (kTypeCard) a regular title and the check icon right of
// it.
class QV_PayCard_QVCell : public QV_CardStyle_QVCell {
public:
    static constexpr const char* kIdentifier = "QV_PayCard_QVCell";
    static constexpr int64_t kTypeHeader = 1;
    static constexpr int64_t kTypeCard = 2;

    explicit QV_PayCard_QVCell(std::string reuseIdentifier = kIdentifier);
    ~QV_PayCard_QVCell() override;
    std::string className() const override { return "QV_PayCard_QVCell"; }

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Button> addBtn;

    int64_t type() const { return type_; }
    void setType(int64_t type);
    const std::string& addBtnTitle() const { return addBtnTitle_; }
    void setAddBtnTitle(std::string title);

    void layoutSubviews() override;

private:
    int64_t type_ = 0;
    std::string addBtnTitle_;
};

// One tab of the receiving accounts: a button filling the item, titled
// with the account's bank name, that takes no touches. The selected tab's
// title is red and medium, the others dark grey and regular.
class QV_SelectBank_QVItem : public platform::CollectionViewCell {
public:
    static constexpr const char* kIdentifier = "QV_SelectBank_QVItem";
    static constexpr platform::Color kSelectedColor = ZPHouseStyle::kHouseRed;
    static constexpr platform::Color kOtherColor = ZPWalletStyle::kWalletDarkText;

    explicit QV_SelectBank_QVItem(std::string reuseIdentifier = kIdentifier);
    ~QV_SelectBank_QVItem() override;
    std::string className() const override { return "QV_SelectBank_QVItem"; }

    std::shared_ptr<platform::Button> checkBtn;
    void fill(const std::string& bankName, bool selected);

    void layoutSubviews() override;
};

// The tab row over the receiving accounts: a horizontally paged collection
// of one row of three tabs per page. A tab is (screen width - 20) / min(tabs,
// 3) points wide and kTabHeight high. A tap selects the tab, redraws the
// tabs and calls onClickItem with its index.
class QV_SelectBank_QVCell : public QV_CardStyle_QVCell,
                             public platform::CollectionViewDataSource,
                             public platform::CollectionViewDelegate {
public:
    static constexpr const char* kIdentifier = "QV_SelectBank_QVCell";
    static constexpr double kTabHeight = 55;
    static constexpr int64_t kTabsPerPage = 3;

    explicit QV_SelectBank_QVCell(std::string reuseIdentifier = kIdentifier);
    ~QV_SelectBank_QVCell() override;
    std::string className() const override { return "QV_SelectBank_QVCell"; }

    std::shared_ptr<platform::CollectionView> collectionView;
    int64_t selectIndex = 0;
    std::function<void(int64_t index)> onClickItem;

    const std::vector<QV_BankList_QVModel>& items() const { return items_; }
    // A list other than the current one reloads the tabs.
    void setItems(const std::vector<QV_BankList_QVModel>& items);
    // The tabs' width for a list of `count`.
    static double tabWidth(size_t count);
    // Selects the tab at `index`, as a tap does.
    void selectItem(int64_t index);

    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView& view,
                                                              const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath& indexPath) override;

    void layoutSubviews() override;

private:
    void ensureWired();
    std::vector<QV_BankList_QVModel> items_;
    std::vector<std::string> shownKeys_;
    std::shared_ptr<QV_HorizontalPageFlowlayout> layout_;
    bool wired_ = false;
};

// An account-detail row: the fixed-width title, the content and the copy
// button at the right. copiedStr is what the button copies: without it the
// button is hidden. onCopy is told of a tap on the button.
class QV_RechargeBankInfo_QVCell : public QV_CardStyle_QVCell {
public:
    static constexpr const char* kIdentifier = "QV_RechargeBankInfo_QVCell";
    static constexpr double kTitleWidth = 80;
    static constexpr double kCopySide = 30;

    explicit QV_RechargeBankInfo_QVCell(std::string reuseIdentifier = kIdentifier);
    ~QV_RechargeBankInfo_QVCell() override;
    std::string className() const override { return "QV_RechargeBankInfo_QVCell"; }

    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> contentlabel;
    std::shared_ptr<platform::Button> copiedBtn;
    std::function<void(const std::string& copied)> onCopy;

    const std::optional<std::string>& copiedStr() const { return copiedStr_; }
    void setCopiedStr(std::optional<std::string> text);

    void layoutSubviews() override;

private:
    std::optional<std::string> copiedStr_;
};

// The header over the tab row: the two steps of a transfer in one centred
// label of several lines.
class QV_BankRechargeStep_QVHeader : public platform::View {
public:
    static constexpr const char* kIdentifier = "QV_BankRechargeStep_QVHeader";
    static constexpr platform::Color kStepColor = ZPWalletStyle::kWalletStepBlue;

    // A view gets its subviews once a shared_ptr owns it: create with make().
    static std::shared_ptr<QV_BankRechargeStep_QVHeader> make();
    QV_BankRechargeStep_QVHeader();
    ~QV_BankRechargeStep_QVHeader() override;
    std::string className() const override { return "QV_BankRechargeStep_QVHeader"; }

    std::shared_ptr<platform::Label> titleLabel;

    void layoutSubviews() override;
};
