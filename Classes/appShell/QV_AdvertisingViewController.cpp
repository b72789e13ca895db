/*
 * Covers the wait at launch with a still picture, lays an advert over it if the server names one
 * in time, and hands over when a countdown runs out. The request and the one-second timer start
 * together in viewDidLoad, so the reply and the countdown race. ended_ settles that race:
 * skipAction sets it once, and advertCame tests it before it builds the view. The advert's address
 * travels through the user defaults, where advertCame writes it and buildAdversitingView reads it
 * back.
 */
#include "QV_AdvertisingViewController.h"

#include "BuildSettings.h"
#include "ImageView.h"
#include "Log.h"
#include "QV_AdvertisingView.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPReply.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// "{375, 812}" as a size; nullopt when it is not one.
std::optional<platform::Size> launchImageSizeOf(const nlohmann::json& value) {
    if (!value.is_string()) return std::nullopt;
    double width = 0;
    double height = 0;
    char end = 0;
    // The last conversion has to catch the closing brace: "{375, 812}" fills all three values,
    // while "{375, 812" fills two and is refused. Text after the brace is not looked at.
    if (std::sscanf(value.get<std::string>().c_str(), " { %lf , %lf %c", &width, &height, &end) != 3 || end != '}')
        return std::nullopt;
    return platform::Size{width, height};
}

} // namespace

QV_AdvertisingViewController::QV_AdvertisingViewController() = default;

QV_AdvertisingViewController::~QV_AdvertisingViewController() { adTimer.reset(); }

void QV_AdvertisingViewController::viewDidLoad() {
    buildSubviews();
    requestStartupImage();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The timer holds the screen weakly, so it does not keep it alive; the locked pointer holds it
    // for the length of one tick.
    adTimer = platform::RunLoop::main().scheduleTimer(1.0, true, [weak] {
        if (auto self = std::static_pointer_cast<QV_AdvertisingViewController>(weak.lock())) self->adTimeCountAction();
    });
}

void QV_AdvertisingViewController::buildSubviews() {
    lunchImageView = std::make_shared<platform::ImageView>(platform::Screen::bounds());
    if (const auto name = getLaunchImageName()) lunchImageView->setImage(QV_SkinManage::imageNamed(*name));
    view()->addSubview(lunchImageView);
}

void QV_AdvertisingViewController::requestStartupImage() {
    // A failed advert shows nothing (a transport error shows nothing by default).
    ZPServer::sharedServer().getStartUpImageToView(
        zpreply(weak_from_this())
            .onOk([this](const nlohmann::json&, const nlohmann::json& array) { advertCame(array); })
            .onFail([] { return 0; }));
}

std::optional<std::string> QV_AdvertisingViewController::getLaunchImageName() {
    const nlohmann::json list = BuildSettings::shared().value("launchImages");
    if (!list.is_array()) return std::nullopt;
    // Screens are portrait only.
    const std::string orientation = "Portrait";
    const platform::Size screen = platform::Screen::bounds().size;
    std::optional<std::string> found;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        const auto size = launchImageSizeOf(ZPValueIn(entry, "UILaunchImageSize"));
        // The sizes are compared exactly, with no tolerance and no scaling: "{750, 1624}" does not
        // match a screen of 375 by 812.
        if (!size || size->width != screen.width || size->height != screen.height) continue;
        if (ZPTextOrEmpty(&ZPValueIn(entry, "UILaunchImageOrientation")) != orientation) continue;
        const std::string name = ZPTextOrEmpty(&ZPValueIn(entry, "UILaunchImageName"));
        if (!name.empty()) found = name;
    }
    return found;
}

void QV_AdvertisingViewController::buildAdversitingView() {
    if (advertisingView) advertisingView->removeFromSuperview();
    const platform::Rect screen = platform::Screen::bounds();
    // The address comes from the defaults and not from an argument, so advertCame has to store it
    // before it calls this.
    const std::string url =
        platform::UserDefaults::standard().string(kAdvertisingImageUrlKey).value_or(std::string());
    advertisingView = QV_AdvertisingView::initWithFrame(
        platform::Rect(0, 0, screen.width(), screen.height() * kAdvertHeightShare), url, false);
    advertisingView->setCountTime(count_);
    std::weak_ptr<ViewController> weak = weak_from_this();
    advertisingView->skipAdBlock = [weak] {
        auto self = std::static_pointer_cast<QV_AdvertisingViewController>(weak.lock());
        if (self && self->skipActionBlock) self->skipActionBlock();
    };
    view()->addSubview(advertisingView);
}

void QV_AdvertisingViewController::adTimeCountAction() {
    if (ended_) return;
    // The ticks find 3, 2 and 1 in turn; the one that finds 1 leaves 0 and ends the screen.
    const int64_t before = count_--;
    if (before <= 1) skipAction();
    if (advertisingView) advertisingView->setCountTime(count_);
}

void QV_AdvertisingViewController::skipAction() {
    adTimer.reset();
    if (ended_) return;
    // Set before the block runs, so a block that calls skipAction again gets no second run.
    ended_ = true;
    // The block may release the screen.
    auto keepAlive = shared_from_this();
    // Runs a copy, so the block may replace or clear skipActionBlock while it is running.
    if (auto block = skipActionBlock) block();
}

void QV_AdvertisingViewController::advertCame(const nlohmann::json& array) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(kThirdLoginAutoKey, true);
    if (!array.is_array() || array.empty()) return;
    const std::string addr = ZPTextOrEmpty(&ZPValueIn(array[0], "addr"));
    // Stored even when the screen has already ended, since the test of ended_ comes after it.
    defaults.set(kAdvertisingImageUrlKey, addr);
    if (ended_) {
        ZPLOG_INFO("launch advert: the reply came after the screen ended; no advert shown");
        return;
    }
    buildAdversitingView();
}
