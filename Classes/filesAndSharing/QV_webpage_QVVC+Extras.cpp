// The web page's voice clips, floating bubble and order payment.
#include "QV_webpage_QVVC.h"

#include "AmrEncoder.h"
#include "AppDelegateState.h"
#include "AudioDecoder.h"
#include "AudioRecorder.h"
#include "AudioSession.h"
#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "ImageView.h"
#include "Log.h"
#include "Md5.h"
#include "PanGestureRecognizer.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "RunLoop.h"
#include "Screen.h"
#include "WavFile.h"
#include "WebEngine.h"
#include "WebView.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Wallet.h"
#include "ZPShareManage.h"

#include <cmath>

using platform::Rect;

namespace {

// Records and plays the page's voice clips, shrinks the page into a draggable bubble, and takes an
// order through payment. A recording is made as WAV and handed out as AMR, while playback decodes
// AMR back to WAV first. Payment runs in steps: requestOrder fetches the order and shows a sheet,
// the sheet answers through skPayVC, and the password sheet answers through QV_didVerifyPay. The
// end of a clip and a finished payment are passed to the web page as script calls on `qx`.
// Callbacks that may outlast the page hold it weakly.
constexpr double kWebExtrasBubbleSide = 60;
constexpr double kWebExtrasBubbleMargin = 10;
constexpr double kWebExtrasBubbleDuration = 0.5;
constexpr double kWebExtrasPageDuration = 0.5;
constexpr double kWebExtrasNoPageSeconds = 2;

// The WAV beside an AMR file (".amr" becomes ".wav"), decoded to 8 kHz
// mono; "" when it does not decode.
std::string webExtrasAmrToWav(const std::string& amr) {
    // "clip.amr" gives "clip.wav"; a name with another ending keeps it, so "clip.mp3" gives
    // "clip.mp3.wav" and the source is not overwritten.
    std::string wav = amr;
    if (wav.ends_with(".amr")) wav.resize(wav.size() - 4);
    wav += ".wav";
    std::string error;
    const auto pcm = platform::decodeAudioFile(amr, platform::PcmFormat{8000, 1}, &error);
    if (!pcm || !platform::writeWavFile(wav, *pcm)) {
        ZPLOG_INFO("web page voice: a clip did not decode ({})", error);
        return {};
    }
    return wav;
}

// The AMR beside a WAV recording; "" when it cannot be made.
std::string webExtrasWavToAmr(const std::string& wav) {
    // playVoice passes audioPath as it stands, which is empty before the first recording.
    if (wav.empty()) return {};
    std::string amr = wav;
    if (amr.ends_with(".wav")) amr.resize(amr.size() - 4);
    amr += ".amr";
    std::string error;
    if (!platform::amrnb::convertWavToAmr(wav, amr, &error)) {
        ZPLOG_INFO("web page voice: a recording did not convert ({})", error);
        return {};
    }
    return amr;
}

// The pay-password sheet's callbacks, handed on to the page while it lives.
class QV_webpageVerifyPayTarget : public ZPSelectorTarget {
public:
    // The page owns this target through verifyPayTarget, so a strong pointer back would keep both
    // alive for good.
    explicit QV_webpageVerifyPayTarget(std::weak_ptr<platform::ViewController> page) : page_(std::move(page)) {}
    void didVerifyPay(const std::string& password) {
        // The cast holds only because skPayVC, the one place that makes a target, passes a
        // QV_webpage_QVVC.
        if (auto page = std::static_pointer_cast<QV_webpage_QVVC>(page_.lock())) page->QV_didVerifyPay(password);
    }
    void didDismiss() {
        if (auto page = std::static_pointer_cast<QV_webpage_QVVC>(page_.lock())) page->QV_dismiss_QVVerifyPayVC();
    }

private:
    std::weak_ptr<platform::ViewController> page_;
};

// A text value of the order; empty for anything else.
std::string webExtrasText(const nlohmann::json& dict, const char* key) { return ZPTextOrEmpty(&ZPValueIn(dict, key)); }

} // namespace

// ---- voice clips

