/*
 * Drives a single-line field and a multi-line text view with taps, typing, deletions and menu
 * answers, and checks text, cursor, keyboard frames, edit menu and drawn pixels. The fixture puts
 * both inputs into one window, and several tests run the same cases over the two through small
 * tables of callbacks. A log of keyboard notifications, filled by observers, shows the order and
 * the frames in which the keyboard comes, changes and goes. Positions and lengths in the text
 * count UTF-16 units, while the strings themselves hold UTF-8. The pasteboard and the screen
 * profile are process-wide, so a test sets them before it relies on them.
 */
#include "NotificationCenter.h"
#include "Pasteboard.h"
#include "PixelProbe.h"
#include "PresentationListItem.h"
#include "Screen.h"
#include "TextField.h"
#include "TextView.h"
#include "UiTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// One notification as plain values, so a test can compare it after the posting is over. Both
// frames are compared directly with frames in the window.
struct KeyboardEvent {
    std::string name;
    Rect begin, end;
    double duration = 0;
    int curve = 0;
};

// at() throws on a missing key, so a notification without one of its four numbers fails the test
// instead of passing as a zero rectangle.
Rect rectFrom(const nlohmann::json& j) {
    return Rect(j.at("x").get<double>(), j.at("y").get<double>(), j.at("width").get<double>(),
                j.at("height").get<double>());
}

// Every keyboard notification, in order.
class KeyboardLog {
public:
    // Each observer captures this and appends to events, so a log has to stay at its address while
    // its observers are registered: don't copy or move one. Recording starts with the
    // construction, which is why tests create the log just before the action they look at.
    KeyboardLog() {
        for (const char* name : {kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification,
                                 kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                                 kKeyboardDidHideNotification}) {
            tokens_.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
                const nlohmann::json& info = n.userInfo();
                events.push_back({n.name, rectFrom(info.at("frameBegin")), rectFrom(info.at("frameEnd")),
                                  info.at("duration").get<double>(), info.at("curve").get<int>()});
            }));
        }
    }
    // The names alone, to compare with kShow or kHide. Comparing whole vectors makes a missing,
    // repeated or reordered notification fail.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.name);
        return out;
    }
    // Open to the tests, which clear it between two steps so that front() and back() speak of the
    // latest step alone.
    std::vector<KeyboardEvent> events;

private:
    std::vector<ObserverToken> tokens_;
};

// The frame change is announced before the will and did notifications, both here and in kHide.
const std::vector<std::string> kShow = {kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification,
                                        kKeyboardDidShowNotification};
const std::vector<std::string> kHide = {kKeyboardWillChangeFrameNotification, kKeyboardWillHideNotification,
                                        kKeyboardDidHideNotification};

class TextInputTest : public UiTest {
protected:
    // The base comes first because it makes the window used here. The two frames don't overlap
    // (the field ends at y 140, the text view starts at 200), so a tap on one cannot land on the
    // other. White behind them lets the pixel probes tell ink from background.
    void SetUp() override {
        UiTest::SetUp();
        window->setBackgroundColor(Color::whiteColor());
        field = add(std::make_shared<TextField>(Rect(20, 100, 300, 40)));
        textView = add(std::make_shared<TextView>(Rect(20, 200, 300, 120)));
    }

    // Both kinds of text input, focused, with `text` and the cursor at the
    // end.
    struct Input {
        const char* kind;
        std::function<ViewRef()> view;
        std::function<void(const std::string&)> setText;
        std::function<std::string()> text;
    };
    // The callbacks capture the fixture and read its members when they are called, so a list must
    // not outlive the test it was made in.
    std::vector<Input> inputs() {
        return {
            {"TextField", [this] { return field; }, [this](const std::string& t) { field->setText(t); },
             [this] { return field->text(); }},
            {"TextView", [this] { return textView; }, [this](const std::string& t) { textView->setText(t); },
             [this] { return textView->text(); }},
        };
    }

