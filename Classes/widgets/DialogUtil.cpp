/*
 * Puts up ready-made progress indicators, short notices and a tip alert, with timed steps standing
 * in for real work. The usual path is makeHud(), then a few settings, then one of the showWhile
 * helpers, which runs a task and hands it a function to call at its end. Tasks are chains of
 * delayed steps on the main run loop, whose tokens the single shared instance keeps. Steps that
 * change an indicator hold it weakly and stop when it has gone. A missing view leads to a log line
 * instead of an indicator.
 */
#include "DialogUtil.h"

#include "AlertView.h"
#include "HttpClient.h"
#include "ImageView.h"
#include "Log.h"
#include "ProgressHud.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"
#include "View.h"
#include "Window.h"

#include <utility>

using platform::ProgressHud;

DialogUtil& DialogUtil::sharedInstance() {
    // Created on first use and kept until the program ends, which is why the tasks can capture
    // `this` in their delayed steps.
    static DialogUtil instance;
    return instance;
}

void DialogUtil::resetForTesting() { sharedInstance().reset(); }

DialogUtil::DialogUtil() = default;

DialogUtil::~DialogUtil() = default;

void DialogUtil::reset() {
    timers_.clear();
    // Reaches the requests that name this object as their owner, as showDlgWitgURL() does.
    platform::HttpClient::shared().cancelAll(this);
}

// ---- helpers ------------------------------------------------------------------------------------

std::shared_ptr<ProgressHud> DialogUtil::makeHud(const std::shared_ptr<platform::View>& view) {
    // Returns null without a view, so callers must check before they use the indicator; the
    // showWhile helpers accept null and do nothing.
    if (!view) {
        ZPLOG_INFO("DialogUtil: no view to show the progress indicator on");
        return nullptr;
    }
    auto hud = std::make_shared<ProgressHud>();
    // Left in the view when hidden: the delegate callback takes it out.
    hud->setRemovesFromSuperviewOnHide(false);
    // Completes the setting above: since hiding does not remove the indicator, hudWasHidden() has
    // to, or hidden ones would pile up in the view.
    hud->delegate().hudWasHidden = [](ProgressHud& hidden) { DialogUtil::sharedInstance().hudWasHidden(hidden); };
    return hud;
}

void DialogUtil::showWhileMyTask(const std::shared_ptr<ProgressHud>& hud, const std::shared_ptr<platform::View>& view) {
    // The task receives `done` and must run it to finish; here that happens after kTaskSeconds.
    if (hud) hud->showWhileExecuting(view, [this](std::function<void()> done) { myTask(std::move(done)); }, true);
}

void DialogUtil::showWhileProgressTask(const std::shared_ptr<ProgressHud>& hud,
                                       const std::shared_ptr<platform::View>& view) {
    if (!hud) return;
    // The indicator is given this task, so a strong capture could make it keep itself alive. If it
    // has gone, lock() gives null and the task copes with that.
    std::weak_ptr<ProgressHud> weak = hud;
    hud->showWhileExecuting(
        view, [this, weak](std::function<void()> done) { myProgressTask(weak.lock(), std::move(done)); }, true);
}

void DialogUtil::after(double seconds, std::function<void()> step) {
    // Tokens that test false are dropped before a new one is added, so the list does not grow with
    // every step ever posted.
    std::erase_if(timers_, [](const platform::TimerToken& token) { return !token; });
    timers_.emplace_back(platform::RunLoop::main().postAfter(seconds, std::move(step)));
}

// ---- the preset forms ---------------------------------------------------------------------------

void DialogUtil::showDlgTextOnly(const std::shared_ptr<platform::View>& view, const std::string& text) {
    if (!view) {
        ZPLOG_INFO("DialogUtil: no view to show the notice on");
        return;
    }
    // Needs no task and no delegate: it removes itself when hidden, so makeHud() is not used.
    auto hud = std::make_shared<ProgressHud>();
    hud->setMode(ProgressHud::Mode::TextOnly);
    hud->setText(text);
    hud->setMargin(kNoticeMargin);
    hud->setOffset({0, kNoticeOffset});
    hud->setRemovesFromSuperviewOnHide(true);
    hud->showInView(view, true);
    // The argument is a delay, so the notice is asked to hide right after it is shown but stays
    // for kNoticeSeconds.
    hud->hideAnimated(kNoticeSeconds);
}

void DialogUtil::showDlgCommon(const std::shared_ptr<platform::View>& view) {
    auto hud = makeHud(view);
    showWhileMyTask(hud, view);
}

