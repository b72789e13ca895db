#pragma once

#include "RunLoop.h"
#include "View.h"

#include <functional>
#include <memory>
#include <utility>

// Widgets that report to a delegate through a method their owner names:
// the owner gives the widget its delegate (held weakly) and a ZPSelector,
// a method of the delegate's class that takes the sending view. The widget
// performs the selector only when the delegate is still there and answers
// it (is of the method's class), and only with a sender of the type the
// method takes.
//
// A delegate derives from ZPSelectorTarget and is owned by a shared_ptr.
class ZPSelectorTarget {
public:
    virtual ~ZPSelectorTarget() = default;
};

class ZPSelector {
public:
    ZPSelector() = default;
    // The method `method` of the delegate's class; implicit, so that an
    // owner writes `bar->qv_onClick = &QV_ZPMain_QVViewController::actionSegment;`.
    template <class Target, class Sender>
    ZPSelector(void (Target::*method)(Sender&))
        : answers_([](ZPSelectorTarget& target) { return dynamic_cast<Target*>(&target) != nullptr; }),
          call_([method](ZPSelectorTarget& target, platform::View& sender) {
              auto* receiver = dynamic_cast<Target*>(&target);
              auto* argument = dynamic_cast<Sender*>(&sender);
              if (receiver && argument) (receiver->*method)(*argument);
          }) {}

    // Whether a selector was named.
    explicit operator bool() const { return static_cast<bool>(call_); }
    // Whether the delegate answers this selector (false for no delegate).
    bool isAnsweredBy(const std::shared_ptr<ZPSelectorTarget>& delegate) const {
        return delegate && answers_ && answers_(*delegate);
    }
    // Calls the method in a later task of the main run loop, not waiting;
    // delegate and sender are kept until it has run. Nothing is queued
    // when the delegate does not answer it.
    void performOnMainThread(const std::shared_ptr<ZPSelectorTarget>& delegate,
                             std::shared_ptr<platform::View> sender) const {
        if (!sender || !isAnsweredBy(delegate)) return;
        platform::RunLoop::main().post(
            [call = call_, delegate, sender = std::move(sender)] { call(*delegate, *sender); });
    }

private:
    std::function<bool(ZPSelectorTarget&)> answers_;
    std::function<void(ZPSelectorTarget&, platform::View&)> call_;
};