    // The same for the editing calls both inputs have under their own
    // names.
    struct Editable {
        // Holds references to the one object seen as an input and as a view. They stay valid while
        // the fixture keeps its pointers to the two inputs, so don't replace those while a list is
        // in use.
        const char* kind;
        TextInput& input;
        View& view;
        std::function<void(const std::string&)> setText;
        std::function<const std::string&()> text;
        std::function<std::vector<EditAction>()> applicable;
    };
    // The text lambdas spell out their reference return type. Without it they would return a copy,
    // and the std::function would hand out a reference to a string already gone.
    std::vector<Editable> editables() {
        return {
            {"TextField", *field, *field, [this](const std::string& t) { field->setText(t); },
             [this]() -> const std::string& { return field->text(); },
             [this] { return field->applicableEditActions(); }},
            {"TextView", *textView, *textView, [this](const std::string& t) { textView->setText(t); },
             [this]() -> const std::string& { return textView->text(); },
             [this] { return textView->applicableEditActions(); }},
        };
    }
    // Gives an empty list both when nothing is presented and when the topmost alert is not an edit
    // menu, so a comparison with expected titles fails in either case without a null check.
    std::vector<std::string> menuTitles() const {
        auto menu = driver->topAlert();
        return menu && menu->kind() == PresentationKind::EditMenu ? menu->buttonTitles() : std::vector<std::string>{};
    }

    std::shared_ptr<TextField> field;
    std::shared_ptr<TextView> textView;
};

TEST_F(TextInputTest, TypingInsertsAtTheCursorInUtf16Units) {
    struct Case {
        std::string text;
        TextRange selection;
        std::string typed;
        std::string expected;
        size_t cursor;
    };
    // In the third case "a" is one unit and the emoji two, so the cursor at 3 stands before "b";
    // two typed characters bring it to 5. In the fourth, {1, 2} covers the two middle characters,
    // and one letter in their place leaves the cursor at 1 + 1 = 2. The last one types 2 + 2 + 1
    // units into an empty text.
    const Case cases[] = {
        {"你好世界", {2, 0}, "ab", "你好ab世界", 4},
        // The emoji before the cursor counts two units.
        {"😀你好", {2, 0}, "x", "😀x你好", 3},
        {"a😀b", {3, 0}, "中文", "a😀中文b", 5},
        {"你好世界", {1, 2}, "X", "你X界", 2},
        {"", {0, 0}, "👍🏽好", "👍🏽好", 5},
    };
    for (const Input& input : inputs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(input.kind) + " " + c.text + " + " + c.typed);
            input.setText(c.text);
            ASSERT_TRUE(driver->tap(input.view()));
            TextInput* focused = driver->focusedInput();
            ASSERT_NE(focused, nullptr);
            // Has to follow the tap, since a tap places the cursor itself and would undo the
            // selection.
            focused->setSelectedRange(c.selection);
            ASSERT_TRUE(driver->typeText(c.typed));
            EXPECT_EQ(input.text(), c.expected);
            EXPECT_EQ(focused->selectedRange(), (TextRange{c.cursor, 0}));
        }
    }
}

