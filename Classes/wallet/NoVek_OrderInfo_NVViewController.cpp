#include "NoVek_OrderInfo_NVViewController.h"

#include "AlertController.h"
#include "Application.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_MyOrderList_QVTableViewCell.h"
#include "QV_PaySystemQrView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "View.h"
#include "ZPCoinScreens.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"
#include "ZPWithdrawAccountForm.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <utility>

using platform::Rect;

namespace {

std::shared_ptr<platform::Label> orderInfoLabel(platform::View& parent, const char* face, double size,
                                                platform::Color color, std::string text) {
    auto label = std::make_shared<platform::Label>(Rect());
    label->setFont(platform::Font::named(face, size));
    label->setTextColor(color);
    label->setText(std::move(text));
    parent.addSubview(label);
    return label;
}

std::shared_ptr<platform::View> orderInfoLine(platform::View& parent, Rect frame) {
    auto line = std::make_shared<platform::View>(frame);
    line->setBackgroundColor(NoVek_OrderInfo_NVViewController::kLineColor);
    parent.addSubview(line);
    return line;
}

std::shared_ptr<platform::Button> orderInfoIconButton(platform::View& parent, const char* image, Rect frame) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setImage(QV_SkinManage::imageNamed(image));
    parent.addSubview(button);
    return button;
}

} // namespace

NoVek_OrderInfo_NVViewController::NoVek_OrderInfo_NVViewController() : TGBaseViewController(kScreenDefaults) {}

NoVek_OrderInfo_NVViewController::~NoVek_OrderInfo_NVViewController() = default;

// ---- rules --------------------------------------------------------------------------------------

NoVek_OrderInfo_NVViewController::PayKind NoVek_OrderInfo_NVViewController::payKindOf(const std::string& types) {
    if (types.find(zpcoin::kWeChatWord) != std::string::npos) return PayKind::WeChat;
    if (types.find(zpcoin::kAlipayWord) != std::string::npos) return PayKind::Alipay;
    return PayKind::BankCard;
}

std::vector<NoVek_OrderInfo_NVViewController::AcceptorLine> NoVek_OrderInfo_NVViewController::acceptorLines(
    const QV_PaySystemOrder& order) {
    using zpwithdrawform::filled;
    std::vector<AcceptorLine> lines;
    lines.push_back({filled(localized("ZPCoinOrder_Payee"), order.zhmc), std::nullopt, false});
    const PayKind kind = payKindOf(order.types);
    if (kind == PayKind::BankCard) {
        lines.push_back({filled(localized("ZPCoinOrder_CardNumber"), order.zhanghao), order.zhanghao, false});
        lines.push_back({filled(localized("ZPCoinOrder_Bank"), order.khyh), order.khyh, false});
        lines.push_back({filled(localized("ZPCoinOrder_Branch"), order.khdz), order.khdz, false});
    } else {
        lines.push_back({localized("ZPCoinOrder_QrLine"), std::nullopt, true});
        const char* account = kind == PayKind::WeChat ? "ZPCoinOrder_WeChatAccount" : "ZPCoinOrder_AlipayLine";
        lines.push_back({filled(localized(account), order.zhanghao), order.zhanghao, false});
        lines.push_back({filled(localized("ZPCoinOrder_OrderNumLine"), order.ordernum), order.ordernum, false});
    }
    lines.push_back({filled(localized("ZPCoinOrder_Nickname"), order.nickname), std::nullopt, false});
    return lines;
}

std::optional<std::string> NoVek_OrderInfo_NVViewController::dialUrlOf(const std::string& mobile) {
    std::string number;
    for (char c : mobile)
        if (c != ' ' && c != '-') number += c;
    const size_t digitsFrom = !number.empty() && number[0] == '+' ? 1 : 0;
    if (number.size() <= digitsFrom) return std::nullopt;
    for (size_t i = digitsFrom; i < number.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(number[i]))) return std::nullopt;
    return "tel:" + number;
}

// ---- building -----------------------------------------------------------------------------------