void QV_webpage_QVVC::startRecord() {
    // The session is switched to recording and made active before the recorder is created;
    // setHardware switches it back for playback.
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSessionCategory::PlayAndRecord);
    session.setActive(true);
    // Kept in a member because stopRecord later converts and deletes this very file.
    audioPath = FileInfo::getUUIDFileName("wav");
    std::string error;
    audioRecorder = platform::AudioRecorder::create(audioPath, platform::AudioRecorderSettings{}, &error);
    // audioRecorder stays null here, which makes a later stopRecord return "" at once.
    if (!audioRecorder) {
        ZPLOG_WARN("web page voice: no recorder ({})", error);
        return;
    }
    audioRecorder->setMeteringEnabled(true);
    if (!audioRecorder->prepareToRecord() || !audioRecorder->record())
        ZPLOG_WARN("web page voice: the recording did not start");
}

// Gives the path of the AMR, or "" when there is no recorder or the conversion failed. The
// recorder is stopped and released before its file is read, and the WAV is removed in both
// outcomes, so the caller has only the AMR to look after.
std::string QV_webpage_QVVC::stopRecord() {
    if (!audioRecorder) return {};
    audioRecorder->pause();
    audioRecorder->stop();
    audioRecorder.reset();
    const std::string amr = webExtrasWavToAmr(audioPath);
    platform::FileSystem::removeItem(audioPath);
    return amr;
}

// Run before a clip starts, since startRecord may have left the session set for recording.
void QV_webpage_QVVC::setHardware() {
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::AudioSessionCategory::Playback);
    session.overrideOutputAudioPort(platform::AudioSessionPortOverride::Speaker);
    session.setActive(true);
}

void QV_webpage_QVVC::playVoice() {
    // A path already in amrPath wins over the recording. A converted one is stored there, so the
    // next call skips the conversion.
    if (amrPath.empty()) amrPath = webExtrasWavToAmr(audioPath);
    if (amrPath.empty()) return;
    setHardware();
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Shared by the local and the downloaded clip. The page is held weakly because a download can
    // end after the page has gone.
    const auto start = [weak](const std::string& file) {
        auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock());
        if (!self || file.empty()) return;
        std::string error;
        // Held in a member so that playback outlives this call and pauseVoice and stopVoice can
        // reach it; a new clip replaces the last player.
        self->player = platform::AudioPlayer::create(file, &error);
        if (!self->player) {
            ZPLOG_INFO("web page voice: the clip does not play ({})", error);
            return;
        }
        self->player->setDelegate(std::static_pointer_cast<platform::AudioPlayerDelegate>(self));
        self->player->prepareToPlay();
        self->player->setVolume(1);
        self->player->play();
    };
    // The test looks for "http" anywhere in the text, which takes in https addresses too.
    if (amrPath.find("http") == std::string::npos) {
        start(webExtrasAmrToWav(amrPath));
        return;
    }
    // A clip from the web: kept in the user's folder under a name of its
    // address, never where the address's own last part would put it.
    const std::string folder = FileInfo::temporaryMediaFolder();
    // The file name is joined to the folder without a separator, so the folder's path must end in
    // one.
    if (folder.empty() || !platform::FileSystem::createDirectories(folder)) return;
    // The digest is plain hex, so slashes and queries in the address cannot shape the path, and
    // the same address maps to the same file.
    const std::string local = folder + platform::md5Hex(amrPath) + ".amr";
    platform::HttpClient::shared().start(platform::HttpRequest::download(amrPath, local),
                                         [start, local](const platform::HttpResponse& response) {
                                             if (!response.isSuccess()) {
                                                 ZPLOG_INFO("web page voice: the clip did not download");
                                                 return;
                                             }
                                             const std::string wav = webExtrasAmrToWav(local);
                                             // A downloaded clip that does not decode is still
                                             // offered to the player as AMR, whereas a local one
                                             // is dropped.
                                             start(wav.empty() ? local : wav);
                                         });
}

// One call serves as a toggle: a playing clip pauses, a paused one goes on. After stopVoice there
// is no player, so it does nothing.
void QV_webpage_QVVC::pauseVoice() {
    if (!player) return;
    if (player->isPlaying())
        player->pause();
    else
        player->play();
}

void QV_webpage_QVVC::stopVoice() {
    if (player) player->stop();
    player.reset();
}

// The success flag is ignored, so the page is told the clip is over even when playback ended
// badly.
void QV_webpage_QVVC::audioPlayerDidFinishPlaying(platform::AudioPlayer&, bool) {
    if (webView && platform::WebEngine::isAvailable()) webView->engine().evaluateScript("qx.playFinish()");
}

// ---- the floating bubble

