#pragma once

#include "Color.h"
#include "QV_OrderListModel.h"
#include "TableViewCell.h"
#include "ZPWalletStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform

// One card of the coin order list: the fixed title and note, the coin
// amount at the top right, a line, then the amount, the receiving account
// and the order number, the last two with copy buttons (the value on the
// general pasteboard, the "copied" toast). Main thread only.
class QV_MyOrderList_QVTableViewCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_MyOrderList_QVTableViewCell";
    static constexpr double kRowHeight = 238;
    static constexpr double kCardSide = 12;
    static constexpr double kCardTop = 10;
    static constexpr double kCardHeight = 228;
    static constexpr double kCardCornerRadius = 10;
    static constexpr double kInset = 15;
    static constexpr double kAmountWidth = 110;
    static constexpr double kLineTop = 72;
    static constexpr double kLineGap = 15;
    static constexpr double kLineStep = 35;
    static constexpr double kDetailHeight = 20;
    static constexpr double kCopySide = 20;
    static constexpr double kCopyGap = 20;
    static constexpr const char* kCopyImage = "NV_MyWallet_Copy";
    static constexpr platform::Color kTitleColor = ZPWalletStyle::kWalletDarkText;
    static constexpr platform::Color kNoteColor = ZPWalletStyle::kWalletNoteText;
    static constexpr platform::Color kDetailColor = ZPWalletStyle::kWalletPromptText;
    static constexpr platform::Color kLineColor = ZPWalletStyle::kWalletListLine;

    QV_MyOrderList_QVTableViewCell();
    ~QV_MyOrderList_QVTableViewCell() override;
    std::string className() const override { return "QV_MyOrderList_QVTableViewCell"; }

    std::shared_ptr<platform::View> cardView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> noteLabel;
    std::shared_ptr<platform::Label> coinsLabel;
    // The amount, the receiving account and the order number lines.
    std::vector<std::shared_ptr<platform::Label>> labels;
    std::shared_ptr<platform::Button> accountCopyBtn;
    std::shared_ptr<platform::Button> orderNumCopyBtn;

    const std::shared_ptr<QV_OrderListModel>& model() const { return model_; }
    void setModel(std::shared_ptr<QV_OrderListModel> model);

    // The text on the pasteboard and the toast.
    static void copyText(const std::string& text);

    void layoutSubviews() override;

private:
    std::shared_ptr<QV_OrderListModel> model_;
};
