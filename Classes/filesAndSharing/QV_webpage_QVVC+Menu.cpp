// The web page's menu and what its entries do.
#include "QV_webpage_QVVC.h"

#include "Application.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "Pasteboard.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLinksShare_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_ZPReportUser_QVVC.h"
#include "Screen.h"
#include "Slider.h"
#include "TextLayout.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "Url.h"
#include "UserDefaults.h"
#include "WebEngine.h"
#include "WebView.h"
#include "Window.h"
#include "ZPNavigation.h"
#include "ZPServer+Emoticon.h"
#include "ZPServer+User.h"
#include "ZPSettingsKeys.h"
#include "addMsgVC.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Rect;

namespace {

// Opens the page's menu and carries out its entries: sending, sharing, collecting, reporting,
// copying, reloading, finding text and setting the text size. onMore wires the menu's callbacks to
// the page's methods, and most of these first hide the menu. The find bar keeps the current hit in
// clickTime and the total in keywordsNum, which findInPage sets and the arrow buttons step
// through. The text size panel turns slider moves and taps into a whole step, kept in textType,
// and writes it into the page by script. Work on the web page is skipped while the engine is
// unavailable.
constexpr double kWebMenuBarTall = 93;
constexpr double kWebMenuBar = 59;
// The tags tell the two arrows apart in didBtnTurnThePage, which ignores other values.
constexpr int kWebMenuPreviousTag = 100;
constexpr int kWebMenuNextTag = 101;
// Steps 1 to 6 stand for 90 to 140 percent in textSizePercent, and the standard step 2 for 100.
constexpr int kWebMenuMinStep = 1;
constexpr int kWebMenuMaxStep = 6;
constexpr int kWebMenuStandardStep = 2;
const Color kWebMenuBarGrey = Color::fromRgb(0xE2E2E2);
const Color kWebMenuStandardGrey = Color::fromRgb(0xB1B2B1);

// The find bar and the size panel share this height, with 34 points more where the status bar is
// taller than 20.
double webMenuBarHeight() { return platform::Screen::statusBarHeight() > 20 ? kWebMenuBarTall : kWebMenuBar; }

// Calls an operation of the page while it lives.
std::function<void()> webMenuCall(const std::weak_ptr<platform::ViewController>& weak,
                                  void (QV_webpage_QVVC::*operation)()) {
    // The member pointer is called on a cast page, so `weak` must come from a QV_webpage_QVVC.
    // Once the page has gone the call does nothing.
    return [weak, operation] {
        if (auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock())) ((*self).*operation)();
    };
}

} // namespace

// ---- the menu

void QV_webpage_QVVC::onMore() {
    // Ends any typing first, so the keyboard is not left up over the menu.
    endEditingInKeyWindow();
    linksShareVC = std::make_shared<QV_ZPLinksShare_QVVC>();
    const auto parsed = platform::Url::parse(url);
    // The menu is headed by the address's host, or by nothing when the address does not parse.
    linksShareVC->titleStr = parsed ? parsed->host() : std::string();
    linksShareVC->isFloatWindow = isFloatWindow;
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The page owns the menu, so callbacks holding the page strongly would keep both alive;
    // webMenuCall holds it weakly.
    linksShareVC->onSend = webMenuCall(weak, &QV_webpage_QVVC::onSend);
    linksShareVC->onShare = webMenuCall(weak, &QV_webpage_QVVC::onShare);
    linksShareVC->onCollection = webMenuCall(weak, &QV_webpage_QVVC::onCollection);
    linksShareVC->onSafari = webMenuCall(weak, &QV_webpage_QVVC::onSafari);
    linksShareVC->onReport = webMenuCall(weak, &QV_webpage_QVVC::onReport);
    linksShareVC->onPasteboard = webMenuCall(weak, &QV_webpage_QVVC::onPasteboard);
    linksShareVC->onUpdate = webMenuCall(weak, &QV_webpage_QVVC::onUpdate);
    linksShareVC->onSearch = webMenuCall(weak, &QV_webpage_QVVC::onSearch);
    linksShareVC->onTextType = webMenuCall(weak, &QV_webpage_QVVC::onTextType);
    linksShareVC->onFloatWindow = webMenuCall(weak, &QV_webpage_QVVC::onFloatWindow);
    // The WeChat callbacks are set only when this setting is on; otherwise they stay unset.
    if (platform::UserDefaults::standard().boolValue(zpdefaults::kIsThirdPartyLogins)) {
        linksShareVC->onWXSend = webMenuCall(weak, &QV_webpage_QVVC::onWXSend);
        linksShareVC->onWXShare = webMenuCall(weak, &QV_webpage_QVVC::onWXShare);
    }
    view()->addSubview(linksShareVC->view());
}