// One deletion takes a whole visible character, however many units it has: the family is three
// emoji of two units and two joiners, eight in all, and the cursor still ends at 1. With empty
// text the call succeeds and changes nothing.
TEST_F(TextInputTest, DeleteBackwardRemovesWholeCharacters) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"a👨‍👩‍👧", "a"},       // a family joined by zero-width joiners
        {"x🇨🇳", "x"},         // a flag: two regional indicators
        {"好👍🏽", "好"},        // a skin tone
        {"cafe\u0301", "caf"}, // e and a combining accent
        {"你好", "你"},
        {"😀", ""},
        {"", ""},
    };
    for (const Input& input : inputs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(input.kind) + " " + c.text);
            input.setText(c.text);
            ASSERT_TRUE(driver->tap(input.view()));
            ASSERT_TRUE(driver->deleteBackward());
            EXPECT_EQ(input.text(), c.expected);
            EXPECT_EQ(driver->focusedInput()->selectedRange(), (TextRange{utf16Length(c.expected), 0}));
        }
    }
    // A selection goes as a whole, and a selection never splits a character.
    field->setText("a😀b");
    driver->tap(field);
    // "a" is unit 0 and the emoji units 1 and 2, so this range starts on the emoji's second half.
    // It grows backwards to {1, 2}, and the deletion then leaves no half of a pair behind.
    field->setSelectedRange({2, 1}); // inside the emoji: widened to it
    EXPECT_EQ(field->selectedRange(), (TextRange{1, 2}));
    driver->deleteBackward();
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(TextInputTest, DelegateSeesRangesAndCanRefuse) {
    std::vector<std::pair<TextRange, std::string>> asked;
    // At most four UTF-16 units.
    field->delegate().shouldChangeCharactersInRange = [&](TextField& f, TextRange range, const std::string& with) {
        asked.emplace_back(range, with);
        // The length the text would have after the change: what is there, less what is replaced,
        // plus what comes. The typed characters bring it to 1, 3, 4 and then 5, so the fourth is
        // refused. It was still asked about, hence four questions but three change events.
        return utf16Length(f.text()) - range.length + utf16Length(with) <= 4;
    };
    int changed = 0, didChange = 0;
    field->addTarget(ControlEvent::EditingChanged, [&](Control&) { ++changed; });
    field->delegate().didChange = [&](TextField&) { ++didChange; };

    driver->tap(field);
    driver->typeText("你😀好吗");
    EXPECT_EQ(field->text(), "你😀好");
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(didChange, 3);
    const std::vector<std::pair<TextRange, std::string>> expected = {
        {{0, 0}, "你"}, {{1, 0}, "😀"}, {{3, 0}, "好"}, {{4, 0}, "吗"}};
    EXPECT_EQ(asked, expected);

    // Deleting asks too: the emoji's two units as one range.
    field->setSelectedRange({3, 0});
    field->delegate().shouldChangeCharactersInRange = [&](TextField&, TextRange range, const std::string& with) {
        // Replaces the earlier questions, so front() below is the one about the deletion. The
        // cursor at 3 stands just after the emoji in units 1 and 2, which gives {1, 2} with an
        // empty replacement.
        asked.assign(1, {range, with});
        return false;
    };
    driver->deleteBackward();
    EXPECT_EQ(asked.front(), (std::pair<TextRange, std::string>{{1, 2}, ""}));
    EXPECT_EQ(field->text(), "你😀好");
    EXPECT_EQ(changed, 3);

    // A text view's hook refusing a line break is how a chat input sends.
    std::vector<std::string> sent;
    // The hook takes the text and empties the view while the change is still being decided.
    // Returning false then keeps the line break out of the view just emptied. The first message
    // goes out in the middle of typeText, at its line break, and the typing carries on into the
    // empty view; the second goes out with the return key.
    textView->delegate().shouldChangeTextInRange = [&](TextView& tv, TextRange, const std::string& with) {
        if (with != "\n") return true;
        sent.push_back(tv.text());
        tv.setText("");
        return false;
    };
    driver->tap(textView);
    driver->typeText("第一条\n第二条");
    driver->pressReturn();
    EXPECT_EQ(sent, (std::vector<std::string>{"第一条", "第二条"}));
    EXPECT_EQ(textView->text(), "");
}

