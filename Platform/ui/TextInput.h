#pragma once

#include "Geometry.h"
#include "Utf16.h"

#include <string>

namespace platform {

// The keyboard a text input asks for.
enum class KeyboardType {
    Default,
    AsciiCapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
    AsciiCapableNumberPad,
};

// The label of the keyboard's return key.
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };

// When a text field shows an overlay view (left, right, clear button).
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// The commands of a text input's edit menu, in the menu's order.
enum class EditAction { Cut, Copy, Paste, Select, SelectAll };

// Where the arrow keys, Home and End move the cursor.
enum class TextMovement { Left, Right, Up, Down, LineStart, LineEnd, DocumentStart, DocumentEnd };

// Posted by text fields and text views; the object is the input as View*.
inline constexpr const char* kTextFieldTextDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";
inline constexpr const char* kTextViewTextDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";

// What the keyboard (the test driver, the desktop window's key handling)
// talks to: the window's first responder when it is a text field or text
// view. Ranges and offsets are in UTF-16 units.
class TextInput {
public:
    virtual ~TextInput() = default;

    virtual bool hasText() const = 0;
    // Replaces the selection (or inserts at the cursor) as if typed: the
    // delegate may refuse it.
    virtual void insertText(const std::string& text) = 0;
    // Removes the selection, or the one character before the cursor (a
    // surrogate pair or a combined emoji sequence counts as one).
    virtual void deleteBackward() = 0;
    // The return key: a text field asks its delegate's shouldReturn, a text
    // view inserts a line break.
    virtual void returnKeyPressed() = 0;
    // Removes the selection, or the one character after the cursor.
    virtual void deleteForward() = 0;
    virtual TextRange selectedRange() const = 0;
    virtual void setSelectedRange(TextRange range) = 0;
    // Moves the cursor; extending moves only the selection's moving end (the
    // other stays where the selection was started).
    virtual void moveCursor(TextMovement movement, bool extendSelection) = 0;
    // The caret (while nothing is selected) in the input's own coordinates.
    virtual Rect caretRect() const = 0;

    // ---- edit commands: each asks canPerformAction, which answers whether
    // the command applies now (copy and cut need a selection that is not
    // secure, paste text on the pasteboard, select and select all text).
    // A subclass that takes commands away overrides it.
    virtual bool canPerformAction(EditAction action) const = 0;
    // Runs the command when canPerformAction allows it; false when not.
    // Paste puts the pasteboard's text in place of the selection as one
    // replacement, which the delegate may refuse as a whole.
    virtual bool performEditAction(EditAction action) = 0;

    // ---- input-method composition: text being composed is shown at the
    // cursor (in place of the selection), underlined, and is not in the
    // text until it is committed through insertText. `cursor` is the
    // caret's UTF-16 offset inside the composition; empty text ends it.
    virtual void setMarkedText(const std::string& text, size_t cursor) = 0;
    virtual const std::string& markedText() const = 0;

    // ---- traits the keyboard reads
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    // When set, the return key does nothing while the text is empty.
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKeyAutomatically_ = enables; }
    bool isReturnKeyEnabled() const { return !enablesReturnKeyAutomatically_ || hasText(); }
    // Shows one bullet per character instead of the text.
    bool isSecureTextEntry() const { return secureTextEntry_; }
    void setSecureTextEntry(bool secure) {
        if (secure == secureTextEntry_) return;
        secureTextEntry_ = secure;
        secureTextEntryDidChange();
    }

protected:
    virtual void secureTextEntryDidChange() {}

private:
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool enablesReturnKeyAutomatically_ = false;
    bool secureTextEntry_ = false;
};

} // namespace platform