void QV_webpage_QVVC::onSend() {
    if (linksShareVC) linksShareVC->hideShareView();
    auto selector = std::make_shared<QV_ImageSelector_QVViewController>();
    // The page's images are addresses: none is read or deleted as a file.
    selector->imageFileNameArray = images;
    selector->setTitle(localized("ZP_SelectImage"));
    // The choice comes back through imageSelectorDidiSelectImage, which builds the card.
    selector->imgDelegete = std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this());
    ZPNavigation::push(selector);
}

nlohmann::json QV_webpage_QVVC::linkCardContent(const std::optional<std::string>& image) const {
    // titleString has precedence and titleStr fills in when it is empty, the same rule as in
    // didShareBtnClick.
    nlohmann::json card = {{"title", titleString.empty() ? titleStr : titleString}, {"url", url}, {"subTitle", subTitle}};
    // Without a chosen image the key is left out altogether, not sent empty.
    if (image && !image->empty()) card["img"] = *image;
    return card;
}

void QV_webpage_QVVC::imageSelectorDidiSelectImage(const std::optional<std::string>& entry) {
    auto card = std::make_shared<QV_ZPMessageObject>();
    card->type = QV_ZPMessageObject::kTypeLink;
    // The card travels as JSON text inside the message's content.
    card->content = linkCardContent(entry).dump(2);
    relayVC = std::make_shared<QV_ZPRelay_QVVC>();
    relayVC->relayMsgArray = {card};
    relayVC->isUrl = true;
    // The relay screen is laid over the page as its child, not pushed, so both its controller and
    // its view have to be attached.
    addChildViewController(relayVC);
    view()->addSubview(relayVC->view());
}

void QV_webpage_QVVC::onShare() {
    if (linksShareVC) linksShareVC->hideShareView();
    auto composer = std::make_shared<addMsgVC>();
    composer->setDataType(addMsgVC::kDataText);
    composer->qv_urlShare = url;
    // The page has nothing to do when the composer calls back, so it gets a function that does
    // nothing.
    composer->block = [] {};
    ZPNavigation::push(composer);
}

void QV_webpage_QVVC::onWXSend() { didShareBtnClick(static_cast<int>(QV_ZPShareModel::kShareToWeChatFriend)); }

void QV_webpage_QVVC::onWXShare() { didShareBtnClick(static_cast<int>(QV_ZPShareModel::kShareToWeChatMoments)); }

// Takes one of the two share targets of QV_ZPShareModel; another value would share nothing. The
// manager keeps only a weak reference to the page as its delegate, so a share still under way does
// not keep a closed page alive.
void QV_webpage_QVVC::didShareBtnClick(int target) {
    QV_ZPShareModel model;
    model.shareTo = static_cast<uint64_t>(target);
    model.shareTitle = titleString.empty() ? titleStr : titleString;
    model.shareContent = subTitle;
    model.shareUrl = url;
    model.shareImage = firstImage;
    QV_ZPShareManager::defaultManager().shareWith(model, std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this()));
}

// Left empty because the manager shows the success tip itself.
void QV_webpage_QVVC::didShareSuccess() {}

