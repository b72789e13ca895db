/*
 * Draws one order as a card and copies two of its values on request. The constructor builds the
 * views once, setModel fills in their texts, and layoutSubviews places them by measured text
 * width. The views and model_ are shared by all three steps, so a reused cell needs only a new
 * setModel call to show another order.
 */
#include "QV_MyOrderList_QVTableViewCell.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Pasteboard.h"
#include "QV_PaySystemOrder.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "View.h"
#include "ZPServer.h"
#include "ZPWithdrawAccountForm.h"

#include <algorithm>
#include <utility>

using platform::Rect;

namespace {

// The label starts with an empty frame and stays without size until layoutSubviews gives it one.
std::shared_ptr<platform::Label> myOrderCellLabel(platform::View& parent, const char* face, double size,
                                                  platform::Color color) {
    auto label = std::make_shared<platform::Label>(Rect());
    label->setFont(platform::Font::named(face, size));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

} // namespace

QV_MyOrderList_QVTableViewCell::QV_MyOrderList_QVTableViewCell()
    : TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
    setBackgroundColor(platform::Color::clearColor());
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    content.setBackgroundColor(platform::Color::clearColor());
    cardView = std::make_shared<platform::View>(Rect());
    cardView->setBackgroundColor(platform::Color::whiteColor());
    cardView->setCornerRadius(kCardCornerRadius);
    content.addSubview(cardView);

    titleLabel = myOrderCellLabel(*cardView, "PingFangSC-Semibold", 15, kTitleColor);
    titleLabel->setText(localized("ZPCoinOrder_CardTitle"));
    noteLabel = myOrderCellLabel(*cardView, "PingFangSC-Regular", 12, kNoteColor);
    noteLabel->setText(localized("ZPCoinOrder_PayNote"));
    coinsLabel = myOrderCellLabel(*cardView, "PingFangSC-Semibold", 15, kTitleColor);
    coinsLabel->setTextAlignment(platform::TextAlignment::Right);
    auto line = std::make_shared<platform::View>(Rect());
    line->setBackgroundColor(kLineColor);
    // No member keeps the line; layoutSubviews finds it again by this tag, so the two numbers must
    // agree.
    line->setTag(1);
    cardView->addSubview(line);
    // The index fixes the meaning in setModel and layoutSubviews: 0 pay amount, 1 account, 2 order
    // number.
    for (int i = 0; i < 3; ++i) labels.push_back(myOrderCellLabel(*cardView, "PingFangSC-Semibold", 14, kDetailColor));

    const auto copyButton = [this](bool account) {
        auto button = std::make_shared<platform::Button>(Rect());
        button->setImage(QV_SkinManage::imageNamed(kCopyImage));
        // Looks up model_ at the moment of the tap, so the handler set here once copies from the
        // order now shown. Without a model the tap does nothing.
        button->addTarget(platform::ControlEvent::TouchUpInside, [this, account](platform::Control&) {
            if (!model_) return;
            copyText(account ? model_->skzh : model_->ordernum);
        });
        cardView->addSubview(button);
        return button;
    };
    accountCopyBtn = copyButton(true);
    orderNumCopyBtn = copyButton(false);
}

QV_MyOrderList_QVTableViewCell::~QV_MyOrderList_QVTableViewCell() = default;

// Receives the bare value from the model, so the pasted text lacks the caption shown in the label.
void QV_MyOrderList_QVTableViewCell::copyText(const std::string& text) {
    platform::Pasteboard::general().setString(text);
    ZPServer::sharedServer().showMsg(localized("ZPCoinOrder_Copied"));
}

void QV_MyOrderList_QVTableViewCell::setModel(std::shared_ptr<QV_OrderListModel> model) {
    model_ = std::move(model);
    // Stands in for a null model, so the labels are filled from default values and do not keep the
    // previous order's text.
    const QV_OrderListModel empty;
    const QV_OrderListModel& m = model_ ? *model_ : empty;
    coinsLabel->setText(zpwithdrawform::filled(localized("ZPCoinOrder_Coins"), m.zfje));
    labels[0]->setText(zpwithdrawform::filled(localized("ZPCoinOrder_PayAmountLine"), QV_PaySystemOrder::yuanText(m.zfje)));
    labels[1]->setText(zpwithdrawform::filled(localized("ZPCoinOrder_AlipayAccount"), m.skzh));
    labels[2]->setText(zpwithdrawform::filled(localized("ZPCoinOrder_OrderNumLine"), m.ordernum));
    // The copy buttons sit right behind their texts, so new texts need a new layout even when the
    // cell's size stays the same.
    setNeedsLayout();
}

void QV_MyOrderList_QVTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const Rect b = contentView()->bounds();
    const double width = std::max(0.0, b.width() - 2 * kCardSide);
    cardView->setFrame(Rect(kCardSide, kCardTop, width, kCardHeight));
    titleLabel->setFrame(Rect(kInset, 15, std::max(0.0, width - 2 * kInset - kAmountWidth), 21));
    noteLabel->setFrame(Rect(kInset, 41, std::max(0.0, width - 2 * kInset), 17));
    coinsLabel->setFrame(Rect(width - kInset - kAmountWidth, 15, kAmountWidth, 21));
    if (auto line = cardView->viewWithTag(1)) line->setFrame(Rect(0, kLineTop, width, 0.5));
    for (size_t i = 0; i < labels.size(); ++i) {
        auto& label = *labels[i];
        const double top = kLineTop + kLineGap + kLineStep * static_cast<double>(i);
        // The room left for text once both insets, the gap and the copy button are taken off. Text
        // of exactly this width puts the button's right edge at width - kInset, so a longer value
        // is held to this width and cannot push the button out of the card.
        const double most = std::max(0.0, width - 2 * kInset - kCopySide - kCopyGap);
        const double textWidth = std::min(most, label.sizeThatFits({most, kDetailHeight}).width);
        label.setFrame(Rect(kInset, top, textWidth, kDetailHeight));
        // Row 0, the amount, has no copy button; the rows after it pair with accountCopyBtn and
        // orderNumCopyBtn in the order of labels.
        if (i == 0) continue;
        auto& button = i == 1 ? *accountCopyBtn : *orderNumCopyBtn;
        button.setFrame(Rect(kInset + textWidth + kCopyGap, top, kCopySide, kCopySide));
    }
}
