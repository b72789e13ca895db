/*
 * Shows the signed-in user's receiving code on a card, with an optional fixed amount and
 * description encoded in it, and a row below that leads to the scanner. The shared state is the
 * two texts money and desStr: the amount entry's result or the left link changes them, then
 * updateViews() lays the card out again and ends in updateQr(), which draws getQrCode()'s payload
 * with the avatar in the middle. Saving takes the picture as last drawn, not a fresh one. init()
 * has to run once, on an object already held by a shared_ptr, before the screen is pushed.
 */
#include "QV_ZPCollectMoney_QVVC.h"

#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "PhotoLibrary.h"
#include "QV_QRImage.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPScanQR_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "ZPMoneyAmount.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"
#include "ZPSessionNotifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using platform::Rect;

namespace {

// Vertical layout of the card, from the top down. The fixed part gives 40 + 20 + 15 = 75 for the
// top of the band, 75 + 36 = 111 for its bottom and 111 + 10 = 121 for the top of the code. What
// lies below the code depends on the texts and is placed in updateViews().
constexpr double kCollectTitleTop = 40;
constexpr double kCollectTitleHeight = 20;
constexpr double kCollectBandGap = 15;
constexpr double kCollectBandHeight = 36;
constexpr double kCollectCodeGap = 10;
constexpr double kCollectMoneyGap = 10;
constexpr double kCollectDescGap = 5;
constexpr double kCollectLinksGap = 15;
constexpr double kCollectLinkHeight = 20;
constexpr double kCollectCardBottom = 30;
constexpr double kCollectRowGap = 12;

std::shared_ptr<platform::Label> collectMoneyLabel(platform::View& parent, double size, platform::Color color) {
    auto label = std::make_shared<platform::Label>(Rect());
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    parent.addSubview(label);
    return label;
}

void collectMoneyOnTap(platform::View& view, std::function<void()> action) {
    view.setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The recogniser belongs to the view and the view to the screen, so the actions passed in
    // capture a plain this; a shared pointer there would form a cycle that keeps the screen alive.
    tap->addTarget([action = std::move(action)](platform::GestureRecognizer&) { action(); });
    view.addGestureRecognizer(tap);
}

// The height of a line of `text` in the label's font: nothing for no text.
double collectMoneyLineHeight(const platform::Label& label, const std::string& text, double width) {
    // The passed text only decides between nothing and a line; the size comes from what the label
    // holds, so the label's text must be set before this is called.
    if (text.empty()) return 0;
    return label.sizeThatFits(platform::Size(width, 0)).height;
}

} // namespace

QV_ZPCollectMoney_QVVC::QV_ZPCollectMoney_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPCollectMoney_QVVC::~QV_ZPCollectMoney_QVVC() = default;