void NoVek_OrderInfo_NVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZPCoinOrder_DetailTitle"));
    createHeadAndFoot();
    view()->setBackgroundColor(kBackgroundColor);
    buildBottomBar();

    const auto bounds = view()->bounds();
    const double top = qv_heightHeader;
    const double bottom = bottomView->frame().y();
    infoTable = std::make_shared<platform::TableView>(Rect(0, top, bounds.width(), std::max(0.0, bottom - top)));
    infoTable->setBackgroundColor(kBackgroundColor);
    infoTable->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    infoTable->setAllowsSelection(false);
    auto self = std::static_pointer_cast<NoVek_OrderInfo_NVViewController>(shared_from_this());
    infoTable->setDataSource(self);
    infoTable->setDelegate(self);
    view()->addSubview(infoTable);
    requestOrder();
}

void NoVek_OrderInfo_NVViewController::buildBottomBar() {
    const auto bounds = view()->bounds();
    const double height = standardFooterHeight();
    bottomView = std::make_shared<platform::View>(Rect(0, bounds.height() - height, bounds.width(), height));
    bottomView->setBackgroundColor(platform::Color::whiteColor());
    view()->addSubview(bottomView);

    cancelBtn = std::make_shared<platform::Button>(Rect(kInset, 10, kCancelWidth, kBarButtonHeight));
    cancelBtn->setTitle(localized("ZPCoinOrder_Cancel"));
    cancelBtn->setTitleColor(kBlue);
    cancelBtn->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
    cancelBtn->setBackgroundColor(platform::Color::whiteColor());
    cancelBtn->setBorderWidth(1);
    cancelBtn->setBorderColor(kBlue);
    cancelBtn->setCornerRadius(5);
    cancelBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { cancelAction(); });
    bottomView->addSubview(cancelBtn);

    const double paidLeft = kInset + kCancelWidth + 15;
    paidBtn = std::make_shared<platform::Button>(
        Rect(paidLeft, 10, std::max(0.0, bounds.width() - kInset - paidLeft), kBarButtonHeight));
    paidBtn->setTitle(localized("ZPCoinOrder_Paid"));
    paidBtn->setTitleColor(platform::Color::whiteColor());
    paidBtn->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
    paidBtn->setBackgroundColor(kBlue);
    paidBtn->setCornerRadius(5);
    paidBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { paidAction(); });
    bottomView->addSubview(paidBtn);
}

// ---- requests -----------------------------------------------------------------------------------

void NoVek_OrderInfo_NVViewController::requestOrder() {
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this](const nlohmann::json& dict) {
                          stopWaiting();
                          takeOrder(dict);
                      })
                      .onError([this] {
                          stopWaiting();
                          return 0;
                      });
    auto wallet = ZPServer::sharedServer().wallet();
    if (model) wallet.paySystem_getOrderDetailWithId(model->ID, answer);
    else wallet.paySystem_getOrderWithToView(answer);
}

void NoVek_OrderInfo_NVViewController::takeOrder(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("coin order: an order reply without an order; the rows stay");
        return;
    }
    payOrder = QV_PaySystemOrder::fromJson(dict);
    if (infoTable) infoTable->reloadData();
}

void NoVek_OrderInfo_NVViewController::cancelAction() {
    if (!payOrder) {
        ZPLOG_INFO("coin order: no order loaded; nothing to cancel");
        return;
    }
    sendMove(true);
}

void NoVek_OrderInfo_NVViewController::paidAction() {
    if (!payOrder) {
        ZPLOG_INFO("coin order: no order loaded; nothing to report");
        return;
    }
    auto alert = platform::AlertController::make(localized("ZPCoinOrder_PaidTitle"), localized("ZPCoinOrder_PaidMessage"));
    alert->addAction({localized("ZPCoinOrder_Cancel"), platform::AlertActionStyle::Cancel, {}});
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    alert->addAction({localized("ZPCoinOrder_Confirm"), platform::AlertActionStyle::Default, [weak] {
                          if (auto self = std::static_pointer_cast<NoVek_OrderInfo_NVViewController>(weak.lock()))
                              self->sendPaid();
                      }});
    presentViewController(alert, true);
}

void NoVek_OrderInfo_NVViewController::sendPaid() {
    if (payOrder) sendMove(false);
}

void NoVek_OrderInfo_NVViewController::sendMove(bool cancel) {
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this, cancel](const nlohmann::json& dict) {
                          stopWaiting();
                          takeMove(dict, cancel);
                      })
                      .onError([this] {
                          stopWaiting();
                          return 0;
                      });
    auto wallet = ZPServer::sharedServer().wallet();
    if (cancel) wallet.paySystem_getCancelOrderWithOrderNum(payOrder->ordernum, answer);
    else wallet.paySystem_getPayOrderWithOrderNum(payOrder->ordernum, answer);
}