void DialogUtil::showDlgWithLabel(const std::shared_ptr<platform::View>& view, const std::string& label) {
    auto hud = makeHud(view);
    // The check is needed only for the setting; the helper below takes a null indicator.
    if (hud) hud->setText(label);
    showWhileMyTask(hud, view);
}

void DialogUtil::showDlgWithLabelWithDetail(const std::shared_ptr<platform::View>& view, const std::string& label,
                                            const std::string& detail) {
    auto hud = makeHud(view);
    if (hud) {
        hud->setText(label);
        hud->setDetailText(detail);
        hud->setSquare(true);
    }
    showWhileMyTask(hud, view);
}

void DialogUtil::showDlgWithLabelDeterminate(const std::shared_ptr<platform::View>& view, const std::string& label) {
    auto hud = makeHud(view);
    // Leaves early because the settings that follow use the indicator unchecked.
    if (!hud) return;
    hud->setMode(ProgressHud::Mode::Pie);
    hud->setText(label);
    showWhileProgressTask(hud, view);
}

void DialogUtil::showDlgWithLabelAnnularDeterminate(const std::shared_ptr<platform::View>& view,
                                                    const std::string& label) {
    auto hud = makeHud(view);
    if (!hud) return;
    hud->setMode(ProgressHud::Mode::Determinate);
    hud->setText(label);
    showWhileProgressTask(hud, view);
}

void DialogUtil::showDlgWithLabelDeterminateHorizontalBar(const std::shared_ptr<platform::View>& view) {
    auto hud = makeHud(view);
    if (!hud) return;
    hud->setMode(ProgressHud::Mode::HorizontalBar);
    showWhileProgressTask(hud, view);
}

void DialogUtil::showDlgWithImageWithLabel(const std::shared_ptr<platform::View>& view, const std::string& imageName,
                                           const std::string& label) {
    auto hud = makeHud(view);
    if (!hud) return;
    auto image = QV_SkinManage::imageNamed(imageName);
    // A missing picture is only logged. The notice still appears with its label, around an image
    // view without an image.
    if (!image) ZPLOG_INFO("DialogUtil: no image named '{}' for the progress indicator", imageName);
    hud->setCustomView(std::make_shared<platform::ImageView>(image));
    hud->setMode(ProgressHud::Mode::CustomView);
    hud->setText(label);
    hud->showInView(view, true);
    hud->hideAnimated(kImageNoticeSeconds);
}

void DialogUtil::showDldLabelMixed(const std::shared_ptr<platform::View>& view) {
    auto hud = makeHud(view);
    if (!hud) return;
    hud->setText(localized("ZP_HudConnecting"));
    // A minimum size keeps the panel from shrinking below it as the texts and modes change between
    // the phases.
    hud->setMinSize({kMixedMinSide, kMixedMinSide});
    std::weak_ptr<ProgressHud> weak = hud;
    hud->showWhileExecuting(
        view, [this, weak](std::function<void()> done) { myMixedTask(weak.lock(), std::move(done)); }, true);
}

void DialogUtil::showDlgUsingBlocks(const std::shared_ptr<platform::View>& view, const std::string& label) {
    if (!view) {
        ZPLOG_INFO("DialogUtil: no view to show the progress indicator on");
        return;
    }
    auto hud = std::make_shared<ProgressHud>();
    // This form sets no delegate; the completion passed below takes the indicator out of the view
    // instead.
    hud->setRemovesFromSuperviewOnHide(false);
    hud->setText(label);
    // Weak, because the indicator is handed the completion that refers to it.
    std::weak_ptr<ProgressHud> weak = hud;
    hud->showWhileExecuting(
        view, [this](std::function<void()> done) { myTask(std::move(done)); }, true,
        [weak] {
            if (auto shown = weak.lock()) shown->removeFromSuperview();
        });
}

void DialogUtil::showDlgOnWindow(const std::shared_ptr<platform::View>& view, const std::string& label) {
    // A null view and a view outside any window end in the same log line.
    platform::Window* window = view ? view->window() : nullptr;
    if (!window) {
        ZPLOG_INFO("DialogUtil: the view is in no window to show the progress indicator on");
        return;
    }
    // The window is known only by a raw pointer; this yields the shared pointer the helpers take.
    // It is never null here, so the result of makeHud() is used without a check.
    std::shared_ptr<platform::View> host = window->shared_from_this();
    auto hud = makeHud(host);
    hud->setText(label);
    showWhileMyTask(hud, host);
}

void DialogUtil::showDlgWithGradient(const std::shared_ptr<platform::View>& view) {
    auto hud = makeHud(view);
    if (hud) hud->setDimsBackground(true);
    showWhileMyTask(hud, view);
}