// Each call adds views, tap recognisers and an observer, so it is meant to run once. updateViews()
// comes last because it checks only for the card and then uses the labels, the code view and the
// scan row without a test.
void QV_ZPCollectMoney_QVVC::init() {
    setTitle(localized("ZP_CollectMoneyTitle"));
    qv_heightHeader = standardHeaderHeight();
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(kPageColor);

    const double width = platform::Screen::width() - 2 * kCardInset;
    // Height 0 is provisional: updateViews() sets the real one once the texts are measured.
    baseView = std::make_shared<platform::View>(Rect(kCardInset, kCardGapBelowHeader, width, 0));
    baseView->setBackgroundColor(platform::Color::whiteColor());
    baseView->setCornerRadius(5);
    qv_tableBody->addSubview(baseView);

    auto heading = collectMoneyLabel(*baseView, 16, platform::Color::blackColor());
    heading->setText(localized("ZP_CollectMoneyScanToPayMe"));
    heading->setFrame(Rect(0, kCollectTitleTop, width, kCollectTitleHeight));

    yView = std::make_shared<platform::View>(
        Rect(0, kCollectTitleTop + kCollectTitleHeight + kCollectBandGap, width, kCollectBandHeight));
    yView->setBackgroundColor(kBandColor);
    baseView->addSubview(yView);
    auto direct = collectMoneyLabel(*yView, 14, kBandTextColor);
    direct->setText(localized("ZP_CollectMoneyDirect"));
    direct->setFrame(Rect(0, 0, width, kCollectBandHeight));

    qrCode = std::make_shared<platform::ImageView>(
        Rect((width - kCodeSide) / 2, yView->frame().maxY() + kCollectCodeGap, kCodeSide, kCodeSide));
    baseView->addSubview(qrCode);
    moneyLab = collectMoneyLabel(*baseView, 40, platform::Color::blackColor());
    descLab = collectMoneyLabel(*baseView, 14, platform::Color::grayColor());

    leftLabel = collectMoneyLabel(*baseView, 15, kLinkColor);
    rigLabel = collectMoneyLabel(*baseView, 15, kLinkColor);
    rigLabel->setText(localized("ZP_SaveCollectionCode"));
    auto divider = std::make_shared<platform::View>(Rect(width / 2 - 0.5, 0, 1, kCollectLinkHeight - 6));
    divider->setBackgroundColor(platform::Color::white(0.8));
    // The divider has no field of its own; updateViews() finds it by this tag to move it along
    // with the links.
    divider->setTag(1);
    baseView->addSubview(divider);
    collectMoneyOnTap(*leftLabel, [this] { setMoneyCount(); });
    collectMoneyOnTap(*rigLabel, [this] { saveQr(); });

    scanRow = std::make_shared<platform::View>(Rect(kCardInset, 0, width, kScanRowHeight));
    scanRow->setBackgroundColor(platform::Color::whiteColor());
    scanRow->setCornerRadius(5);
    qv_tableBody->addSubview(scanRow);
    auto icon = std::make_shared<platform::ImageView>(Rect(15, (kScanRowHeight - 24) / 2, 24, 24));
    icon->setImage(QV_SkinManage::imageNamed("QV_Scan_Icon"));
    scanRow->addSubview(icon);
    auto goPay = std::make_shared<platform::Label>(Rect(50, 0, width / 2 - 50, kScanRowHeight));
    goPay->setText(localized("ZP_CollectMoneyGoPay"));
    goPay->setFont(platform::Font::systemFont(16));
    goPay->setTextColor(kPageColor);
    scanRow->addSubview(goPay);
    // The hint ends at width - 35, which leaves 5 before the arrow at width - 30.
    auto scanHint = std::make_shared<platform::Label>(Rect(width / 2, 0, width / 2 - 35, kScanRowHeight));
    scanHint->setText(localized("ZP_CollectMoneyScanToPay"));
    scanHint->setFont(platform::Font::systemFont(14));
    scanHint->setTextColor(platform::Color::grayColor());
    scanHint->setTextAlignment(platform::TextAlignment::Right);
    scanRow->addSubview(scanHint);
    auto arrow = std::make_shared<platform::ImageView>(Rect(width - 30, (kScanRowHeight - 20) / 2, 20, 20));
    arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
    scanRow->addSubview(arrow);
    collectMoneyOnTap(*scanRow, [this] { scanMethod(); });

    qv_addObserver(zpsession::kQrPaymentNotification,
                   [this](const std::shared_ptr<QV_ZPMessageObject>& msg) { notifyPaymentGet(msg); });
    updateViews();
}

void QV_ZPCollectMoney_QVVC::updateViews() {
    // Without a card there is nothing to lay out. Texts set before init() are not lost, as init()
    // ends with this call.
    if (!baseView) return;
    const double width = baseView->frame().width();
    const bool hasMoney = !money.empty();
    // The entry's filter lets "8." through, which is no decimal text.
    const auto amount = ZPMoneyAmount::fromTyped(money);
    // The typed form is tried first, then the decimal one; a text that neither accepts shows a
    // default amount. This affects the label only, since the payload carries the text as it
    // stands.
    moneyLab->setText(
        hasMoney ? amount.value_or(ZPMoneyAmount::fromDecimalText(money).value_or(ZPMoneyAmount())).display()
                 : std::string());
    descLab->setText(desStr);
    // y runs down the card from the code's bottom at 321. With no amount and no description it
    // goes 331, 336, 351 for the links, and 401 as the card's height; the scan row then starts at
    // 40 + 401 + 12 = 453. An empty text takes no height, but its gap remains.
    double y = qrCode->frame().maxY() + kCollectMoneyGap;
    const double moneyHeight = collectMoneyLineHeight(*moneyLab, money, width);
    moneyLab->setFrame(Rect(0, y, width, moneyHeight));
    y += moneyHeight + kCollectDescGap;
    const double descHeight = collectMoneyLineHeight(*descLab, desStr, width);
    descLab->setFrame(Rect(0, y, width, descHeight));
    y += descHeight + kCollectLinksGap;

    leftLabel->setText(localized(hasMoney ? "ZP_RemoveTheAmount" : "ZP_SetTheAmount"));
    leftLabel->setFrame(Rect(0, y, width / 2 - 10, kCollectLinkHeight));
    rigLabel->setFrame(Rect(width / 2 + 10, y, width / 2 - 10, kCollectLinkHeight));
    // The links leave 20 free between them, with the line in the middle; an offset of 3 centres
    // its 14 in their height of 20.
    if (auto divider = baseView->viewWithTag(1)) divider->setFrame(Rect(width / 2 - 0.5, y + 3, 1, kCollectLinkHeight - 6));
    y += kCollectLinkHeight + kCollectCardBottom;
    baseView->setFrame(Rect(baseView->frame().x(), kCardGapBelowHeader, width, y));
    scanRow->setFrame(Rect(baseView->frame().x(), baseView->frame().maxY() + kCollectRowGap, width, kScanRowHeight));
    updateQr();
}

