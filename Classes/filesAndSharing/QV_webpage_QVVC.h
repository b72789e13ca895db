#pragma once

#include "AudioPlayer.h"
#include "Geometry.h"
#include "Image.h"
#include "QV_ImageSelector_QVViewController.h"
#include "QV_ZPShareManager.h"
#include "QV_ZPSkPay_QVVC.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "WebEngine.h"
#include "ZPWebAuthView.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class AudioRecorder;
class Button;
class Label;
class Slider;
class TextField;
class View;
class WebView;
} // namespace platform
class QV_ZPLinksShare_QVVC;
class QV_ZPRelay_QVVC;
class QV_ZPVerifyPay_QVVC;
class QV_ZPWebviewProgress;

// The app's own browser: a screen whose body is a web page. Before an
// outside address loads, the server is asked whether it is blocked; local
// files, GBK text files and ordinary pages are shown; after each load the
// page's title and images are read by script; web-login links tapped in
// the page raise the authorisation sheet, naming the app as the server has
// it registered; the header's menu button opens the page menu.
//
// Create it with std::make_shared, set the properties, init(), then push it
// or lay its view over the navigation's. Main thread only.
class QV_webpage_QVVC : public TGBaseViewController,
                        public platform::WebEngineDelegate,
                        public ZPWebAuthViewDelegate,
                        public ImageSelectorViewDelegate,
                        public QV_ZPShareManagerDelegate,
                        public QV_ZPSkPay_QVVCDelegate,
                        public platform::AudioPlayerDelegate {
public:
    QV_webpage_QVVC();
    ~QV_webpage_QVVC() override;

    // A page with that address and title, sending offered, its back button
    // shown, pushed on the app's navigator (ZPNavigation::push); nothing
    // without one.
    static void pushWebPage(const std::string& url, const std::string& title);

    // ---- set by the opener before init()
    // The address to open, or a local file path; after every finished load
    // the address actually loaded.
    std::string url;
    // A fixed title: the header's and the cards' and shares', instead of the
    // page's own.
    std::string titleString;
    // The header's menu button.
    bool isSend = false;
    // The back control (qv_isGotoBack).
    bool isGoBack = false;
    // `url` is a local file path: no percent-encoding of it.
    bool isOpenFile = false;
    // The app shell's top-window page: no header title; quitting hands it
    // back to the app shell.
    bool isFormSuspension = false;

    // ---- what the page fills in
    std::string titleStr;           // the title of cards and shares
    std::string subTitle;           // the address actually loaded
    std::vector<std::string> images; // the page's image addresses, in order
    platform::ImageRef firstImage;  // the picture at images.front()
    std::string appId;              // of the last web-login link the server confirmed
    std::string callbackUrl;        // of the same link
    int textType = 0;               // the text-size step, 0 = none chosen
    std::shared_ptr<QV_ZPWebviewProgress> progressLine;
    std::shared_ptr<platform::WebView> webView;

    // Builds the screen and starts the block-list check or the load (once).
    void init();
    // Loads `url` as it stands now.
    void webViewLoad();
    // Back one page while there is one; else the top-window page goes back
    // to the app shell, any other page closes.
    void actionQuit() override;

    // ---- the page menu (the sheet lays its entries out; these act)
    std::shared_ptr<QV_ZPLinksShare_QVVC> linksShareVC;
    void onMore();
    void onSend();
    void onShare();
    void onWXSend();
    void onWXShare();
    void onCollection();
    void onSafari();
    void onReport();
    void onPasteboard();
    void onUpdate();
    void onSearch();
    void onTextType();
    void didShareBtnClick(int target);
    // The link card (type 82) of the page with the picked image, as the
    // forward picker gets it.
    nlohmann::json linkCardContent(const std::optional<std::string>& image) const;
    void report(int reasonId);
    // The forward picker laid over the page, held while it is there.
    std::shared_ptr<QV_ZPRelay_QVVC> relayVC;

    // find bar
    std::shared_ptr<platform::View> keyboardView;
    std::shared_ptr<platform::TextField> textField;
    std::shared_ptr<platform::Label> numLabel;
    int clickTime = 0;
    int keywordsNum = 0;
    void clickShutBtn();
    // tag 100 previous, 101 next
    void didBtnTurnThePage(int tag);
    void keyboardWillChangeFrame(const platform::Rect& keyboardEndFrame, double duration);
    void keyboardDidHide(double duration);
    // The bar's search of the page for the field's text.
    void findInPage(const std::string& text);

    // text size
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::Slider> slider;
    void hideTextTypeBaseView();
    void valueChanged(double sliderValue);
    // A tap at x points inside the slider.
    void tapAction(double x);
    static std::string numberFormat(double value);
    // The percentage of a step: 1 -> 90 ... 6 -> 140.
    static int textSizePercent(int step);

    // ---- voice clips for page scripts
    std::string audioPath;
    std::string amrPath;
    std::shared_ptr<platform::AudioRecorder> audioRecorder;
    std::shared_ptr<platform::AudioPlayer> player;
    void startRecord();
    std::string stopRecord();
    void playVoice();
    void pauseVoice();
    void stopVoice();
    void setHardware();

    // ---- the floating bubble
    bool isFloatWindow = false;
    platform::Rect subWindowFrame;
    std::shared_ptr<platform::Button> suspensionBtn;
    void onFloatWindow();
    void hideFloatWindow();
    void showFloatWindow();
    // A drag of the bubble: `began` remembers its frame, `translation` (in
    // the window) moves it, `ended` lets it settle at a side.
    void panAction(bool began, bool ended, const platform::Point& translation);

    // ---- page payment (as the link router's)
    nlohmann::json orderDic;
    nlohmann::json qxPayDic;
    std::shared_ptr<QV_ZPVerifyPay_QVVC> verVC;
    // What the pay-password sheet calls back (the page is no selector
    // target of its own).
    std::shared_ptr<ZPSelectorTarget> verifyPayTarget;
    // Asks the server for `orderDic`'s order; its pay sheet follows.
    void requestOrder();
    void QV_didVerifyPay(const std::string& password);
    void QV_dismiss_QVVerifyPayVC();
    void onBack();
    static double getMoney(const std::string& text);
    static int didBuyOK(const std::string& text);

    // ---- WebEngineDelegate
    platform::WebNavigationPolicy decidePolicyForNavigationAction(platform::WebEngine& engine,
                                                                  const platform::WebNavigationAction& action) override;
    void didStartProvisionalNavigation(platform::WebEngine& engine) override;
    void didCommitNavigation(platform::WebEngine& engine) override;
    void didFinishNavigation(platform::WebEngine& engine) override;
    void didFailProvisionalNavigation(platform::WebEngine& engine, const platform::WebLoadError& error) override;
    void didFailNavigation(platform::WebEngine& engine, const platform::WebLoadError& error) override;
    void webEngineStateDidChange(platform::WebEngine& engine) override;

    // ---- ZPWebAuthViewDelegate
    void webAuthViewQV_confirmBtnAction() override;
    // ---- ImageSelectorViewDelegate
    void imageSelectorDidiSelectImage(const std::optional<std::string>& entry) override;
    // ---- QV_ZPShareManagerDelegate
    void didShareSuccess() override;
    // ---- QV_ZPSkPay_QVVCDelegate: the pay sheet's pay button
    void skPayVC(QV_ZPSkPay_QVVC& sheet, const nlohmann::json& payDic) override;
    // ---- AudioPlayerDelegate
    void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully) override;

