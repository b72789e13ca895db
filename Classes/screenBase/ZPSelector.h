#pragma once

#include "RunLoop.h"
#include "View.h"

#include <concepts>
#include <functional>
#include <memory>
#include <utility>

// The two ways a widget names whom it reports to. Where the owner sets the
// receiver and the method together, a ZPSelector binds them; where it sets
// the delegate and the method as two properties, at different times, the
// widget keeps the delegate and a ZPDelegateSelector apart.

// A method of a weakly held receiver, named now and sent later with a
// sender: the receiver ("delegate") and the method ("selector") a widget
// reports its result to. The receiver answers while it is alive; an empty
// selector, or one whose receiver has gone, does nothing. Main thread only.
//
//     label->setDidTouch({self, &QV_ZPInput_QVVC::onCancel});
template <class Sender>
class ZPSelector {
public:
    ZPSelector() = default;
    // A method that takes the sender.
    template <class Receiver, class Owner>
        requires std::derived_from<Receiver, Owner>
    ZPSelector(const std::shared_ptr<Receiver>& receiver, void (Owner::*method)(Sender&))
        : ZPSelector(Bound{}, std::shared_ptr<Owner>(receiver), [method](Owner& r, Sender& s) { (r.*method)(s); }) {}
    // A method without arguments (the sender is not passed on).
    template <class Receiver, class Owner>
        requires std::derived_from<Receiver, Owner>
    ZPSelector(const std::shared_ptr<Receiver>& receiver, void (Owner::*method)())
        : ZPSelector(Bound{}, std::shared_ptr<Owner>(receiver), [method](Owner& r, Sender&) { (r.*method)(); }) {}

    // Whether a method was named.
    explicit operator bool() const { return bool(send_); }
    // Named, and its receiver is still there.
    bool answers() const { return send_ && !receiver_.expired(); }
    // Sends it now; false when nobody answered.
    bool perform(Sender& sender) const { return send_ && send_(sender); }
    // Sends it from the main run loop, after what is queued there (the
    // sender is kept until then); the receiver is asked when it runs.
    void performOnMainThread(const std::shared_ptr<Sender>& sender) const {
        if (!send_ || !sender) return;
        platform::RunLoop::main().post([send = send_, sender] { send(*sender); });
    }

private:
    struct Bound {};
    template <class Owner, class Call>
    ZPSelector(Bound, const std::shared_ptr<Owner>& receiver, Call call) : receiver_(receiver) {
        std::weak_ptr<Owner> weak = receiver;
        send_ = [weak, call = std::move(call)](Sender& sender) {
            auto r = weak.lock();
            if (!r) return false;
            call(*r, sender);
            return true;
        };
    }

    std::weak_ptr<void> receiver_;
    std::function<bool(Sender&)> send_;
};

// Widgets that report to a delegate through a method their owner names:
// the owner gives the widget its delegate (held weakly) and a
// ZPDelegateSelector,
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

class ZPDelegateSelector {
public:
    ZPDelegateSelector() = default;
    // The method `method` of the delegate's class; implicit, so that an
    // owner writes `bar->qv_onClick = &QV_ZPMain_QVViewController::actionSegment;`.
    template <class Target, class Sender>
    ZPDelegateSelector(void (Target::*method)(Sender&))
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