platform::ImageRef QV_ZPCollectMoney_QVVC::logoImage() const {
    // The loader shows its placeholder at once and the avatar when the cache
    // has it; a later redraw picks up a picture that has loaded since.
    auto holder = std::make_shared<platform::ImageView>(Rect(0, 0, kLogoSide, kLogoSide));
    // With nobody signed in no avatar is requested, the holder stays empty and the default picture
    // is returned.
    if (const auto& me = ZPServer::sharedServer().myself)
        ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(me->userId, me->userNickname, holder);
    return holder->image() ? holder->image() : QV_SkinManage::imageNamed(kDefaultLogoImage);
}

void QV_ZPCollectMoney_QVVC::updateQr() {
    if (!qrCode) return;
    const std::string payload = getQrCode();
    if (payload.empty()) {
        ZPLOG_WARN("receiving code: no signed-in user; no code drawn");
        // Clearing the picture keeps an earlier code from staying on screen, and makes saveQr()
        // report failure instead of storing it.
        qrCode->setImage(nullptr);
        return;
    }
    qrCode->setImage(
        QV_QRImage::qrImageForStringImageSizeLogoImageLogoImageSize(payload, kCodeSide, logoImage(), kLogoSide));
}

// Returns an empty string when there is no user or no user id, which updateQr() takes as "draw
// nothing". Empty texts are left out rather than sent as empty values: an amount of "8.2" without
// a description adds just "money":"8.2" to the two user keys.
std::string QV_ZPCollectMoney_QVVC::getQrCode() const {
    const auto& me = ZPServer::sharedServer().myself;
    if (!me || me->userId.empty()) return {};
    nlohmann::json payload = {{"userId", me->userId}, {"userName", me->userNickname}};
    if (!money.empty()) payload["money"] = money;
    if (!desStr.empty()) payload["description"] = desStr;
    // Compact output keeps the code small. With the default handler dump() throws on invalid
    // UTF-8, which a nickname or description might contain; replace substitutes such bytes
    // instead.
    return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void QV_ZPCollectMoney_QVVC::onInputMoney(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("receiving code: the amount entry returned no dictionary; the code stays");
        return;
    }
    // Each key is taken on its own: a missing or non-string value keeps the current text, while an
    // empty string clears it.
    if (const auto it = dict.find("money"); it != dict.end() && it->is_string()) money = it->get<std::string>();
    if (const auto it = dict.find("desc"); it != dict.end() && it->is_string()) desStr = it->get<std::string>();
    updateViews();
}

void QV_ZPCollectMoney_QVVC::setMoneyCount() {
    // The same test picks the link's caption in updateViews(), so caption and action agree. A
    // description without an amount still leads to the entry.
    if (!money.empty()) {
        money.clear();
        desStr.clear();
        updateViews();
        return;
    }
    openAmountEntry();
}

void QV_ZPCollectMoney_QVVC::openAmountEntry() {
    auto entry = std::make_shared<QV_ZPInputMoney_QVVC>();
    entry->type = QV_ZPInputMoney_QVVC::kTypeSetAmount;
    // shared_from_this() yields the base type, hence the cast. It throws if no shared_ptr owns the
    // screen. Mode and delegate are set before the entry's init(), so they are in place when it
    // runs.
    entry->delegate = std::static_pointer_cast<QV_ZPCollectMoney_QVVC>(shared_from_this());
    entry->init();
    ZPNavigation::push(entry);
}

void QV_ZPCollectMoney_QVVC::saveQr() {
    const platform::ImageRef image = qrCode ? qrCode->image() : nullptr;
    if (!image) {
        ZPServer::sharedServer().showMsg(localized("ImageBrowser_saveFaild"));
        return;
    }
    // The result may arrive after the screen has gone; the weak pointer neither keeps it alive nor
    // lets a message appear then.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    platform::PhotoLibrary::saveImage(image, [weak](const platform::PhotoLibrary::SaveResult& result) {
        if (!weak.lock()) return;
        const bool saved = result.error == platform::PhotoLibrary::SaveError::None;
        if (!saved) ZPLOG_INFO("receiving code: the photo library did not take the code");
        ZPServer::sharedServer().showMsg(localized(saved ? "ImageBrowser_saveSuccess" : "ImageBrowser_saveFaild"));
    });
}

void QV_ZPCollectMoney_QVVC::scanMethod() {
    auto scanner = std::make_shared<QV_ZPScanQR_QVViewController>();
    scanner->init();
    ZPNavigation::push(scanner);
}

void QV_ZPCollectMoney_QVVC::notifyPaymentGet(const std::shared_ptr<QV_ZPMessageObject>& msg) {
    // Other message types on the same notification are ignored.
    if (!msg || msg->typeValue() != QV_ZPMessageObject::kTypePaymentCodeReceived2) return;
    ZPServer::sharedServer().showMsg(localized("ZP_PaymentReceived"));
    // The amount and description stay fixed after a receipt, so the code still asks for the same
    // sum; redrawing can pick up a newly loaded avatar.
    updateQr();
}