TEST_F(TextInputTest, SystemKeyboardFrameComesFromTheScreenProfile) {
    for (const char* name : {"phone58", "phone47"}) {
        SCOPED_TRACE(name);
        const ScreenProfile* profile = ScreenProfile::named(name);
        ASSERT_NE(profile, nullptr);
        Screen::setProfile(*profile);
        // Made after the profile is set, so that it takes that screen's size. The test needs its
        // own driver too, as the fixture's one works on the fixture's window.
        auto win = std::make_shared<Window>(Screen::bounds());
        auto f = std::make_shared<TextField>(Rect(10, 100, 200, 40));
        win->addSubview(f);
        UiTestDriver d(*win);

        KeyboardLog log;
        ASSERT_TRUE(d.tap(f));
        ASSERT_TRUE(f->isFirstResponder());
        ASSERT_EQ(log.names(), kShow);
        // The keyboard's frame reaches down to the screen's edge, so its height includes the
        // bottom inset. Hidden, it has the same size and starts exactly at the screen's height,
        // just out of view.
        const double h = profile->keyboardHeight + profile->safeAreaInsets.bottom;
        const double screenHeight = profile->size.height;
        const Rect shown(0, screenHeight - h, profile->size.width, h);
        for (const KeyboardEvent& e : log.events) {
            EXPECT_EQ(e.end, shown);
            EXPECT_EQ(e.begin, Rect(0, screenHeight, profile->size.width, h));
            EXPECT_EQ(e.duration, 0.25);
            EXPECT_EQ(e.curve, 7);
        }

        log.events.clear();
        ASSERT_TRUE(f->resignFirstResponder());
        ASSERT_EQ(log.names(), kHide);
        EXPECT_EQ(log.events.back().begin, shown);
        EXPECT_EQ(log.events.back().end, Rect(0, screenHeight, profile->size.width, h));
    }
}

TEST_F(TextInputTest, CustomInputViewIsWhereTheKeyboardSays) {
    for (const Input& input : inputs()) {
        SCOPED_TRACE(input.kind);
        auto panel = std::make_shared<View>(Rect(0, 0, 375, 250));
        panel->setBackgroundColor(Color::fromRgb(0xF0F0F0));
        auto smaller = std::make_shared<View>(Rect(0, 0, 375, 180));
        // These locals hide the fixture's members of similar use. Exactly one of the two casts
        // gives a pointer, as the list holds one input of each kind, so setInputView below can
        // take the other branch without a check.
        auto* field = dynamic_cast<TextField*>(input.view().get());
        auto* view = dynamic_cast<TextView*>(input.view().get());
        auto setInputView = [&](ViewRef v) {
            if (field) field->setInputView(v);
            else view->setInputView(v);
        };
        setInputView(panel);

        KeyboardLog log;
        ASSERT_TRUE(driver->tap(input.view()));
        ASSERT_EQ(log.names(), kShow);
        EXPECT_EQ(panel->window(), window.get());
        // What the notification says and where the panel really is must agree, since a screen
        // moves its content by the former. The panel keeps its own height of 250 and starts at 812
        // - 250 = 562.
        EXPECT_EQ(log.events.back().end, panel->frameInWindow());
        EXPECT_EQ(log.events.back().end, Rect(0, 812 - 250, 375, 250));
        // The panel takes touches like any view on top.
        EXPECT_EQ(driver->viewAt({100, 700}), panel);

        // Swapping panels while editing: one frame change from the old to
        // the new, the old panel gone.
        log.events.clear();
        setInputView(smaller);
        // The first event is what counts here: it must start from the old panel's frame, top at
        // 562, and end at the new one's, top at 632. A begin frame below the screen would mean
        // that the keyboard was hidden in between.
        ASSERT_FALSE(log.events.empty());
        EXPECT_EQ(log.events.front().name, kKeyboardWillChangeFrameNotification);
        EXPECT_EQ(log.events.front().begin, Rect(0, 812 - 250, 375, 250));
        EXPECT_EQ(log.events.front().end, smaller->frameInWindow());
        EXPECT_EQ(smaller->frameInWindow(), Rect(0, 812 - 180, 375, 180));
        EXPECT_EQ(panel->window(), nullptr);

        // Back to the system keyboard.
        log.events.clear();
        setInputView(nullptr);
        // With no view of its own the input gets the system keyboard again, 325 high here, growing
        // from the small panel's frame and not from the screen's edge.
        EXPECT_EQ(log.events.front().begin, Rect(0, 812 - 180, 375, 180));
        EXPECT_EQ(log.events.front().end, Rect(0, 812 - 325, 375, 325));
        EXPECT_EQ(smaller->window(), nullptr);

        // Leaving takes the panel down.
        setInputView(panel);
        // Cleared after the panel is put back, because that swap posts notifications of its own
        // and they would stand before the hide sequence.
        log.events.clear();
        ASSERT_TRUE(input.view()->resignFirstResponder());
        EXPECT_EQ(log.names(), kHide);
        EXPECT_EQ(log.events.front().begin, Rect(0, 812 - 250, 375, 250));
        EXPECT_EQ(panel->window(), nullptr);
    }
    // An input view nobody sized stands where the system keyboard would.
    auto unsized = std::make_shared<View>();
    field->setInputView(unsized);
    KeyboardLog log;
    ASSERT_TRUE(driver->tap(field));
    EXPECT_EQ(unsized->frameInWindow(), Rect(0, 812 - 325, 375, 325));
    EXPECT_EQ(log.events.back().end, unsized->frameInWindow());
}