void QV_webpage_QVVC::onCollection() {
    if (linksShareVC) linksShareVC->hideShareView();
    // The address is given both as the message and as the collected content. The call takes a
    // list, so the one record is wrapped in braces below.
    const nlohmann::json record = {{"msg", url}, {"type", 5}, {"collectType", -1}, {"collectContent", url}};
    ZPServer::sharedServer().emoticons().QV_addFavoriteWithEmoji(
        {record}, reply().onOk([] { ZPServer::sharedServer().showMsg(localized("ZP_CollectionSuccess")); }));
}

void QV_webpage_QVVC::onSafari() {
    if (linksShareVC) linksShareVC->hideShareView();
    const bool hasScheme = url.starts_with("http://") || url.starts_with("https://");
    platform::Application::shared().openURL(hasScheme ? url : "http://" + url);
}

void QV_webpage_QVVC::onReport() {
    if (linksShareVC) linksShareVC->hideShareView();
    auto screen = std::make_shared<QV_ZPReportUser_QVVC>();
    screen->isUrl = true;
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The user argument is ignored, since here the address is reported and not a person; only the
    // reason is passed on.
    screen->onReport = [weak](const std::shared_ptr<QV_ZPUserObject>&, int reasonId) {
        if (auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock())) self->report(reasonId);
    };
    // The flag and the callback are set before the screen is initialised.
    screen->init();
    ZPNavigation::push(screen);
}

void QV_webpage_QVVC::report(int reasonId) {
    // The first two arguments stay unset because the report is about the address alone.
    ZPServer::sharedServer().users().QV_reportUserWithToUserId(
        std::nullopt, std::nullopt, url, reasonId,
        reply().onOk([] { ZPServer::sharedServer().showMsg(localized("Quvo_ZPUserInfo_QuvoVC_ReportSuccess")); }));
}

void QV_webpage_QVVC::onPasteboard() {
    if (linksShareVC) linksShareVC->hideShareView();
    ZPServer::sharedServer().showMsg(localized("ZP_CopySuccess"));
    platform::Pasteboard::general().setString(url);
}

void QV_webpage_QVVC::onUpdate() {
    if (linksShareVC) linksShareVC->hideShareView();
    // Reloading drops the size that valueChanged wrote into the page, so the step is forgotten too
    // and the panel next opens at the standard one.
    textType = 0;
    if (webView && platform::WebEngine::isAvailable()) webView->engine().reload();
}

// ---- the find bar