void NoVek_OrderInfo_NVViewController::takeMove(const nlohmann::json& dict, bool cancel) {
    const bool done = ZPWholeNumber(ZPValueIn(dict, "resultCode")) == 1;
    std::string message = ZPTextOrEmpty(ZPEntry(dict, "resultMsg"));
    if (message.empty()) {
        message = localized(cancel ? (done ? "ZPCoinOrder_CancelDone" : "ZPCoinOrder_CancelFailed")
                                   : (done ? "ZPCoinOrder_PayDone" : "ZPCoinOrder_PayFailed"));
    }
    ZPServer::sharedServer().showMsg(message);
    if (!done) return;
    if (cancel && needRefreshOrderList) needRefreshOrderList();
    actionQuit();
}

// ---- actions ------------------------------------------------------------------------------------

void NoVek_OrderInfo_NVViewController::contactAction() {
    if (!payOrder) return;
    const std::string mobile = payOrder->mobile;
    auto alert = platform::AlertController::make(mobile, "");
    alert->addAction({localized("ZPCoinOrder_Cancel"), platform::AlertActionStyle::Cancel, {}});
    alert->addAction({localized("ZPCoinOrder_Confirm"), platform::AlertActionStyle::Default, [mobile] {
                          const auto url = dialUrlOf(mobile);
                          if (!url) {
                              ZPLOG_INFO("coin order: the acceptor's number is no phone number; nothing dialled");
                              return;
                          }
                          platform::Application::shared().openURL(*url);
                      }});
    presentViewController(alert, true);
}

void NoVek_OrderInfo_NVViewController::qrAction() {
    if (!payOrder) return;
    if (auto shown = qrView.lock()) shown->removeFromSuperview();
    auto popup = QV_PaySystemQrView::make(view()->bounds());
    view()->addSubview(popup);
    popup->setQrUrl(payOrder->zfpic);
    qrView = popup;
}

// ---- the table ----------------------------------------------------------------------------------

int NoVek_OrderInfo_NVViewController::numberOfRows(platform::TableView&, int) { return payOrder ? 3 : 0; }

double NoVek_OrderInfo_NVViewController::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    return indexPath.row >= 0 && indexPath.row < 3 ? kRowHeights[indexPath.row] : 0;
}

std::shared_ptr<platform::TableViewCell> NoVek_OrderInfo_NVViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    return cardCell(table, indexPath.row);
}

std::shared_ptr<platform::TableViewCell> NoVek_OrderInfo_NVViewController::cardCell(platform::TableView& table,
                                                                                   int row) {
    // Three rows of one order: each is made afresh when the rows reload.
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(platform::Color::clearColor());
    cell->contentView()->setBackgroundColor(platform::Color::clearColor());
    if (row < 0 || row > 2 || !payOrder) return cell;
    auto card = std::make_shared<platform::View>(Rect(0, 0, table.bounds().width(), kCardHeights[row]));
    card->setBackgroundColor(platform::Color::whiteColor());
    cell->contentView()->addSubview(card);
    if (row == 0) fillStateRow(*card);
    else if (row == 1) fillAmountRow(*card);
    else fillAcceptorRow(*card);
    return cell;
}

