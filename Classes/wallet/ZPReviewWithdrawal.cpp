/*
 * Turns typed text into an exact amount in fen, supplies the configured minimum and its toast, and
 * rewires a reply's handlers so that the body's result code decides between success and refusal.
 * Amounts are built with integers throughout, so no rounding enters. The remaining functions set
 * up labels and keyboard dismissal for the forms and keep no state of their own.
 */
#include "ZPReviewWithdrawal.h"

#include "AppDelegateHooks.h"
#include "Label.h"
#include "TGBaseViewController.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

namespace zpreviewwithdrawal {

namespace {

// Beyond this many whole yuan a typed amount is no amount (far above any
// balance; keeps the fen within range).
constexpr std::size_t kReviewWithdrawalMaxWholeDigits = 10;

// Accepts the code as an integer or as text, but of the texts only exactly "1" counts: "01" and
// "2" both give 0. A missing code, a fraction such as 1.0 or a reply that is no object gives 0
// too, which readWholeReply() treats as a refusal.
int64_t reviewWithdrawalResultCode(const nlohmann::json& reply) {
    if (!reply.is_object()) return 0;
    const auto it = reply.find("resultCode");
    if (it == reply.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_string()) {
        const auto& text = it->get_ref<const std::string&>();
        return text == "1" ? 1 : 0;
    }
    return 0;
}

void reviewWithdrawalToast(const std::string& text) { AppDelegateHooks::shared().showAlert(text); }

} // namespace

// Only the space character goes; a tab stays and later makes amountOfText() refuse the text.
std::string withoutSpaces(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (c != ' ') kept.push_back(c);
    return kept;
}

std::optional<ZPMoneyAmount> amountOfText(std::string_view typed) {
    const std::string text = withoutSpaces(typed);
    const auto point = text.find('.');
    // Without a point, find() gives npos and this takes the whole text. Both views look into the
    // local `text`, so they must not outlive it.
    const std::string_view whole = std::string_view(text).substr(0, point);
    const std::string_view decimals =
        point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
    if (whole.empty() && decimals.empty()) return std::nullopt;
    // Leading zeros count towards the ten digits. The largest amount let through, 9999999999.99,
    // is 999999999999 fen and fits easily in 64 bits.
    if (whole.size() > kReviewWithdrawalMaxWholeDigits || decimals.size() > 2) return std::nullopt;
    int64_t fen = 0;
    for (char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        fen = fen * 10 + (c - '0');
    }
    fen *= 100;
    // The first decimal is worth 10 fen and the second 1, so "12.5" gives 1200 + 50 = 1250, the
    // same as "12.50", while ".05" gives 5.
    int64_t scale = 10;
    for (char c : decimals) {
        if (c < '0' || c > '9') return std::nullopt;
        fen += (c - '0') * scale;
        scale /= 10;
    }
    if (fen <= 0) return std::nullopt;
    return ZPMoneyAmount::fromFen(fen);
}

// A missing configuration, an empty or unreadable setting and a value of zero or less all end in
// the default amount.
ZPMoneyAmount minimum() {
    const auto& config = ZPServer::sharedServer().config;
    if (!config || config->minWithdrawToAdmin.empty()) return {};
    const auto amount = ZPMoneyAmount::fromDecimalText(config->minWithdrawToAdmin);
    return amount && amount->fen() > 0 ? *amount : ZPMoneyAmount();
}

void toastMinimum() {
    std::string text = localized("ZPReview_AtLeast");
    const auto at = text.find("%.2f");
    // Only the first "%.2f" is filled, its four characters replaced by the amount; a text without
    // it is shown as it stands.
    if (at != std::string::npos) text.replace(at, 4, minimum().twoDecimals());
    reviewWithdrawalToast(text);
}

void readWholeReply(const ZPReplyBuilder& builder) {
    const auto& reply = builder.reply();
    if (!reply) return;
    // The old handlers are copied before the members are replaced, because the new ones call them.
    // The refusal branch below thus runs the original fail, not the wrapper, and does not show the
    // general failure toast as well.
    auto ok = reply->ok;
    auto fail = reply->fail;
    auto error = reply->error;
    reply->ok = [ok, fail](const ZPReply::Request& request, const nlohmann::json& dict, const nlohmann::json& array) {
        if (reviewWithdrawalResultCode(dict) == 1) {
            if (ok) ok(request, dict, array);
            return;
        }
        // The action's own fail handler runs for a refusal even when the reply is no object; only
        // the toast depends on a non-empty "resultMsg" text.
        if (fail) fail(request, dict);
        if (!dict.is_object()) return;
        const auto message = dict.find("resultMsg");
        if (message != dict.end() && message->is_string() && !message->get_ref<const std::string&>().empty())
            reviewWithdrawalToast(message->get<std::string>());
    };
    reply->fail = [fail](const ZPReply::Request& request, const nlohmann::json& dict) {
        if (fail) fail(request, dict);
        reviewWithdrawalToast(localized("ZPReview_Failed"));
        // What the wrapped handler returned is dropped; the API client gets 0 in every case, as it
        // does from the error wrapper.
        return 0;
    };
    reply->error = [error](const ZPReply::Request& request, const ZPConnectionError& e) {
        if (error) error(request, e);
        reviewWithdrawalToast(localized("ZPReview_Failed"));
        return 0;
    };
}

std::shared_ptr<platform::Label> addLabel(platform::View& parent, platform::Rect frame, const std::string& text,
                                          const platform::Font& font, platform::Color color) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

void returnEndsEditing(platform::TextField& field) {
    // This replaces any shouldReturn handler the field had before.
    field.delegate().shouldReturn = [](platform::TextField& f) {
        f.resignFirstResponder();
        return false;
    };
}

void tapEndsEditing(platform::View& body) {
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->cancelsTouchesInView = false;
    tap->addTarget([](platform::GestureRecognizer& recognizer) {
        platform::View* view = recognizer.view();
        if (!view) return;
        // A tap into a field is that field's own.
        if (std::dynamic_pointer_cast<platform::TextField>(view->hitTest(recognizer.locationInView(view)))) return;
        TGBaseViewController::endEditingInKeyWindow();
    });
    body.addGestureRecognizer(tap);
}

} // namespace zpreviewwithdrawal