void QV_webpage_QVVC::onSearch() {
    if (linksShareVC) linksShareVC->hideShareView();
    // An open bar is closed first, so that there is only one and its old highlights and counts are
    // cleared.
    if (keyboardView) clickShutBtn();
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    const double h = webMenuBarHeight();
    keyboardView = std::make_shared<platform::View>(Rect(0, height - h, width, h));
    keyboardView->setBackgroundColor(kWebMenuBarGrey);
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();

    auto close = std::make_shared<platform::Button>(Rect(10, 14.5, 40, 20));
    close->setTitle(localized("ZP_Close"));
    close->setTitleColor(Color::grayColor());
    close->addTarget(platform::ControlEvent::TouchUpInside, [call = webMenuCall(weak, &QV_webpage_QVVC::clickShutBtn)](
                                                                platform::Control&) { call(); });
    keyboardView->addSubview(close);

    // On a screen 390 wide the field runs from 60 to 300, which leaves room for arrows at 310 and
    // 350, the last ending 10 short of the edge.
    textField = std::make_shared<platform::TextField>(Rect(close->frame().maxX() + 10, 5, width - 150, 39));
    textField->setBackgroundColor(Color::whiteColor());
    textField->setCornerRadius(3);
    textField->setReturnKeyType(platform::ReturnKeyType::Search);
    // The search follows the text as it changes, so the return key has nothing left to do.
    textField->delegate().shouldReturn = [](platform::TextField&) { return false; };
    textField->delegate().didChange = [weak](platform::TextField& field) {
        if (auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock())) self->findInPage(field.text());
    };
    keyboardView->addSubview(textField);
    // The label is a child of the field and its x counts from the field's left edge: at a width of
    // 390 it takes 195 to 235 of the field's 240.
    numLabel = std::make_shared<platform::Label>(Rect(width - 195, 12, 40, 15));
    numLabel->setTextColor(Color::lightGrayColor());
    numLabel->setFont(platform::Font::systemFont(13));
    textField->addSubview(numLabel);

    double x = textField->frame().maxX() + 10;
    for (const auto& [image, tag] : {std::pair{"im_webpage_up", kWebMenuPreviousTag},
                                     std::pair{"im_webpage_down", kWebMenuNextTag}}) {
        auto turn = std::make_shared<platform::Button>(Rect(x, 9.5, 30, 30));
        turn->setImage(QV_SkinManage::imageNamed(image));
        turn->setTag(tag);
        turn->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag = tag](platform::Control&) {
            if (auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock())) self->didBtnTurnThePage(tag);
        });
        keyboardView->addSubview(turn);
        x += 40;
    }
    view()->addSubview(keyboardView);
    clickTime = 0;
    keywordsNum = 0;

    // The handlers check for the bar because a keyboard change can still arrive after clickShutBtn
    // has dropped it.
    qv_addObserver(platform::kKeyboardWillChangeFrameNotification, [weak](const platform::Notification& n) {
        auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock());
        if (!self || !self->keyboardView) return;
        const auto& info = n.userInfo();
        // Missing values fall back to 0 for the frame and a quarter of a second for the duration.
        const auto& end = info.value("frameEnd", nlohmann::json::object());
        self->keyboardWillChangeFrame(Rect(end.value("x", 0.0), end.value("y", 0.0), end.value("width", 0.0),
                                           end.value("height", 0.0)),
                                      info.value("duration", 0.25));
    });
    qv_addObserver(platform::kKeyboardWillHideNotification, [weak](const platform::Notification& n) {
        auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock());
        if (self && self->keyboardView) self->keyboardDidHide(n.userInfo().value("duration", 0.25));
    });
    // Focus comes last: the observers must be in place before the keyboard rises, or the bar would
    // miss the first change and stay behind it.
    textField->becomeFirstResponder();
}

// Gives up the focus while the bar still exists, then drops the views and the counts and clears
// the marks in the page. It copes with parts that are already gone, so it can be called in any
// state.
void QV_webpage_QVVC::clickShutBtn() {
    if (textField) textField->resignFirstResponder();
    if (keyboardView) keyboardView->removeFromSuperview();
    keyboardView.reset();
    textField.reset();
    numLabel.reset();
    clickTime = 0;
    keywordsNum = 0;
    if (webView && platform::WebEngine::isAvailable()) webView->engine().clearFind();
}

void QV_webpage_QVVC::findInPage(const std::string& text) {
    if (!webView || !platform::WebEngine::isAvailable()) return;
    auto& engine = webView->engine();
    // An empty field ends the search instead of looking for nothing, and blanks the counter rather
    // than showing "0/0".
    if (text.empty()) {
        engine.clearFind();
        clickTime = 0;
        keywordsNum = 0;
        if (numLabel) numLabel->setText({});
        return;
    }
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();
    engine.findText(text, [weak](int matches) {
        auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock());
        if (!self) return;
        // A negative count is taken as no match. The first hit becomes the current one, so three
        // matches show "1/3" and none shows "0/0".
        self->keywordsNum = std::max(matches, 0);
        self->clickTime = self->keywordsNum > 0 ? 1 : 0;
        if (self->numLabel)
            self->numLabel->setText(std::to_string(self->clickTime) + "/" + std::to_string(self->keywordsNum));
    });
}

