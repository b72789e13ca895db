#pragma once

// What the coin edition's screens share: the words that tell the portal's
// kinds apart, the fields whose return key closes the keyboard, and the
// coin withdrawal's header and table.

#include "TGBaseViewController.h"
#include "TableView.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {
class TextField;
} // namespace platform

namespace zpcoin {

// The words that tell the portal's kinds apart in its pay-type names
// ("zfmc") and its orders' payment kinds ("types"): looked for, never shown.
inline constexpr std::string_view kAlipayWord = "支付宝";
inline constexpr std::string_view kWeChatWord = "微信";
inline constexpr std::string_view kBankWord = "银行";

// The return key is "Done" and closes the field's keyboard.
void doneEndsEditing(platform::TextField& field);
// The coin withdrawal's screens, from their view's loading: the standard
// header titled `title` over the page's grey ...
void setUpHeader(TGBaseViewController& screen, const std::string& title);
// ... then, below the header, the grouped table without separators on that
// grey, with the source and delegate given.
std::shared_ptr<platform::TableView> addTable(TGBaseViewController& screen,
                                              std::shared_ptr<platform::TableViewDataSource> dataSource,
                                              std::shared_ptr<platform::TableViewDelegate> delegate);

} // namespace zpcoin
