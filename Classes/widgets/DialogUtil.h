#pragma once

#include "Color.h"
#include "RunLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ProgressHud;
class View;
} // namespace platform

// Puts the progress indicator on a view in a few preset forms, and shows a
// tip alert. Main thread; the preset tasks run on the run loop's clock.
//
// Every operation covers the given view (nothing is shown for a null view,
// with a log line) with a new indicator and returns at once. Unless said
// otherwise the shared instance is the indicator's delegate: once the
// indicator has faded out, hudWasHidden() takes it out of the view. The
// indicators are listed in platform::PresentationList while shown.
class DialogUtil {
public:
    // The text notice: its margin, how far below the centre it sits and how
    // long it stays.
    static constexpr double kNoticeMargin = 10;
    static constexpr double kNoticeOffset = 150;
    static constexpr double kNoticeSeconds = 1;
    // The image notice stays this long.
    static constexpr double kImageNoticeSeconds = 2;
    // myTask waits this long.
    static constexpr double kTaskSeconds = 1;
    // myProgressTask: kProgressSteps steps of 1 / kProgressSteps, one every
    // kProgressStepSeconds.
    static constexpr int kProgressSteps = 100;
    static constexpr double kProgressStepSeconds = 0.05;
    // Each waiting phase of myMixedTask.
    static constexpr double kMixedPhaseSeconds = 2;
    // The mixed task's panel is at least this wide and high.
    static constexpr double kMixedMinSide = 135;
    static constexpr const char* kCheckmarkImage = "37x-Checkmark";
    // The bundle string of the tip alert's button (UIFactory::localized).
    static constexpr const char* kSureButtonKey = "str_common_sure";

    static DialogUtil& sharedInstance();
    // Stops the running tasks and requests.
    static void resetForTesting();

    // A text-only notice 150 points below the view's centre, hidden with
    // animation after 1 s and taken out of the view; no delegate.
    void showDlgTextOnly(const std::shared_ptr<platform::View>& view, const std::string& text);
    // A spinner while myTask runs.
    void showDlgCommon(const std::shared_ptr<platform::View>& view);
    // A spinner with the label while myTask runs.
    void showDlgWithLabel(const std::shared_ptr<platform::View>& view, const std::string& label);
    // A spinner, the label and the detail on a square panel while myTask
    // runs.
    void showDlgWithLabelWithDetail(const std::shared_ptr<platform::View>& view, const std::string& label,
                                    const std::string& detail);
    // The progress pie with the label while myProgressTask runs.
    void showDlgWithLabelDeterminate(const std::shared_ptr<platform::View>& view, const std::string& label);
    // The progress ring with the label while myProgressTask runs.
    void showDlgWithLabelAnnularDeterminate(const std::shared_ptr<platform::View>& view, const std::string& label);
    // The progress bar without a label while myProgressTask runs.
    void showDlgWithLabelDeterminateHorizontalBar(const std::shared_ptr<platform::View>& view);
    // The named image with the label, hidden with animation after 2 s.
    void showDlgWithImageWithLabel(const std::shared_ptr<platform::View>& view, const std::string& imageName,
                                   const std::string& label);
    // A spinner with "Connecting" on a panel at least 135 x 135 while
    // myMixedTask runs.
    void showDldLabelMixed(const std::shared_ptr<platform::View>& view);
    // A spinner with the label while myTask runs, without a delegate: once
    // it has faded out, its completion takes it out of the view.
    void showDlgUsingBlocks(const std::shared_ptr<platform::View>& view, const std::string& label);
    // A spinner with the label over the view's window while myTask runs
    // (nothing, with a log line, for a view in no window).
    void showDlgOnWindow(const std::shared_ptr<platform::View>& view, const std::string& label);
    // A spinner over a dimmed background while myTask runs.
    void showDlgWithGradient(const std::shared_ptr<platform::View>& view);
    // A spinner on a panel of the colour while myTask runs.
    void showDlgWithColor(const std::shared_ptr<platform::View>& view, platform::Color color);
    // Starts loading the address (the reply is not used; a text that is no
    // http or https address loads nothing, with a log line) and shows a
    // spinner on the view, which this class does not hide.
    void showDlgWitgURL(const std::shared_ptr<platform::View>& view, const std::string& url);

    // ---- the tasks, on the main run loop's clock; each calls `done` when
    // it ends (the indicator then hides).
    // Waits kTaskSeconds.
    void myTask(std::function<void()> done);
    // Raises the indicator's progress from 0 by 1 / kProgressSteps every
    // kProgressStepSeconds until it reaches 1 (stopping, without `done`,
    // once the indicator is gone).
    void myProgressTask(const std::shared_ptr<platform::ProgressHud>& hud, std::function<void()> done);
    // Waits 2 s; shows the pie with "Progress" and runs the progress steps;
    // shows the spinner with "Cleaning up" and waits 2 s; shows the check
    // mark with "Completed" and waits 2 s.
    void myMixedTask(const std::shared_ptr<platform::ProgressHud>& hud, std::function<void()> done);

    // The indicators' delegate callback: takes the indicator out of its
    // view.
    void hudWasHidden(platform::ProgressHud& hud);

    // An alert titled with the tip text ("ZP_Tip") with the message and one
    // button, the bundle string "str_common_sure", over a clear background.
    static void showDlgAlert(const std::string& message);

    DialogUtil(const DialogUtil&) = delete;
    DialogUtil& operator=(const DialogUtil&) = delete;

private:
    DialogUtil();
    ~DialogUtil();

    // A new indicator made this class's delegate, or null for no view.
    std::shared_ptr<platform::ProgressHud> makeHud(const std::shared_ptr<platform::View>& view);
    // Shows the indicator (when there is one) over the view while myTask,
    // or myProgressTask on it, runs.
    void showWhileMyTask(const std::shared_ptr<platform::ProgressHud>& hud,
                         const std::shared_ptr<platform::View>& view);
    void showWhileProgressTask(const std::shared_ptr<platform::ProgressHud>& hud,
                               const std::shared_ptr<platform::View>& view);
    // Runs `step` after `seconds` on the main run loop's clock.
    void after(double seconds, std::function<void()> step);
    // Progress step `step` of kProgressSteps, then the next one.
    void progressStep(const std::weak_ptr<platform::ProgressHud>& hud, int step, std::function<void()> done);
    void reset();

    std::vector<platform::TimerToken> timers_;
};