void QV_webpage_QVVC::didBtnTurnThePage(int tag) {
    if (!textField || textField->text().empty()) return;
    if (tag == kWebMenuPreviousTag) {
        // Stepping wraps at both ends: with three matches, going back from 1 gives 3, and going on
        // from 3 gives 1.
        if (--clickTime <= 0) clickTime = keywordsNum;
    } else if (tag == kWebMenuNextTag) {
        if (++clickTime > keywordsNum) clickTime = 1;
    } else {
        return;
    }
    // The engine moves its own highlight, in the same direction as the counter, so the two have to
    // be stepped together.
    if (keywordsNum > 0 && webView && platform::WebEngine::isAvailable()) {
        if (tag == kWebMenuPreviousTag)
            webView->engine().findPrevious();
        else
            webView->engine().findNext();
    }
    if (numLabel && keywordsNum > 0)
        numLabel->setText(std::to_string(clickTime) + "/" + std::to_string(keywordsNum));
}

void QV_webpage_QVVC::keyboardWillChangeFrame(const Rect& keyboardEndFrame, double duration) {
    if (!keyboardView) return;
    const double h = webMenuBarHeight();
    // The keyboard's top edge, measured from the view's bottom, shifts the bar from its resting
    // place. With screen and view 844 high, a bar of 93 and a keyboard top at 508, this is -336 +
    // 751 = 415, so the bar ends right at the keyboard. With the keyboard down the shift is 0.
    const double y = (keyboardEndFrame.origin.y - view()->bounds().size.height) + (platform::Screen::height() - h);
    auto bar = keyboardView;
    platform::View::animate(duration, [&] { bar->setFrame(Rect(0, y, platform::Screen::width(), h)); });
}

void QV_webpage_QVVC::keyboardDidHide(double duration) {
    if (!keyboardView) return;
    const double h = webMenuBarHeight();
    auto bar = keyboardView;
    // Returns the bar to the foot of the screen, the same frame onSearch gave it.
    platform::View::animate(
        duration, [&] { bar->setFrame(Rect(0, platform::Screen::height() - h, platform::Screen::width(), h)); });
}

// ---- the text size

void QV_webpage_QVVC::onTextType() {
    if (linksShareVC) linksShareVC->hideShareView();
    // Takes down a panel that is still open, so that two covers do not lie on top of each other.
    hideTextTypeBaseView();
    const Rect bounds = view()->bounds();
    const double width = platform::Screen::width();
    const double b = webMenuBarHeight();
    baseView = std::make_shared<platform::View>(bounds);
    baseView->setBackgroundColor(Color::clearColor());
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto cover = std::make_shared<platform::TapGestureRecognizer>();
    // The cover view owns the recognizer, so a strong pointer in its callback would keep the view
    // alive after it is closed.
    const std::weak_ptr<platform::View> weakBase = baseView;
    cover->shouldReceiveTouch = [weakBase](platform::GestureRecognizer&, const platform::Touch& touch) {
        auto base = weakBase.lock();
        // Only the cover itself: the panel keeps its touches.
        return base && base->hitTest(touch.locationIn(*base)) == base;
    };
    cover->addTarget([call = webMenuCall(weak, &QV_webpage_QVVC::hideTextTypeBaseView)](platform::GestureRecognizer&) {
        call();
    });
    baseView->addGestureRecognizer(cover);

    // The controls fill the upper 80 points and the lower part stays blank down to the edge. With
    // a view 844 high and a bar height of 93, the panel starts at 671 and is 173 high.
    auto panel = std::make_shared<platform::View>(Rect(0, bounds.size.height - b - 80, width, 80 + b));
    panel->setBackgroundColor(Color::whiteColor());
    baseView->addSubview(panel);

    slider = std::make_shared<platform::Slider>(Rect(20, 50, width - 40, 20));
    slider->setMinimumValue(kWebMenuMinStep);
    slider->setMaximumValue(kWebMenuMaxStep);
    // The slider's own track is made invisible because the "sliderbg" picture behind it stands in
    // for it.
    slider->setMinimumTrackTintColor(Color::clearColor());
    slider->setMaximumTrackTintColor(Color::clearColor());
    // A textType of 0 means no size has been chosen, so the thumb starts at the standard step.
    slider->setValue(textType >= 1 ? textType : kWebMenuStandardStep);
    slider->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control& control) {
        if (auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock()))
            self->valueChanged(static_cast<platform::Slider&>(control).value());
    });
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // Lets a tap on the track set the size as well as a drag of the thumb; the position is taken
    // in the slider's own coordinates, as tapAction expects.
    tap->addTarget([weak](platform::GestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock());
        if (self && self->slider) self->tapAction(recognizer.locationInView(self->slider.get()).x);
    });
    slider->addGestureRecognizer(tap);

    const double trackWidth = slider->frame().size.width - 5;
    auto track = std::make_shared<platform::ImageView>(Rect(20, 55, trackWidth, 10));
    track->setImage(QV_SkinManage::imageNamed("sliderbg"));
    // The picture goes in before the slider, so that the thumb is drawn over it and the slider
    // gets the touches.
    panel->addSubview(track);
    panel->addSubview(slider);

    auto label = [&](const Rect& frame, const std::string& text, double size, Color colour) {
        auto l = std::make_shared<platform::Label>(frame);
        l->setText(text);
        l->setFont(platform::Font::systemFont(size));
        l->setTextColor(colour);
        panel->addSubview(l);
    };
    label(Rect(20, 25, 20, 20), "A", 14, Color::blackColor());
    label(Rect(track->frame().maxX() - 15, 25, 20, 20), "A", 19, Color::blackColor());
    // At least 40 points, wider when the language's word needs it.
    const std::string standard = localized("ZP_Standard");
    const double standardWidth =
        std::max(40.0, std::ceil(platform::TextLayout::measure(standard, platform::Font::systemFont(15), 0).width));
    // On a screen 390 wide the track is 345 long, so the word starts at 20 + 57.5 = 77.5, near the
    // standard step.
    label(Rect(20 + trackWidth / 6, 25, standardWidth, 20), standard, 15, kWebMenuStandardGrey);
    view()->addSubview(baseView);
}