void QV_webpage_QVVC::onFloatWindow() {
    // Choosing the entry again while the flag is set only clears it; the page is not hidden.
    if (isFloatWindow) {
        isFloatWindow = false;
        return;
    }
    isFloatWindow = true;
    auto bubble = AppDelegateState::subWindow();
    const double width = platform::Screen::width();
    // On a screen 390 wide the bubble starts at x 300 and ends at 360, which leaves 30 at the
    // right edge.
    bubble->setFrame(Rect(width - 90, 50, kWebExtrasBubbleSide, kWebExtrasBubbleSide));
    bubble->setBackgroundColor(platform::Color::fromRgb(0x424242));
    bubble->setCornerRadius(kWebExtrasBubbleSide / 2);
    bubble->setClipsToBounds(true);
    const std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto pan = std::make_shared<platform::PanGestureRecognizer>();
    pan->addTarget([weak](platform::GestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock());
        if (!self) return;
        auto& drag = static_cast<platform::PanGestureRecognizer&>(recognizer);
        const auto state = drag.state();
        // A cancelled drag counts as ended, otherwise the bubble would stay wherever the finger
        // left it instead of settling at a side.
        self->panAction(state == platform::GestureRecognizer::State::Began,
                        state == platform::GestureRecognizer::State::Ended ||
                            state == platform::GestureRecognizer::State::Cancelled,
                        drag.translationInView(platform::Window::keyWindow()));
    });
    bubble->addGestureRecognizer(pan);
    suspensionBtn = std::make_shared<platform::Button>(bubble->bounds());
    suspensionBtn->setBackgroundColor(platform::Color::clearColor());
    suspensionBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_webpage_QVVC>(weak.lock())) self->showFloatWindow();
    });
    bubble->addSubview(suspensionBtn);
    auto globe = std::make_shared<platform::ImageView>(Rect(20, 20, 20, 20));
    globe->setImage(QV_SkinManage::imageNamed("browser"));
    // The globe lies on top of the button, so it must let touches through for a tap to reopen the
    // page.
    globe->setUserInteractionEnabled(false);
    bubble->addSubview(globe);
    hideFloatWindow();
}

void QV_webpage_QVVC::hideFloatWindow() {
    const double width = platform::Screen::width();
    // The page is parked beyond the right edge with no height, the same place showFloatWindow
    // starts its slide from.
    view()->setFrame(Rect(width, 0, width, 0));
    AppDelegateState::subWindow()->setHidden(false);
    if (auto navigation = ZPNavigation::appNavigator()) navigation->QV_dismiss_QVViewController(shared_from_this(), true);
}

void QV_webpage_QVVC::showFloatWindow() {
    ZPNavigation::push(shared_from_this(), true);
    AppDelegateState::subWindow()->setHidden(true);
    auto page = view();
    page->setHidden(false);
    const double width = platform::Screen::width();
    // Set without animation so that the next animation starts from the right edge and not from
    // wherever the page was.
    platform::View::performWithoutAnimation([&] { page->setFrame(Rect(width, 0, width, 0)); });
    platform::View::animate(kWebExtrasPageDuration, [&] { page->setFrame(platform::Screen::bounds()); });
}

void QV_webpage_QVVC::panAction(bool began, bool ended, const platform::Point& translation) {
    auto bubble = AppDelegateState::subWindow();
    // The translation counts from the start of the drag, so it is added to the frame saved then.
    // Moves reported as 10 and then 25 end at 25 from the start, not 35.
    if (began) subWindowFrame = bubble->frame();
    Rect frame = subWindowFrame;
    frame.origin.x += translation.x;
    frame.origin.y += translation.y;
    bubble->setFrame(frame);
    if (!ended) return;
    const platform::Size screen = platform::Screen::bounds().size;
    Rect settled = frame;
    // The left edge decides the side. With a screen 390 wide and a bubble of 60, an x up to 195
    // settles at 10 and a larger one at 320.
    settled.origin.x = frame.origin.x <= screen.width / 2 ? kWebExtrasBubbleMargin
                                                            : screen.width - frame.size.width - kWebExtrasBubbleMargin;
    // The height changes only when the bubble hangs over the top or bottom. On a screen 844 high,
    // a y of 800 reaches 860 and settles at 774.
    if (frame.origin.y < 0)
        settled.origin.y = kWebExtrasBubbleMargin;
    else if (frame.maxY() > screen.height)
        settled.origin.y = screen.height - frame.size.height - kWebExtrasBubbleMargin;
    platform::View::animate(kWebExtrasBubbleDuration, [&] { bubble->setFrame(settled); });
}