TEST_F(TextInputTest, MovingBetweenInputsKeepsTheKeyboardUp) {
    std::vector<std::string> calls;
    field->delegate().didEndEditing = [&](TextField&) { calls.push_back("field ended"); };
    textView->delegate().didBeginEditing = [&](TextView&) { calls.push_back("view began"); };

    ASSERT_TRUE(driver->tap(field));
    // Created after the first tap, so the log holds the move between the inputs and not the
    // keyboard's first appearance.
    KeyboardLog log;
    ASSERT_TRUE(driver->tap(textView));
    EXPECT_TRUE(textView->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(calls, (std::vector<std::string>{"field ended", "view began"}));
    // No hide in between; the show starts where the keyboard already was.
    ASSERT_EQ(log.names(), kShow);
    EXPECT_EQ(log.events.front().begin, log.events.front().end);

    // A field that refuses to begin leaves everything as it was.
    field->delegate().shouldBeginEditing = [](TextField&) { return false; };
    log.events.clear();
    // What the tap itself returns is left open; the field just must not become first responder.
    // The tap is the left operand, so it is carried out in any case.
    EXPECT_FALSE(driver->tap(field) && field->isFirstResponder());
    EXPECT_TRUE(textView->isFirstResponder());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(TextInputTest, ReturnKeyAsksTheDelegateAndCanEndEditing) {
    int asked = 0, exits = 0;
    field->delegate().shouldReturn = [&](TextField&) {
        ++asked;
        return true;
    };
    field->setEnablesReturnKeyAutomatically(true);
    driver->tap(field);
    driver->pressReturn(); // empty: the return key is off
    EXPECT_EQ(asked, 0);
    driver->typeText("搜索");
    driver->pressReturn();
    EXPECT_EQ(asked, 1);
    // Without an EditingDidEndOnExit target the field stays first responder.
    EXPECT_TRUE(field->isFirstResponder());

    // Added only now, so the return above shows the field staying in editing and the next one
    // shows it leaving. The delegate's true answer is the same both times; the target makes the
    // difference.
    field->addTarget(ControlEvent::EditingDidEndOnExit, [&](Control&) { ++exits; });
    // A typed line break takes the same way as the return key: the delegate is asked, the exit
    // event fires, and no character is added to the text.
    driver->typeText("\n");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "搜索");
}

TEST_F(TextInputTest, SecureEntryShowsBulletsPerCharacter) {
    field->setSecureTextEntry(true);
    driver->tap(field);
    driver->typeText("p😀w好");
    EXPECT_EQ(field->text(), "p😀w好");
    // Four characters give four bullets, although the emoji makes the text five units long. The
    // text itself stays readable through text(), while the driver sees and finds the field by its
    // bullets.
    EXPECT_EQ(driver->textOf(field), "••••");
    driver->deleteBackward();
    EXPECT_EQ(driver->textOf(field), "•••");
    EXPECT_EQ(driver->findByText("•••"), field);
}

TEST_F(TextInputTest, PlaceholderIsGreyUntilThereIsText) {
    field->setPlaceholder("请输入手机号");
    auto dark = [](Color c) { return c.alpha > 0.5 && c.red < 0.35 && c.green < 0.35 && c.blue < 0.35; };
    // The upper bound of 0.9 leaves out the white background and the lower one of 0.6 leaves out
    // typed text. The two tests for colours don't overlap, so no pixel counts for both.
    auto placeholderGrey = [](Color c) {
        return c.alpha > 0.5 && c.red < 0.9 && c.red > 0.6 && std::fabs(c.red - c.green) < 0.05;
    };
    Rect area = field->frameInWindow();
    PixelProbe empty(window->snapshot(2));
    EXPECT_GT(empty.count(area, placeholderGrey), 20);
    EXPECT_EQ(empty.count(area, dark), 0);

    field->setText("13800138000");
    PixelProbe filled(window->snapshot(2));
    EXPECT_GT(filled.count(area, dark), 20);
    EXPECT_EQ(driver->textOf(field), "13800138000");
}

TEST_F(TextInputTest, OverlayViewsShowByTheirModes) {
    auto left = std::make_shared<View>(Rect(0, 0, 30, 30));
    auto right = std::make_shared<View>(Rect(0, 0, 24, 24));
    field->setLeftView(left);
    field->setRightView(right);
    field->setText("x");
    struct Case {
        TextFieldViewMode mode;
        bool shownIdle, shownEditing;
    };
    const Case cases[] = {{TextFieldViewMode::Never, false, false},
                          {TextFieldViewMode::WhileEditing, false, true},
                          {TextFieldViewMode::UnlessEditing, true, false},
                          {TextFieldViewMode::Always, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        field->setLeftViewMode(c.mode);
        field->setRightViewMode(c.mode);
        field->setClearButtonMode(c.mode);
        // Idle comes before editing in each round; the resigning undoes the focus left by the
        // round before. In the first round there is none, so its result is not checked.
        for (bool editing : {false, true}) {
            if (editing) driver->tap(field);
            else field->resignFirstResponder();
            // Lays the window out after the modes and the focus have changed, before the overlays'
            // frames and visibility are read.
            driver->layout();
            bool expected = editing ? c.shownEditing : c.shownIdle;
            // A view counts as shown when it is in the field and not hidden, so a field may either
            // detach or hide an overlay.
            EXPECT_EQ(!left->isHidden() && left->superview() == field, expected);
            EXPECT_EQ(!right->isHidden() && right->superview() == field, expected);
            EXPECT_EQ(field->isClearButtonShown(), expected);
            Rect text = field->textRectForBounds(field->bounds());
            if (expected) {
                // Overlays keep their size and are centred in the 40-point height: (40 - 30) / 2 =
                // 5 for the left one and (40 - 24) / 2 = 8 for the right one, which starts at 300
                // - 24 = 276.
                EXPECT_EQ(left->frame(), Rect(0, 5, 30, 30));
                EXPECT_EQ(right->frame(), Rect(276, 8, 24, 24));
                EXPECT_GE(text.minX(), 30);
                EXPECT_LE(text.maxX(), field->clearButtonRectForBounds(field->bounds()).minX());
            } else {
                EXPECT_EQ(text, field->bounds());
            }
        }
    }
}

TEST_F(TextInputTest, ClearButtonTapEmptiesTheField) {
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    int changed = 0;
    field->addTarget(ControlEvent::EditingChanged, [&](Control&) { ++changed; });
    driver->tap(field);
    driver->typeText("abc");
    // Typing has already counted changes; from here the count is the clear button's alone.
    changed = 0;
    // The button's rectangle is in the field's coordinates. Converting it to nullptr gives window
    // coordinates, which tapAt works in. The tap is answered by the field itself.
    Rect clear = field->convertRectTo(field->clearButtonRectForBounds(field->bounds()), nullptr);
    EXPECT_EQ(driver->tapAt(clear.center()), field);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(TextInputTest, TapWhileEditingMovesTheCursorThere) {
    field->setText("abcdef");
    driver->tap(field);
    field->setSelectedRange({3, 0});
    // Measured with the cursor at 3, which is then moved to the end. Without that move the check
    // would pass even if the tap did nothing.
    Rect caretAt3 = field->caretRect();
    field->setSelectedRange({6, 0});
    // Just right of the boundary between c and d.
    Point p = field->convertPointTo({caretAt3.x() + 1, field->bounds().midY()}, nullptr);
    EXPECT_EQ(driver->tapAt(p), field);
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
}

TEST_F(TextInputTest, TextViewContentGrowsWithItsLines) {
    textView->setFont(Font::systemFont(16));
    const double empty = textView->contentSize().height;
    EXPECT_EQ(textView->sizeThatFits({300, 0}).height, empty);
    EXPECT_GT(empty, Font::systemFont(16).lineHeight());

    driver->tap(textView);
    driver->typeText("一行");
    const double one = textView->contentSize().height;
    // An empty text view already has the height of one line, so the first line typed doesn't make
    // it grow.
    EXPECT_EQ(one, empty);
    driver->pressReturn();
    const double two = textView->contentSize().height;
    EXPECT_GT(two, one + Font::systemFont(16).lineHeight() * 0.8);
    // Wrapping long text grows it too, and sizeThatFits agrees at the width.
    driver->typeText("这是一段很长的文字，它会在文本视图的宽度处自动换行，所以内容高度会继续增加。");
    EXPECT_GT(textView->contentSize().height, two);
    EXPECT_EQ(textView->sizeThatFits({300, 0}).height, textView->contentSize().height);
    // Narrower needs more height.
    EXPECT_GT(textView->sizeThatFits({150, 0}).height, textView->contentSize().height);

    // Taller than its bounds: scrolled so the caret shows.
    for (int i = 0; i < 6; ++i) driver->typeText("\n更多");
    // Makes sure the text really overflows the 120-point view; otherwise the scrolling checks
    // below would prove nothing.
    ASSERT_GT(textView->contentSize().height, textView->bounds().height());
    EXPECT_GT(textView->contentOffset().y, 0);
    Rect caret = textView->caretRect();
    Rect visible = textView->bounds();
    EXPECT_GE(caret.minY(), visible.minY());
    EXPECT_LE(caret.maxY(), visible.maxY());
}

TEST_F(TextInputTest, EditCommandsApplyByTheSelectionAndThePasteboard) {
    using A = EditAction;
    struct Case {
        const char* name;
        std::string text;
        TextRange selection;
        const char* pasteboard; // null: nothing on it
        bool secure;
        std::vector<EditAction> applicable;
    };
    // Units again: the mixed text has eight, so {6, 2} selects its last two characters and {0, 8}
    // all of it. Select is offered for a bare cursor, Select All until everything is selected, and
    // Paste when the pasteboard holds text. Secure entry takes away Cut and Copy even with a
    // selection.
    const Case cases[] = {
        {"empty", "", {0, 0}, nullptr, false, {}},
        {"empty, text to paste", "", {0, 0}, "粘贴", false, {A::Paste}},
        {"a cursor in text", "hello 世界", {3, 0}, nullptr, false, {A::Select, A::SelectAll}},
        {"some selected", "hello 世界", {6, 2}, "x", false, {A::Cut, A::Copy, A::Paste, A::SelectAll}},
        {"all selected", "hello 世界", {0, 8}, nullptr, false, {A::Cut, A::Copy}},
        {"secure text is not copied", "secret", {0, 3}, "x", true, {A::Paste, A::SelectAll}},
    };
    for (const Editable& e : editables()) {
        e.view.becomeFirstResponder();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(e.kind) + ": " + c.name);
            // The selection comes after the text because it refers to the new text. Secure entry
            // and the pasteboard are set in every case too, so nothing carries over from the one
            // before.
            e.setText(c.text);
            e.input.setSelectedRange(c.selection);
            e.input.setSecureTextEntry(c.secure);
            Pasteboard::general().clear();
            if (c.pasteboard) Pasteboard::general().setString(c.pasteboard);
            EXPECT_EQ(e.applicable(), c.applicable);
        }
    }
}

TEST_F(TextInputTest, ALongPressPastesAsOneReplacementTheDelegateMayRefuse) {
    std::vector<std::pair<TextRange, std::string>> asked;
    // At most eight UTF-16 units, as a limited input allows.
    auto withinLimit = [&](const std::string& text, TextRange range, const std::string& with) {
        asked.emplace_back(range, with);
        // The first paste replaces nothing and adds five units to two, making 7, which passes. The
        // second would make 12 and is refused. The question is recorded before the answer, so a
        // refused paste counts as asked.
        return utf16Length(text) - range.length + utf16Length(with) <= 8;
    };
    field->delegate().shouldChangeCharactersInRange = [&](TextField& f, TextRange r, const std::string& with) {
        return withinLimit(f.text(), r, with);
    };
    textView->delegate().shouldChangeTextInRange = [&](TextView& v, TextRange r, const std::string& with) {
        return withinLimit(v.text(), r, with);
    };
    for (const Editable& e : editables()) {
        SCOPED_TRACE(e.kind);
        bool isField = &e.view == field.get();
        e.setText("你好");
        Pasteboard::general().setString("😀粘\n贴");
        asked.clear();
        // The press lands right of the text: the cursor goes to its end.
        ASSERT_NE(driver->longPress(e.view), nullptr);
        EXPECT_TRUE(e.view.isFirstResponder());
        // Nothing is selected, so Cut and Copy are missing.
        EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Paste", "Select", "Select All"}));
        ASSERT_TRUE(driver->answerAlert("Paste"));
        // One change for the whole text; a field keeps it on one line.
        const std::string pasted = isField ? "😀粘 贴" : "😀粘\n贴";
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front(), (std::pair<TextRange, std::string>{{2, 0}, pasted}));
        EXPECT_EQ(e.text(), "你好" + pasted);
        EXPECT_EQ(e.input.selectedRange(), (TextRange{7, 0}));

        // Past the limit: refused whole, not cut.
        asked.clear();
        driver->longPress(e.view);
        ASSERT_TRUE(driver->answerAlert("Paste"));
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(e.text(), "你好" + pasted);
    }
    // Select takes the word at the cursor and offers what acts on it.
    field->setText("hello world");
    // Unit 8 lies inside the second word, which covers units 6 to 10, so Select gives {6, 5}. The
    // eleven units set above exceed the delegate's limit, as setText doesn't go through the hook.
    // The cut does fit it: 11 - 5 = 6.
    field->setSelectedRange({8, 0});
    field->showEditMenu();
    ASSERT_TRUE(driver->answerAlert("Select"));
    EXPECT_EQ(field->selectedRange(), (TextRange{6, 5}));
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Cut", "Copy", "Paste", "Select All"}));
    ASSERT_TRUE(driver->answerAlert("Cut"));
    EXPECT_EQ(field->text(), "hello ");
    EXPECT_EQ(Pasteboard::general().string(), "world");
}

TEST_F(TextInputTest, TheCaretStandsAfterTheLastGlyph) {
    // Text must have blue below 0.5 and the caret above 0.7, so a pixel can't be taken for both
    // and each gets bounds of its own.
    auto dark = [](Color c) { return c.alpha > 0.5 && c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; };
    auto caretBlue = [](Color c) { return c.alpha > 0.3 && c.blue > 0.7 && c.red < 0.5; };
    for (const Editable& e : editables()) {
        SCOPED_TRACE(e.kind);
        // The input has to be first responder for its caret to be drawn; the caret's bounds would
        // be empty otherwise.
        e.view.becomeFirstResponder();
        // W's strokes reach the end of its advance.
        e.setText("AW");
        Rect area = e.view.frameInWindow();
        PixelProbe probe(window->snapshot(2));
        Rect text = probe.inkBounds(area, dark);
        Rect caret = probe.inkBounds(area, caretBlue);
        ASSERT_FALSE(text.isEmpty());
        ASSERT_FALSE(caret.isEmpty());
        EXPECT_GE(caret.minX(), text.maxX()) << "caret " << caret.minX() << ", text to " << text.maxX();
    }
}

} // namespace
