#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The device's text-message (SMS) composer, as this desktop build has it: a
// screen object without views. The app fills in the body and the
// recipients, sets the finish callback and presents it; whoever registered
// as the presenter (the desktop window, a test) shows it and answers it
// once: the person sends it or cancels. Nothing is sent anywhere: "sent"
// only means the person pressed send. A device that cannot send text
// messages (setCanSendText(false)) presents nothing. Main thread only.
class MessageComposer : public std::enable_shared_from_this<MessageComposer> {
public:
    enum class Result { Cancelled, Sent, Failed };
    using Presenter = std::function<void(const std::shared_ptr<MessageComposer>&)>;

    std::string body;
    // Phone numbers, in order.
    std::vector<std::string> recipients;
    // Told once, with how the composer ended.
    std::function<void(MessageComposer& composer, Result result)> onFinish;

    // Whether this device can send text messages (yes unless set).
    static bool canSendText();
    static void setCanSendText(bool can);
    // Who shows composers; null removes it.
    static void setPresenter(Presenter presenter);

    // Hands the composer to the presenter; false (logged) when the device
    // cannot send text, nothing is registered to show it, or it was
    // presented before.
    bool present();
    bool isPresented() const { return presented_; }
    bool isFinished() const { return finished_; }

    // The person's answers; each does nothing unless the composer is shown
    // and not answered yet.
    void send();
    void cancel();
    // The sending failed (the radio, the carrier).
    void fail();

    // Back to a device that can send, with nothing registered.
    static void resetForTesting();

private:
    void finish(Result result);

    bool presented_ = false;
    bool finished_ = false;
};

} // namespace platform
