/*
 * Provides list screens for the platform's two photo pickers. After install() has registered the
 * presenters, each request creates a screen, fills it from the picker's assets and pushes it on
 * the navigation. The screen holds the picker until a choice is accepted or the user goes back,
 * and lets go of it then, so that a finished request is not cancelled afterwards.
 */
#include "ZPDesktopPhotoPicker.h"

#include "Log.h"
#include "QV_ZPConstant.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"

namespace {

// Pushes a picker's screen on the app's navigation; without one the picker
// is cancelled.
template <typename Screen, typename Picker>
void zpDesktopPickerPresent(const char* what, const std::shared_ptr<Picker>& picker) {
    const auto navigation = ZPNavigation::appNavigator();
    if (!picker) return;
    if (!navigation) {
        ZPLOG_WARN("{}: no navigation to show it on; cancelled", what);
        picker->cancel();
        return;
    }
    auto screen = std::make_shared<Screen>();
    // Done before the push, so the rows exist when the screen appears.
    screen->init(picker);
    navigation->pushViewController(screen, true);
}

} // namespace

void ZPDesktopPhotoPicker::install() {
    platform::MultiPhotoPicker::setPresenter([](const std::shared_ptr<platform::MultiPhotoPicker>& picker) {
        zpDesktopPickerPresent<ZPDesktopPhotoPicker>("photo picker", picker);
    });
    platform::ImagePicker::setPresenter([](const std::shared_ptr<platform::ImagePicker>& picker) {
        zpDesktopPickerPresent<ZPDesktopImagePicker>("image picker", picker);
    });
}

void ZPDesktopPhotoPicker::init(const std::shared_ptr<platform::MultiPhotoPicker>& picker) {
    picker_ = picker;
    const std::string title =
        picker && !picker->options().title.empty() ? picker->options().title : localized("ZPDesktop_PhotoPickerTitle");
    buildPicker(title, true);
    // Rows are made in the same order as assets, so a row number is also an index into this list;
    // sorting or filtering one alone would pick the wrong photos.
    assets = picker ? picker->assets() : std::vector<platform::PhotoLibrary::Asset>{};
    std::vector<std::string> titles;
    titles.reserve(assets.size());
    for (const auto& asset : assets)
        titles.push_back((asset.isVideo() ? localized("ZPDesktop_PhotoPickerVideo") + " " : std::string()) +
                         asset.identifier);
    setRows(titles);
}

void ZPDesktopPhotoPicker::didConfirm() {
    if (!picker_) return;
    std::vector<std::string> ids;
    for (std::size_t row : chosen)
        if (row < assets.size()) ids.push_back(assets[row].identifier);
    const int most = picker_->options().maxCount;
    // A limit of 0 or less means no limit. With a limit of 9, ten chosen rows bring up the tip and
    // the screen stays open.
    if (ids.empty() || (most > 0 && static_cast<int>(ids.size()) > most)) {
        ZPMyTools::showTipView(localized("ZPDesktop_PhotoPickerChoose"));
        return;
    }
    // A refused choice keeps picker_, so the user can choose again or still cancel by going back.
    if (!picker_->choose(ids)) return;
    picker_.reset();
    ZPPickerScreen::actionQuit();
}

void ZPDesktopPhotoPicker::actionQuit() {
    // Back without a choice: the picker's own cancel.
    if (auto picker = std::exchange(picker_, nullptr)) picker->cancel();
    ZPPickerScreen::actionQuit();
}

void ZPDesktopImagePicker::init(const std::shared_ptr<platform::ImagePicker>& picker) {
    picker_ = picker;
    buildPicker(localized("ZPDesktop_PhotoPickerTitle"), false);
    assets = picker ? picker->assets() : std::vector<platform::PhotoLibrary::Asset>{};
    std::vector<std::string> titles;
    titles.reserve(assets.size());
    for (const auto& asset : assets) titles.push_back(asset.identifier);
    setRows(titles);
}

void ZPDesktopImagePicker::didTapRow(std::size_t index) {
    // A tap is the whole choice on this screen, with no confirming step; once the picker has been
    // answered, further taps do nothing.
    if (!picker_ || index >= assets.size()) return;
    // A photo that cannot be read keeps the picker open.
    if (!picker_->choose(assets[index].identifier)) {
        ZPMyTools::showTipView(localized("ZPDesktop_PhotoPickerChoose"));
        return;
    }
    // Released before leaving, so the way out does not count as a cancel.
    picker_.reset();
    ZPPickerScreen::actionQuit();
}

void ZPDesktopImagePicker::actionQuit() {
    if (auto picker = std::exchange(picker_, nullptr)) picker->cancel();
    ZPPickerScreen::actionQuit();
}
