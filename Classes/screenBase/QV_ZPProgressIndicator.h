#pragma once

#include <memory>
#include <string>

namespace platform {
class ProgressHud;
} // namespace platform

// The app's one progress indicator: a dark square panel with a spinner and
// an optional caption over the whole key window (platform::ProgressHud),
// which takes the touches there while it is up. Screens hold it as their
// wait indicator (TGBaseViewController::wait); the core shows and hides it
// through the app shell's hooks (the profile fetch, the XMPP reconnect).
//
// Starting while it is up keeps the one panel and changes its caption; a
// start while it is fading out calls the fade off. Without a key window it
// is only listed among what is shown. Main thread only.
class QV_ZPProgressIndicator {
public:
    // The panel is at least this wide and high.
    static constexpr double kMinSide = 100;

    // The shared indicator, made on first use.
    static std::shared_ptr<QV_ZPProgressIndicator> sharedInstance();
    // Takes the shared indicator away at once and forgets it.
    static void resetForTesting();

    QV_ZPProgressIndicator();
    ~QV_ZPProgressIndicator();
    QV_ZPProgressIndicator(const QV_ZPProgressIndicator&) = delete;
    QV_ZPProgressIndicator& operator=(const QV_ZPProgressIndicator&) = delete;

    // Shows the spinner alone.
    void start();
    // Shows the spinner with the caption under it.
    void start(const std::string& caption);
    // The wait is over: fades out (ProgressHud::kAnimationDuration), then
    // goes.
    void stop();
    // Goes at once, without fading.
    void hide();

    // Up and not on its way out.
    bool isShowing() const;
    // The caption shown (empty for the spinner alone).
    std::string caption() const;
    // The hud shown now, or last (null before the first start).
    const std::shared_ptr<platform::ProgressHud>& hud() const { return hud_; }

private:
    void show(const std::string& caption);

    std::shared_ptr<platform::ProgressHud> hud_;
    bool stopping_ = false;
};