// ---- order payment, as the link router's

void QV_webpage_QVVC::requestOrder() {
    ZPServer::sharedServer().wallet().QV_payGetOrderInfoWithAppId(
        webExtrasText(orderDic, "appId"), webExtrasText(orderDic, "prepayId"),
        reply().onOk([this](const nlohmann::json& dict) {
            qxPayDic = dict;
            auto sheet = std::make_shared<QV_ZPSkPay_QVVC>();
            sheet->payDic = dict;
            // The sheet reports back through skPayVC.
            sheet->delegate = std::static_pointer_cast<QV_webpage_QVVC>(shared_from_this());
            presentViewController(sheet, true);
        }));
}

void QV_webpage_QVVC::skPayVC(QV_ZPSkPay_QVVC&, const nlohmann::json& payDic) {
    // Without a pay password the payment stops here and no password sheet is made.
    if (!ZPShareManage::hasPayPasswordElseSetUp()) return;
    if (!verifyPayTarget) verifyPayTarget = std::make_shared<QV_webpageVerifyPayTarget>(weak_from_this());
    auto sheet = ZPShareManage::makeOrderPaySheet(payDic);
    sheet->delegate = verifyPayTarget;
    sheet->didVerifyPay = &QV_webpageVerifyPayTarget::didVerifyPay;
    sheet->didDismissVC = &QV_webpageVerifyPayTarget::didDismiss;
    // The target and both callbacks are in place before the sheet is initialised.
    sheet->init();
    // Only the sheet's view joins the page, so this member keeps its controller alive until
    // QV_dismiss_QVVerifyPayVC.
    verVC = sheet;
    view()->addSubview(sheet->view());
}

void QV_webpage_QVVC::QV_didVerifyPay(const std::string& password) {
    auto& server = ZPServer::sharedServer();
    // One time value goes both into the secret and into the request; taking it twice could make
    // the two disagree.
    const int64_t time = server.signingTime();
    const std::string secret = ZPShareManage::QV_getSecretWithPassword(password, time);
    server.wallet().payPasswordPaymentWithAppId(
        webExtrasText(orderDic, "appId"), webExtrasText(orderDic, "prepayId"), webExtrasText(orderDic, "sign"), time, secret,
        reply().onOk([this] {
            QV_dismiss_QVVerifyPayVC();
            if (webView && platform::WebEngine::isAvailable()) webView->engine().evaluateScript("qx.paySuccess()");
        }));
}

// Reached from a successful payment and from the sheet's own dismissal, so it allows for the sheet
// being gone already.
void QV_webpage_QVVC::QV_dismiss_QVVerifyPayVC() {
    if (verVC) verVC->view()->removeFromSuperview();
    verVC.reset();
}

// ---- history back and two page helpers

void QV_webpage_QVVC::onBack() {
    if (!webView || !platform::WebEngine::isAvailable()) return;
    auto& engine = webView->engine();
    engine.stopLoading();
    if (engine.canGoBack()) {
        engine.goBack();
        return;
    }
    // With no history left, a "no page" notice shows for two seconds, on the page's own indicator
    // if it has one. The timer holds it weakly so as not to prolong its life.
    const auto indicator = wait ? wait : QV_ZPProgressIndicator::sharedInstance();
    indicator->start(localized("Quvo_webpage_QVVC_NoPage"));
    platform::RunLoop::main().postAfter(kWebExtrasNoPageSeconds, [weak = std::weak_ptr(indicator)] {
        if (auto shown = weak.lock()) shown->stop();
    });
}

// Reads the number after the first question mark: "pay?12.5" gives 12.5 and "pay?12abc" gives 12.
// The result is 0 when the mark is missing or comes first, when no number follows, or when the
// value is not finite. A minus sign is accepted, so callers can get a negative amount.
double QV_webpage_QVVC::getMoney(const std::string& text) {
    const auto mark = text.find('?');
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string rest = text.substr(mark + 1);
    char* end = nullptr;
    const double value = std::strtod(rest.c_str(), &end);
    return end == rest.c_str() || !std::isfinite(value) ? 0 : value;
}

int QV_webpage_QVVC::didBuyOK(const std::string&) { return 0; }