private:
    // Unused: the page's owners hold it (see init()).
    std::shared_ptr<QV_webpage_QVVC> pSelf_;
    std::vector<platform::ObserverToken> observers_;

    // ---- the block list: every top-level navigation to an outside address
    // is held until the server answered for that address.
    // Asks about `address`, then loads it (a navigation: `asNavigation`) or
    // runs webViewLoad() (the first load).
    void checkBlockList(const std::string& address, bool asNavigation);
    // The address asked about last, and its request (older answers are
    // dropped).
    std::string checkedAddress_;
    bool checkedAsNavigation_ = false;
    std::weak_ptr<QV_ZPConnection> checkConnection_;
    bool checkPending_ = false;
    // The next navigation of ours to this address was cleared already.
    std::string clearedAddress_;
    // Loads let through and asked about meanwhile (a script's move of the
    // page, a frame's load): their requests and addresses.
    std::optional<std::string> takeLateCheck(const std::shared_ptr<QV_ZPConnection>& connection);
    std::vector<std::pair<std::weak_ptr<QV_ZPConnection>, std::string>> lateChecks_;
    // A load of the main frame started and did not commit yet.
    bool provisional_ = false;
    // The prohibit page under the protocol title.
    void showProhibited();

    // ---- after each finished load
    void pageTitleArrived(const std::optional<std::string>& json);
    void pageImagesArrived(const std::optional<std::string>& json);
    void fetchFirstImage(const std::string& address);
    void endProgress();
    bool progressEnded_ = false;
    // Loads a text file (GBK) from a file or an address.
    void loadTextFile(const std::string& address, bool isFile);
    // ---- web logins: a tapped request's app id is put to the server, whose
    // name for the app the sheet shows.
    struct PendingWebAuth {
        std::string appId;
        std::string callbackUrl;
        std::string picture;
    };
    void askAboutWebAuth(const std::string& link);
    void webAuthAppConfirmed(const nlohmann::json& dict);
    // The authorisation's reply: the callback address with the code loads.
    void authorised(const nlohmann::json& dict);
    void showWebAuthSheet(const std::string& name, const std::string& picture);
    PendingWebAuth pendingAuth_;
    std::weak_ptr<QV_ZPConnection> authConnection_;
    std::shared_ptr<ZPWebAuthView> authView_;
};
