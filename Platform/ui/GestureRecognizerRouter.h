#pragma once

#include "View.h"

#include <memory>
#include <set>
#include <vector>

namespace platform {

class GestureRecognizer;

// One window's touch sequence: hands the touches to the recognisers of the
// touched view and its ancestors (innermost first), then to the touched
// view itself unless a recogniser has taken the sequence over.
class GestureRecognizerRouter : public std::enable_shared_from_this<GestureRecognizerRouter> {
public:
    enum Phase { kBegan, kMoved, kEnded, kCancelled };

    // Starts a sequence on `view` (null: none), ending the previous one.
    void beginSequence(const std::shared_ptr<View>& view);
    // Whether the touches are new fingers joining the sequence in progress.
    bool joins(const std::vector<Touch>& touches) const;
    void deliver(Phase phase, const std::vector<Touch>& touches);
    bool hasTouchesDown() const { return !down_.empty(); }

    // Called by a recogniser of this sequence when it recognises.
    void recognized(GestureRecognizer& recognizer);

private:
    void cancelViewTouches();

    std::weak_ptr<View> view_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::set<int> down_;
    std::vector<Touch> lastTouches_;
    bool viewBegan_ = false;
    bool viewCancelled_ = false;
};

} // namespace platform
