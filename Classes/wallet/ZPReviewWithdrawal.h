#pragma once

#include "Color.h"
#include "Font.h"
#include "Geometry.h"
#include "ZPMoneyAmount.h"
#include "ZPReply.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class Label;
class TextField;
class View;
} // namespace platform

// What the two withdrawals the operator reviews share ("user/transferToAdmin"
// from the withdrawal to an account of the user's and from the one to a
// member account): reading the typed amount, the configured minimum and
// the reading of the request's whole reply.
namespace zpreviewwithdrawal {

// The typed amount with its spaces removed: digits with an optional point
// and at most two decimals ("12", "12.", "12.50", "05", ".5"). nullopt for
// anything else (no digit, a third decimal, a sign, letters) and for 0,
// which the screens refuse like an amount below the minimum.
std::optional<ZPMoneyAmount> amountOfText(std::string_view typed);
// The text with every space removed.
std::string withoutSpaces(std::string_view text);
// The configuration's "minWithdrawToAdmin" (0 when absent or unreadable).
ZPMoneyAmount minimum();
// The minimum's toast: "ZPReview_AtLeast" filled with the minimum's two
// decimals.
void toastMinimum();

// Wraps the reply the money action (ZPMoneyAction::send) hands to its post
// for the whole reply of "user/transferToAdmin": "resultCode" 1 goes on to
// the action's success; another code the API client counts as success is a
// refusal (the sheet is emptied a second later) that shows its "resultMsg";
// a failure or a lost connection shows "ZPReview_Failed" instead of the API
// client's own message.
void readWholeReply(const ZPReplyBuilder& reply);

// ---- the two forms' pieces
// A one-line label added to `parent`.
std::shared_ptr<platform::Label> addLabel(platform::View& parent, platform::Rect frame, const std::string& text,
                                          const platform::Font& font, platform::Color color);
// The return key closes the field's keyboard and nothing else.
void returnEndsEditing(platform::TextField& field);
// A tap on `body` outside a field closes the keyboard; the tap still
// reaches the controls.
void tapEndsEditing(platform::View& body);

} // namespace zpreviewwithdrawal
