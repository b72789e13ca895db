/*
 * Turns a test's calls into view lookups and made-up touches on one window. The lookups share one
 * depth-first walk that takes a predicate. A gesture lays the window out, hit-tests its point,
 * then hands began, moved and ended touches to the window, which decides where they go. The view a
 * gesture returns comes from that hit test, made before the first touch, so it tells what lay
 * there even if the gesture then changed the screen. Timed gestures let time pass through wait(),
 * and typing looks up the first responder again for each character.
 */
#include "UiTestDriver.h"

#include "Image.h"
#include "PresentationList.h"
#include "RunLoop.h"
#include "SwipeGestureRecognizer.h"
#include "TextInput.h"
#include "TextInputBuffer.h"
#include "TestPaths.h"
#include "TextFitReport.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>


using platform::Point;
using platform::Rect;
using platform::View;

namespace {

// Without `firstOnly` the walk goes on below a match, so nested matches are all listed. With it,
// the check after each child carries the stop up through the levels; this needs `out` to be empty
// at the start.
void collect(const UiTestDriver::ViewRef& view, const UiTestDriver::Predicate& predicate,
             std::vector<UiTestDriver::ViewRef>& out, bool firstOnly) {
    if (predicate(*view)) {
        out.push_back(view);
        if (firstOnly) return;
    }
    for (const auto& child : view->subviews()) {
        collect(child, predicate, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

// File names from test names ("Suite/0" for parameterised ones).
std::string sanitize(std::string name) {
    // "Suite/0" becomes "Suite_0"; a slash left in would make a further folder of the path.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ' ' || c == ':') c = '_';
    return name;
}

} // namespace

UiTestDriver::UiTestDriver(platform::Window& window) : window_(window) {}

// ---- finding

UiTestDriver::ViewRef UiTestDriver::find(const Predicate& predicate) const {
    std::vector<ViewRef> out;
    // A window that no shared_ptr owns cannot be handed out as a ViewRef. The lock is then null
    // and only its subviews are searched.
    auto root = window_.weak_from_this().lock();
    if (root) collect(root, predicate, out, true);
    else
        for (const auto& child : window_.subviews()) {
            collect(child, predicate, out, true);
            if (!out.empty()) break;
        }
    return out.empty() ? nullptr : out.front();
}

std::vector<UiTestDriver::ViewRef> UiTestDriver::findAll(const Predicate& predicate) const {
    std::vector<ViewRef> out;
    auto root = window_.weak_from_this().lock();
    if (root) collect(root, predicate, out, false);
    else
        for (const auto& child : window_.subviews()) collect(child, predicate, out, false);
    return out;
}

UiTestDriver::ViewRef UiTestDriver::findByClass(const std::string& className) const {
    return find([&](const View& v) { return v.className() == className; });
}

std::vector<UiTestDriver::ViewRef> UiTestDriver::findAllByClass(const std::string& className) const {
    return findAll([&](const View& v) { return v.className() == className; });
}

UiTestDriver::ViewRef UiTestDriver::findByTag(int tag) const {
    return find([&](const View& v) { return v.tag() == tag; });
}

std::vector<UiTestDriver::ViewRef> UiTestDriver::findAllByTag(int tag) const {
    return findAll([&](const View& v) { return v.tag() == tag; });
}

UiTestDriver::ViewRef UiTestDriver::findByAccessibilityLabel(const std::string& label) const {
    return find([&](const View& v) { return v.accessibilityLabel() == label; });
}

std::vector<UiTestDriver::ViewRef> UiTestDriver::findAllByAccessibilityLabel(const std::string& label) const {
    return findAll([&](const View& v) { return v.accessibilityLabel() == label; });
}

UiTestDriver::ViewRef UiTestDriver::findByText(const std::string& text) const {
    return find([&](const View& v) { return v.visibleText() == text; });
}

std::vector<UiTestDriver::ViewRef> UiTestDriver::findAllByText(const std::string& text) const {
    return findAll([&](const View& v) { return v.visibleText() == text; });
}

UiTestDriver::ViewRef UiTestDriver::findByTextContaining(const std::string& part) const {
    return find([&](const View& v) {
        // An empty `part` is found even in an empty string, so the first test keeps views without
        // text from matching.
        std::string text = v.visibleText();
        return !text.empty() && text.find(part) != std::string::npos;
    });
}

// ---- touching

Rect UiTestDriver::visibleFrame(const View& view) const {
    Rect visible = view.frameInWindow();
    // Ancestors that do not clip are passed over, since their subviews may show outside them. A
    // view spanning x 0 to 200 in a clipping parent spanning 50 to 150 comes out as 50 to 150.
    // Hidden or covering views play no part here.
    for (auto parent = view.superview(); parent; parent = parent->superview())
        if (parent->clipsToBounds()) visible = visible.intersection(parent->frameInWindow());
    return visible.intersection(window_.bounds());
}

UiTestDriver::ViewRef UiTestDriver::viewAt(Point p) const { return window_.hitTest(p); }

void UiTestDriver::sendTap(Point p) {
    // Down and up share one point and one timestamp, with no time passing between them.
    platform::Touch touch;
    touch.locationInWindow = p;
    touch.previousLocationInWindow = p;
    touch.tapCount = 1;
    touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
    window_.sendTouchesBegan({touch});
    window_.sendTouchesEnded({touch});
}

bool UiTestDriver::tap(const View& view) {
    layout();
    Rect visible = visibleFrame(view);
    if (visible.isEmpty()) return false;
    Point p = visible.center();
    // Tested before the tap is sent, since its handlers may move or remove views. False does not
    // mean that nothing happened: a view lying over this one has still been tapped.
    auto hit = window_.hitTest(p);
    // Whatever is hit takes the tap, as a finger would.
    sendTap(p);
    return hit && (hit.get() == &view || hit->isDescendantOf(view));
}

UiTestDriver::ViewRef UiTestDriver::tapAt(Point p) {
    layout();
    auto hit = window_.hitTest(p);
    // Sent even when the hit test found nothing and null is returned.
    sendTap(p);
    return hit;
}

UiTestDriver::ViewRef UiTestDriver::drag(Point from, Point to, int steps) {
    layout();
    auto hit = window_.hitTest(from);
    // At least one step, as the loop divides by `steps`.
    steps = std::max(1, steps);
    platform::Touch touch;
    touch.locationInWindow = from;
    touch.previousLocationInWindow = from;
    touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
    window_.sendTouchesBegan({touch});
    // From x 0 to 100 in 5 steps the moves land on 20, 40, 60, 80 and 100. No time passes between
    // them and the touch keeps its first timestamp; pan() is the one that spreads its moves over
    // time.
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        touch.previousLocationInWindow = touch.locationInWindow;
        touch.locationInWindow = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        window_.sendTouchesMoved({touch});
    }
    // With both locations equal, the lift itself carries no movement.
    touch.previousLocationInWindow = touch.locationInWindow;
    window_.sendTouchesEnded({touch});
    return hit;
}

// ---- gestures

void UiTestDriver::wait(double seconds) {
    // A gesture of zero duration therefore sends its touches back to back.
    if (seconds <= 0) return;
    platform::RunLoop& loop = platform::RunLoop::main();
    if (auto manual = loop.manualClock()) {
        manual->advance(seconds);
    } else {
        // The condition never holds, so the time limit is what ends the run.
        loop.runUntil([] { return false; }, seconds);
    }
}

namespace {

// A new touch has not moved yet, so both locations are the same. The id tells fingers apart;
// one-finger gestures keep 0.
platform::Touch touchAt(Point p, int id = 0) {
    platform::Touch touch;
    touch.locationInWindow = p;
    touch.previousLocationInWindow = p;
    touch.id = id;
    touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
    return touch;
}

void moveTouch(platform::Touch& touch, Point to) {
    // Must come before the new location is stored, or the step's movement would be lost.
    touch.previousLocationInWindow = touch.locationInWindow;
    touch.locationInWindow = to;
    touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
}

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

} // namespace

UiTestDriver::ViewRef UiTestDriver::longPress(Point p, double duration) {
    layout();
    auto hit = window_.hitTest(p);
    platform::Touch touch = touchAt(p);
    window_.sendTouchesBegan({touch});
    wait(duration);
    // The clock has moved during the wait. With the old stamp the lift would seem to come at the
    // moment of the touch-down, a hold of no length.
    touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
    window_.sendTouchesEnded({touch});
    return hit;
}

UiTestDriver::ViewRef UiTestDriver::longPress(const View& view, double duration) {
    layout();
    Rect visible = visibleFrame(view);
    if (visible.isEmpty()) return nullptr;
    return longPress(visible.center(), duration);
}

UiTestDriver::ViewRef UiTestDriver::pan(Point from, Point to, double duration, int steps) {
    layout();
    steps = std::max(1, steps);
    auto hit = window_.hitTest(from);
    platform::Touch touch = touchAt(from);
    window_.sendTouchesBegan({touch});
    for (int i = 1; i <= steps; ++i) {
        // Time passes before each move, so the first one already comes a step after the
        // touch-down: 0.3 seconds in 10 steps gives a move every 0.03 seconds. The lift follows
        // the last move without a pause.
        wait(duration / steps);
        moveTouch(touch, lerp(from, to, static_cast<double>(i) / steps));
        window_.sendTouchesMoved({touch});
    }
    touch.previousLocationInWindow = touch.locationInWindow;
    window_.sendTouchesEnded({touch});
    return hit;
}

bool UiTestDriver::swipe(const View& view, unsigned direction) {
    layout();
    Rect visible = visibleFrame(view);
    if (visible.isEmpty()) return false;
    Point from = visible.center();
    Rect w = window_.bounds();
    Point to = from;
    constexpr double kStroke = 100;
    // The stroke is cut to stay in the window: from x 300 in a window 375 wide, a swipe right ends
    // at 374, only 74 points on. If several direction bits are set, the first in this order wins;
    // with none, the finger stays where it is.
    if (direction & platform::kSwipeRight) to.x = std::min(from.x + kStroke, w.maxX() - 1);
    else if (direction & platform::kSwipeLeft) to.x = std::max(from.x - kStroke, w.minX());
    else if (direction & platform::kSwipeDown) to.y = std::min(from.y + kStroke, w.maxY() - 1);
    else if (direction & platform::kSwipeUp) to.y = std::max(from.y - kStroke, w.minY());
    // Five moves in 0.1 seconds: a full stroke covers 20 points every 0.02 seconds.
    auto hit = pan(from, to, 0.1, 5);
    return hit && (hit.get() == &view || hit->isDescendantOf(view));
}

UiTestDriver::ViewRef UiTestDriver::pinch(Point center, double startDistance, double endDistance, double duration,
                                          int steps) {
    layout();
    steps = std::max(1, steps);
    // The point between the fingers is tested, so the view returned need not be the one under
    // either finger.
    auto hit = window_.hitTest(center);
    // `side` is -1 for the left finger and 1 for the right, each half the distance from the
    // centre: 100 apart around x 200 gives 150 and 250.
    auto at = [&](double distance, int side) { return Point{center.x + side * distance / 2, center.y}; };
    platform::Touch a = touchAt(at(startDistance, -1), 1);
    platform::Touch b = touchAt(at(startDistance, 1), 2);
    window_.sendTouchesBegan({a, b});
    for (int i = 1; i <= steps; ++i) {
        wait(duration / steps);
        // The distance is what changes evenly, so the midpoint stays put. From 100 to 200 in 10
        // steps the first move is to 110 apart, at x 145 and 255 around 200.
        double d = startDistance + (endDistance - startDistance) * static_cast<double>(i) / steps;
        moveTouch(a, at(d, -1));
        moveTouch(b, at(d, 1));
        // Both fingers go in one call, so the window gets each step as a whole.
        window_.sendTouchesMoved({a, b});
    }
    a.previousLocationInWindow = a.locationInWindow;
    b.previousLocationInWindow = b.locationInWindow;
    window_.sendTouchesEnded({a, b});
    return hit;
}

// ---- typing

platform::TextInput* UiTestDriver::focusedInput() const {
    // Null both when nothing has the focus and when the first responder takes no text.
    return dynamic_cast<platform::TextInput*>(window_.firstResponder());
}

bool UiTestDriver::typeText(const std::string& text) {
    // Makes even an empty text fail without a focused input; the loop alone would return true.
    if (!focusedInput()) return false;
    for (const std::string& ch : platform::TextInputBuffer::characters(text)) {
        // The first responder may change while typing (return moves on).
        platform::TextInput* input = focusedInput();
        // False can thus come after part of the text has been typed, and that part stays.
        if (!input) return false;
        if (ch == "\n" || ch == "\r\n" || ch == "\r") input->returnKeyPressed();
        else input->insertText(ch);
    }
    return true;
}

bool UiTestDriver::pressReturn() {
    platform::TextInput* input = focusedInput();
    if (!input) return false;
    input->returnKeyPressed();
    return true;
}

bool UiTestDriver::deleteBackward(int times) {
    // A count of zero or less returns true without looking for an input.
    for (int i = 0; i < times; ++i) {
        platform::TextInput* input = focusedInput();
        if (!input) return false;
        input->deleteBackward();
    }
    return true;
}

// ---- misc

void UiTestDriver::layout() {
    window_.layoutIfNeeded();
    // With the text-fit report on (ZPCHAT_TEXT_FIT_REPORT=1 runs every UI
    // test with it), what the window shows is reported under the test's
    // name unless the test names it itself.
    if (!platform::TextFitReport::isEnabled()) return;
    // An empty context is put back as empty afterwards, so the next test gets its own name and not
    // this one's.
    const std::string named = platform::TextFitReport::context();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (named.empty() && test) platform::TextFitReport::setContext(std::string(test->test_suite_name()) + "." + test->name());
    platform::TextFitReport::reportShownTexts(window_);
    platform::TextFitReport::setContext(named);
}

void UiTestDriver::settle() {
    // runOnce(0) does not wait for work to arrive. The cap ends the loop even when tasks keep
    // posting new ones.
    for (int i = 0; i < 1000 && platform::RunLoop::main().runOnce(0); ++i) {
    }
}

std::string UiTestDriver::snapshotPath(const std::string& name) {
    const char* env = std::getenv("ZPCHAT_TEST_OUTPUT");
    // A variable set to an empty string counts as unset.
    std::filesystem::path root = env && *env ? env : zpchat::testing::buildDir() / "test-output";
    std::string suite = "NoSuite", test = "NoTest";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        suite = sanitize(info->test_suite_name());
        test = sanitize(info->name());
    }
    // Test "Shows/1" with the name "after tap" gives "Shows_1-after_tap.png". The same test and
    // name give the same path, so a later snapshot replaces the earlier one.
    std::string file = test + (name.empty() ? "" : "-" + sanitize(name)) + ".png";
    return (root / suite / file).string();
}

std::string UiTestDriver::writeSnapshot(const std::string& name) {
    std::string path = snapshotPath(name);
    std::error_code ec;
    // With an error code this does not throw; if the folder is not there, opening the file below
    // fails and "" is returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    auto image = window_.snapshot();
    if (!image) return {};
    std::string png = image->pngData(platform::PngEffort::Fast);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(png.data(), static_cast<std::streamsize>(png.size()))) return {};
    return path;
}

std::vector<std::shared_ptr<platform::PresentationListItem>> UiTestDriver::alerts() const {
    return platform::PresentationList::shared().answerableItems();
}

std::shared_ptr<platform::PresentationListItem> UiTestDriver::topAlert() const {
    return platform::PresentationList::shared().topAnswerableItem();
}

bool UiTestDriver::answerAlert(const std::string& buttonTitle) {
    // Looked up at each call, so once an alert has gone, the next answer goes to whichever is then
    // on top.
    auto alert = topAlert();
    return alert && alert->answer(buttonTitle);
}

bool UiTestDriver::answerAlert(size_t buttonIndex) {
    auto alert = topAlert();
    return alert && alert->answer(buttonIndex);
}

std::vector<std::string> UiTestDriver::toastTexts() const {
    std::vector<std::string> texts;
    for (const auto& toast : platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::Toast})) {
        texts.push_back(toast->message());
    }
    return texts;
}