void DialogUtil::showDlgWithColor(const std::shared_ptr<platform::View>& view, platform::Color color) {
    auto hud = makeHud(view);
    if (hud) hud->setPanelColor(color);
    showWhileMyTask(hud, view);
}

void DialogUtil::showDlgWitgURL(const std::shared_ptr<platform::View>& view, const std::string& url) {
    if (url.starts_with("http://") || url.starts_with("https://")) {
        auto request = platform::HttpRequest::get(url);
        // Ties the request to this object, so reset() can cancel it.
        request.owner = this;
        // Only the loading matters, not what comes back.
        platform::HttpClient::shared().start(std::move(request), [](const platform::HttpResponse&) {});
    } else {
        ZPLOG_INFO("DialogUtil: '{}' is no http or https address; nothing to load", url);
    }
    auto hud = makeHud(view);
    if (hud) hud->showInView(view, true);
}

// ---- tasks --------------------------------------------------------------------------------------

void DialogUtil::myTask(std::function<void()> done) {
    after(kTaskSeconds, [done = std::move(done)] {
        // An empty function would throw when called, hence the check.
        if (done) done();
    });
}

void DialogUtil::myProgressTask(const std::shared_ptr<ProgressHud>& hud, std::function<void()> done) {
    if (hud) hud->setProgress(0);
    // Starts at 1 because 0 has just been shown. With a null indicator the first step finds
    // nothing and the chain ends without running `done`.
    progressStep(hud, 1, std::move(done));
}

void DialogUtil::progressStep(const std::weak_ptr<ProgressHud>& hud, int step, std::function<void()> done) {
    // Each step posts the next, so only one is pending per indicator and the whole run takes
    // kProgressSteps times kProgressStepSeconds. The lambda is mutable so that `done` can be moved
    // on instead of copied.
    after(kProgressStepSeconds, [this, hud, step, done = std::move(done)]() mutable {
        auto shown = hud.lock();
        if (!shown) return;
        // The cast makes this a fractional division. The last step has step equal to
        // kProgressSteps, so it shows exactly 1 before `done` runs.
        shown->setProgress(static_cast<double>(step) / kProgressSteps);
        if (step < kProgressSteps) {
            progressStep(hud, step + 1, std::move(done));
        } else if (done) {
            done();
        }
    });
}

void DialogUtil::myMixedTask(const std::shared_ptr<ProgressHud>& hud, std::function<void()> done) {
    std::weak_ptr<ProgressHud> weak = hud;
    // Runs connecting, progress, cleaning up and completed in turn, each step posting the next.
    // The total is three times kMixedPhaseSeconds plus the progress run. If the indicator
    // disappears, the chain stops at the next step and `done` is not called.
    after(kMixedPhaseSeconds, [this, weak, done = std::move(done)]() mutable {
        auto shown = weak.lock();
        if (!shown) return;
        shown->setMode(ProgressHud::Mode::Pie);
        shown->setText(localized("ZP_HudProgress"));
        // The rest of the chain is passed as the progress task's own `done`, so cleaning up begins
        // only once the progress has reached 1.
        myProgressTask(shown, [this, weak, done = std::move(done)]() mutable {
            auto cleaning = weak.lock();
            if (!cleaning) return;
            cleaning->setMode(ProgressHud::Mode::Indeterminate);
            cleaning->setText(localized("ZP_HudCleaningUp"));
            after(kMixedPhaseSeconds, [this, weak, done = std::move(done)]() mutable {
                auto completed = weak.lock();
                if (!completed) return;
                // The checkmark view is set before the mode that displays it.
                completed->setCustomView(
                    std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(kCheckmarkImage)));
                completed->setMode(ProgressHud::Mode::CustomView);
                completed->setText(localized("ZP_HudCompleted"));
                // Keeps the completed state visible for one more phase before the indicator is
                // told to finish.
                after(kMixedPhaseSeconds, std::move(done));
            });
        });
    });
}

// Reached through the delegate set in makeHud(), once the indicator has been hidden.
void DialogUtil::hudWasHidden(ProgressHud& hud) { hud.removeFromSuperview(); }

// ---- the tip alert ------------------------------------------------------------------------------

void DialogUtil::showDlgAlert(const std::string& message) {
    auto alert = platform::AlertView::make(localized("ZP_Tip"), message, {}, UIFactory::localized(kSureButtonKey), {});
    alert->show();
    // Asked for after show(), and it may be null, in which case the background is left as it is.
    if (auto view = alert->presentationView()) view->setBackgroundColor(platform::Color::clearColor());
}
