#include "QV_WithdrawalList_QVViewController.h"

#include "ZPJsonRead.h"

namespace {

// The full-width parentheses around a bank card's number.
constexpr const char* kWithdrawalListOpenParen = "\xEF\xBC\x88";
constexpr const char* kWithdrawalListCloseParen = "\xEF\xBC\x89";

constexpr int64_t kWithdrawalListAlipayType = 1;
constexpr int64_t kWithdrawalListBankCardType = 5;

// A non-empty id text (or integer) under `key`.
std::optional<std::string> withdrawalListFilledId(const nlohmann::json& dict, const char* key) {
    auto id = ZPIdText(ZPEntry(dict, key));
    if (!id || id->empty()) return std::nullopt;
    return id;
}

} // namespace

QV_WithdrawalList_QVViewController::QV_WithdrawalList_QVViewController() {
    // No pull controls.
    isFrom = 3;
}

QV_WithdrawalList_QVViewController::~QV_WithdrawalList_QVViewController() = default;

std::string QV_WithdrawalList_QVViewController::accountIdKey(const nlohmann::json& account) {
    switch (ZPInteger(ZPValueIn(account, "type"))) {
    case kWithdrawalListAlipayType: return "alipayId";
    case kWithdrawalListBankCardType: return "bankId";
    default: return "otherId";
    }
}

std::string QV_WithdrawalList_QVViewController::accountText(const nlohmann::json& account) {
    switch (ZPInteger(ZPValueIn(account, "type"))) {
    case kWithdrawalListAlipayType: return ZPTextOrEmpty(ZPEntry(account, "alipayNumber"));
    case kWithdrawalListBankCardType:
        return ZPTextOrEmpty(ZPEntry(account, "bankName")) + kWithdrawalListOpenParen +
               ZPTextOrEmpty(ZPEntry(account, "bankCardNo")) + kWithdrawalListCloseParen;
    default:
        return ZPTextOrEmpty(ZPEntry(account, "otherNode1")) + " " + ZPTextOrEmpty(ZPEntry(account, "otherNode2"));
    }
}

std::string QV_WithdrawalList_QVViewController::accountIconName(const nlohmann::json& account) {
    switch (ZPInteger(ZPValueIn(account, "type"))) {
    case kWithdrawalListAlipayType: return kAlipayIcon;
    case kWithdrawalListBankCardType: return kBankCardIcon;
    default: return kOtherWayIcon;
    }
}

bool QV_WithdrawalList_QVViewController::isSelectedAccountDic(const nlohmann::json& account,
                                                              const nlohmann::json& selection) {
    for (const char* key : {"alipayId", "bankId"}) {
        const auto mine = withdrawalListFilledId(account, key);
        if (mine && mine == withdrawalListFilledId(selection, key)) return true;
    }
    const auto& mine = ZPValueIn(account, "otherId");
    const auto& theirs = ZPValueIn(selection, "otherId");
    return mine.is_string() && theirs.is_string() && !ZPIsMissing(mine) && mine == theirs;
}