// Serves both a tap outside the panel and onTextType's clean-up, so it may run with no panel open.
// textType is kept, which lets the next panel open at the same step.
void QV_webpage_QVVC::hideTextTypeBaseView() {
    if (baseView) baseView->removeFromSuperview();
    baseView.reset();
    slider.reset();
}

std::string QV_webpage_QVVC::numberFormat(double value) {
    // Rounds to the nearest whole number, halves away from zero: 2.4 gives "2" and 2.5 gives "3".
    return std::to_string(static_cast<long long>(std::lround(value)));
}

// Ten points a step: 1 gives 90, 2 gives 100 and 6 gives 140.
int QV_webpage_QVVC::textSizePercent(int step) { return (step - 1) * 10 + 90; }

void QV_webpage_QVVC::valueChanged(double sliderValue) {
    // The panel's steps only, whatever the value or the tap gives.
    const int v = std::clamp(std::stoi(numberFormat(sliderValue)), kWebMenuMinStep, kWebMenuMaxStep);
    // Writing the whole step back makes the thumb snap to it instead of resting between two steps.
    if (slider) slider->setValue(v);
    // Stored before the engine is checked, so the choice shows in the panel even when no page can
    // be restyled.
    textType = v;
    if (!webView || !platform::WebEngine::isAvailable()) return;
    const std::string size = std::to_string(textSizePercent(v)) + "%";
    // The engine here ignores the size adjustment: the body's own font size
    // carries the step as well.
    webView->engine().evaluateScript("document.getElementsByTagName('body')[0].style.webkitTextSizeAdjust= '" + size +
                                     "'; document.getElementsByTagName('body')[0].style.fontSize= '" + size + "';");
}

void QV_webpage_QVVC::tapAction(double x) {
    // Without a slider this falls back on the width onTextType gives it, the screen's less 40.
    const double width = slider ? slider->frame().size.width : platform::Screen::width() - 40;
    // Spreads the width over six steps, starting 20 points in. With a slider 350 wide, x 195 gives
    // 175 / 350 * 6 + 1 = 4, which is 120 percent. A tap at x 0 gives about 0.66, which rounds to
    // step 1, and one at 350 gives about 6.66, which valueChanged brings down to 6.
    valueChanged((x - 20) / width * 6 + 1);
}