void NoVek_OrderInfo_NVViewController::fillStateRow(platform::View& card) {
    const double width = card.bounds().width();
    auto title = orderInfoLabel(card, "PingFangSC-Semibold", 15, kTitleColor, localized("ZPCoinOrder_CardTitle"));
    title->setFrame(Rect(kInset, 20, std::max(0.0, width - 3 * kInset - kContactWidth), 21));
    auto note = orderInfoLabel(card, "PingFangSC-Regular", 12, kNoteColor, localized("ZPCoinOrder_PayNote"));
    // Two lines where the text is longer than the room beside the contact
    // button (the card is 82 high).
    const double noteWidth = std::max(0.0, width - 3 * kInset - kContactWidth);
    note->setNumberOfLines(2);
    note->setFrame(Rect(kInset, 46, noteWidth, std::clamp(note->sizeThatFits(platform::Size(noteWidth, 0)).height, 17.0, 34.0)));

    contactBtn = std::make_shared<platform::Button>(Rect(width - kInset - kContactWidth,
                                                         (card.bounds().height() - kContactHeight) / 2, kContactWidth,
                                                         kContactHeight));
    auto icon = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kContactImage));
    icon->setFrame(Rect((kContactWidth - kIconSide) / 2, 0, kIconSide, kIconSide));
    icon->setUserInteractionEnabled(false);
    contactBtn->addSubview(icon);
    auto caption = orderInfoLabel(*contactBtn, "PingFangSC-Regular", 12, kTitleColor, localized("ZPCoinOrder_Contact"));
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setUserInteractionEnabled(false);
    caption->setFrame(Rect(-5, kIconSide + 1, kContactWidth + 10, kContactHeight - kIconSide - 1));
    contactBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { contactAction(); });
    card.addSubview(contactBtn);
}

void NoVek_OrderInfo_NVViewController::fillAmountRow(platform::View& card) {
    using zpwithdrawform::filled;
    const double width = card.bounds().width();
    const std::string names[3] = {localized("ZPCoinOrder_PayAmount"), localized("ZPCoinOrder_UnitPrice"),
                                  localized("ZPCoinOrder_Quantity")};
    const std::string values[3] = {filled(localized("ZPCoinOrder_AmountValue"), QV_PaySystemOrder::yuanText(payOrder->money)),
                                   localized("ZPCoinOrder_UnitPriceValue"),
                                   filled(localized("ZPCoinOrder_Coins"), payOrder->money)};
    for (int i = 0; i < 3; ++i) {
        const double top = kAmountLineHeight * i;
        auto name = orderInfoLabel(card, "PingFangSC-Regular", 16, platform::Color::blackColor(), names[i]);
        name->setFrame(Rect(kInset, top, 90, kAmountLineHeight));
        auto value = orderInfoLabel(card, "PingFangSC-Medium", 16, platform::Color::blackColor(), values[i]);
        value->setTextAlignment(platform::TextAlignment::Right);
        value->setFrame(Rect(kInset + 90, top, std::max(0.0, width - 2 * kInset - 90), kAmountLineHeight));
        if (i < 2) orderInfoLine(card, Rect(kInset, top + kAmountLineHeight, std::max(0.0, width - 2 * kInset), 0.5));
    }
}

void NoVek_OrderInfo_NVViewController::fillAcceptorRow(platform::View& card) {
    const double width = card.bounds().width();
    auto heading =
        orderInfoLabel(card, "PingFangSC-Medium", 16, platform::Color::blackColor(), localized("ZPCoinOrder_AcceptorHeading"));
    heading->setFrame(Rect(kInset, 0, std::max(0.0, width - 2 * kInset), kHeadingHeight));
    orderInfoLine(card, Rect(0, kHeadingHeight, width, 0.5));

    copyBtns.clear();
    copyTargets.clear();
    qrBtn.reset();
    const auto lines = acceptorLines(*payOrder);
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const double top = kHeadingHeight + 0.5 + kAcceptorLineGap + kAcceptorLineStep * static_cast<double>(i);
        auto label = orderInfoLabel(card, "PingFangSC-Semibold", 14, kDetailColor, line.text);
        const double most = std::max(0.0, width - 2 * kInset - kIconSide - kCopyGap);
        const double textWidth = std::min(most, label->sizeThatFits({most, kAcceptorLineHeight}).width);
        label->setFrame(Rect(kInset, top, textWidth, kAcceptorLineHeight));
        if (line.qrButton) {
            qrBtn = orderInfoIconButton(card, kQrImage, Rect(kInset + textWidth + kQrGap, top, kIconSide, kIconSide));
            qrBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { qrAction(); });
        } else if (line.copied) {
            auto copy =
                orderInfoIconButton(card, kCopyImage, Rect(kInset + textWidth + kCopyGap, top, kIconSide, kIconSide));
            const std::string value = *line.copied;
            copy->addTarget(platform::ControlEvent::TouchUpInside,
                            [value](platform::Control&) { QV_MyOrderList_QVTableViewCell::copyText(value); });
            copyBtns.push_back(copy);
            copyTargets.push_back(value);
        }
    }
}
