/*
 * Keeps a fixed table that pairs screen names with functions that build the screens, and remembers
 * at most one armed name. arm() accepts a name only if the table has it, and mainTabsShown() looks
 * the stored name up again, builds the screen and pushes it. Since the name is kept and not a
 * screen, nothing is built until the push, and a second push gets a new object. The table and the
 * armed name are function-local statics, created on first use and guarded by no lock of their own.
 */
#include "ZPOpenScreenSwitch.h"

#include "Log.h"
#include "NoVek_WithdrawCoin_NoVekVC.h"
#include "QV_MyOrderList_QVViewController.h"
#include "QV_NewRecharge_QVViewController.h"
#include "QV_ComplaintViewController.h"
#include "QV_OrganizTree_QVViewController.h"
#include "QV_UserInfoViewController.h"
#include "QV_ZPUserBaseObj.h"
#include "QV_ZPAbout_QVVC.h"
#include "QV_ZPMoneyMenu_QVViewController.h"
#include "QV_ZPMyMoney_QVViewController.h"
#include "QV_ZPMyPromotion_QVVC.h"
#include "QV_ZPSelDepart_QVViewController.h"
#include "QV_myMedia_QVVC.h"
#include "QV_recordVideo_QVViewController.h"
#include "QV_selectCountry_QVVC.h"
#include "ZPCalloutMapVC.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPSmallVideoViewController.h"
#include "recordAudioVC.h"

#include <memory>
#include <utility>

namespace {

// The name points at a string literal, so the entry owns no text. Compare it through std::string,
// as factoryFor() does: == on two char pointers would compare addresses.
struct OpenScreenSwitchEntry {
    const char* name;
    ZPOpenScreenSwitch::Factory make;
};

template <class Screen>
platform::ViewControllerRef openScreenSwitchInitialised() {
    // A shared_ptr owns the screen before init() runs, so an init() that calls shared_from_this(),
    // as AskCallViewController's does, finds an owner.
    auto screen = std::make_shared<Screen>();
    screen->init();
    return screen;
}

// The country picker, with a receiver that shows the choice once the chain
// of pickers has closed.
class OpenScreenSwitchRegionShown : public ZPSelectorTarget {
public:
    void didSelectRegion(QV_selectCountry_QVVC& picker) { ZPMyTools::showTipView(picker.selValue); }
};

platform::ViewControllerRef openScreenSwitchCountryPicker() {
    // One receiver serves the pickers made here and lives until the program ends. It has no state,
    // so they can share it.
    static const auto shown = std::make_shared<OpenScreenSwitchRegionShown>();
    auto screen = std::make_shared<QV_selectCountry_QVVC>();
    screen->delegate = shown;
    screen->didSelect = &OpenScreenSwitchRegionShown::didSelectRegion;
    screen->init();
    return screen;
}

// The alternative profile of the signed-in user.
platform::ViewControllerRef openScreenSwitchOwnProfile() {
    auto screen = std::make_shared<QV_UserInfoViewController>();
    // The id is read when the factory runs, not when the switch is armed, so it is the one current
    // at the push.
    screen->qv_userId = QV_ZPUserBaseObj::myUserId();
    screen->init();
    return screen;
}

// Constructs the screen and leaves init() uncalled, so moving a table row between this template
// and the one above changes when the screen's set-up runs.
template <class Screen>
platform::ViewControllerRef openScreenSwitchAsIs() {
    return std::make_shared<Screen>();
}

const std::vector<OpenScreenSwitchEntry>& openScreenSwitchEntries() {
    // The row order is the order names() and namesText() report. Keep the names distinct:
    // factoryFor() stops at the first match, so a second row of the same name would not be
    // reached.
    static const std::vector<OpenScreenSwitchEntry> entries = {
        {"balance", &openScreenSwitchInitialised<QV_ZPMyMoney_QVViewController>},
        {"pay-centre", &openScreenSwitchInitialised<QV_ZPMoneyMenu_QVViewController>},
        {"coin-purchase", &openScreenSwitchInitialised<QV_NewRecharge_QVViewController>},
        {"coin-orders", &openScreenSwitchAsIs<QV_MyOrderList_QVViewController>},
        {"coin-withdrawal", &openScreenSwitchInitialised<NoVek_WithdrawCoin_NoVekVC>},
        {"short-video-grid", &openScreenSwitchInitialised<ZPSmallVideoViewController>},
        {"my-videos", &openScreenSwitchInitialised<QV_myMedia_QVVC>},
        // Set up when its view loads, so that a screen made and not shown
        // starts no engine.
        {"voice-effects-recorder", &openScreenSwitchAsIs<recordAudioVC>},
        {"older-video-recorder", &openScreenSwitchInitialised<QV_recordVideo_QVViewController>},
        {"country-picker", &openScreenSwitchCountryPicker},
        {"callout-map", &openScreenSwitchInitialised<ZPCalloutMapVC>},
        {"department-chooser", &openScreenSwitchInitialised<QV_ZPSelDepart_QVViewController>},
        {"organisation-tree", &openScreenSwitchInitialised<QV_OrganizTree_QVViewController>},
        {"alternative-profile", &openScreenSwitchOwnProfile},
        {"my-promotion", &openScreenSwitchInitialised<QV_ZPMyPromotion_QVVC>},
        {"about", &openScreenSwitchInitialised<QV_ZPAbout_QVVC>},
        {"complaint", &openScreenSwitchInitialised<QV_ComplaintViewController>},
    };
    return entries;
}

std::string& openScreenSwitchArmed() {
    static std::string armed;
    return armed;
}

} // namespace

std::vector<std::string> ZPOpenScreenSwitch::names() {
    std::vector<std::string> out;
    for (const auto& entry : openScreenSwitchEntries()) out.emplace_back(entry.name);
    return out;
}

ZPOpenScreenSwitch::Factory ZPOpenScreenSwitch::factoryFor(const std::string& name) {
    for (const auto& entry : openScreenSwitchEntries())
        if (name == entry.name) return entry.make;
    // An empty std::function tests false, which is how arm() and mainTabsShown() tell an unknown
    // name.
    return {};
}

std::string ZPOpenScreenSwitch::namesText() {
    std::string text;
    // The separator is chosen while text is still empty for the first name, so the result begins
    // "balance, pay-centre" with no comma in front.
    for (const auto& name : names()) text += (text.empty() ? "" : ", ") + name;
    return text;
}

bool ZPOpenScreenSwitch::arm(const std::string& name) {
    // Checked before the store, so a refused name leaves an earlier one in place: after
    // arm("about"), arm("nowhere") returns false and "about" stays armed.
    if (!factoryFor(name)) return false;
    openScreenSwitchArmed() = name;
    return true;
}

void ZPOpenScreenSwitch::disarm() { openScreenSwitchArmed().clear(); }

// This refers to the stored string itself, so a caller that keeps the reference sees later arm()
// and disarm() calls.
const std::string& ZPOpenScreenSwitch::armedName() { return openScreenSwitchArmed(); }

void ZPOpenScreenSwitch::mainTabsShown(ZPNavigation& navigation) {
    const auto make = factoryFor(armedName());
    if (!make) return;
    ZPLOG_INFO("open-screen: pushing {}", armedName());
    // The name stays armed after the push, so the next call builds and pushes another screen until
    // disarm() is called.
    navigation.pushViewController(make(), false);
}
