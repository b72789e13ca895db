#pragma once

#include "Log.h"

#include <functional>
#include <memory>
#include <utility>

namespace platform {

// What the pickers have in common: a screen object without views. The app
// makes one, sets its callbacks and presents it; whoever registered as the
// presenter of its kind (the desktop window, a test) gets it, shows it and
// answers it once, with the picker's own choose(...) or with cancel(). A
// picker is never answered by itself. Main thread only.
template <class Self, class Result>
class PickerScreen : public std::enable_shared_from_this<Self> {
public:
    using Presenter = std::function<void(const std::shared_ptr<Self>&)>;

    // Who shows pickers of this kind; null removes it.
    static void setPresenter(Presenter presenter) { presenterSlot() = std::move(presenter); }
    static bool hasPresenter() { return static_cast<bool>(presenterSlot()); }

    // The answer: the user's choice, or the user closed the picker.
    std::function<void(const Result&)> onPick;
    std::function<void()> onCancel;

    // Hands the picker to the presenter; false (with a log line) when none
    // is registered or it was presented before.
    bool present() {
        if (presented_) return false;
        auto& presenter = presenterSlot();
        if (!presenter) {
            ZPLOG_WARN("{}: nothing is registered to show it", Self::kScreenName);
            return false;
        }
        presented_ = true;
        presenter(this->shared_from_this());
        return true;
    }

    bool isPresented() const { return presented_; }
    // Answered, by a choice or a cancel.
    bool isFinished() const { return finished_; }

    // The user closes the picker: onCancel runs at once. Nothing happens
    // when it is not shown or already answered.
    void cancel() {
        if (!takeAnswer()) return;
        if (onCancel) onCancel();
    }

protected:
    PickerScreen() = default;

    // True once, for the first answer to a presented picker.
    bool takeAnswer() {
        if (!presented_ || finished_) return false;
        finished_ = true;
        return true;
    }

    void deliver(const Result& result) {
        if (onPick) onPick(result);
    }

private:
    static Presenter& presenterSlot() {
        static Presenter presenter;
        return presenter;
    }

    bool presented_ = false;
    bool finished_ = false;
};

} // namespace platform
