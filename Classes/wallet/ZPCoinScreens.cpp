/*
 * Gives the coin withdrawal's screens one look by setting the header, the background and the table
 * in the same way for each. The two screen helpers are tied by the header height stored on the
 * screen, and the field helper stands alone.
 */
#include "ZPCoinScreens.h"

#include "TextField.h"
#include "View.h"
#include "ZPCardRows.h"
#include "ZPReviewWithdrawal.h"
#include "ZPWalletStyle.h"

namespace zpcoin {

namespace {
constexpr platform::Color kCoinScreensBackground = ZPWalletStyle::kWalletPaleBackground;
} // namespace

void doneEndsEditing(platform::TextField& field) {
    field.setReturnKeyType(platform::ReturnKeyType::Done);
    zpreviewwithdrawal::returnEndsEditing(field);
}

void setUpHeader(TGBaseViewController& screen, const std::string& title) {
    screen.qv_heightHeader = TGBaseViewController::standardHeaderHeight();
    screen.qv_isNotCreateqv_tableBody = true;
    screen.setTitle(title);
    screen.createHeadAndFoot();
    screen.view()->setBackgroundColor(kCoinScreensBackground);
}

std::shared_ptr<platform::TableView> addTable(TGBaseViewController& screen,
                                              std::shared_ptr<platform::TableViewDataSource> dataSource,
                                              std::shared_ptr<platform::TableViewDelegate> delegate) {
    // The table's place comes from qv_heightHeader, which setUpHeader fills, so setUpHeader has to
    // run on the screen first.
    auto table = ZPMakeCardTable(*screen.view(), screen.qv_heightHeader, std::move(dataSource), std::move(delegate));
    table->setBackgroundColor(kCoinScreensBackground);
    return table;
}

} // namespace zpcoin
