#pragma once

// The texts a window shows, for checks of the interface language: every
// view's visible text below the window (labels' texts, buttons' titles,
// text fields' texts, hidden views too) and every text field's placeholder,
// each as "ClassName: text".

#include "TextField.h"
#include "UiTestDriver.h"
#include "View.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether the UTF-8 text holds a Han character (the unified ideographs,
// extension A or the compatibility block).
inline bool hasHanCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 3 && i + 2 < text.size()) {
            const std::uint32_t code = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                       (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            if ((code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF) ||
                (code >= 0xF900 && code <= 0xFAFF))
                return true;
        }
        i += length;
    }
    return false;
}

inline std::vector<std::string> shownTexts(const UiTestDriver& driver) {
    std::vector<std::string> texts;
    for (const auto& view : driver.findAll([](const platform::View&) { return true; })) {
        if (const std::string text = view->visibleText(); !text.empty()) texts.push_back(view->className() + ": " + text);
        if (const auto* field = dynamic_cast<const platform::TextField*>(view.get()); field && !field->placeholder().empty())
            texts.push_back(view->className() + " placeholder: " + field->placeholder());
    }
    return texts;
}

// The shown texts with a Han character in them.
inline std::vector<std::string> shownHanTexts(const UiTestDriver& driver) {
    std::vector<std::string> found;
    for (auto& text : shownTexts(driver))
        if (hasHanCharacter(text)) found.push_back(std::move(text));
    return found;
}
