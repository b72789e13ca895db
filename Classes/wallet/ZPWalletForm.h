#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform

// The plain rows the wallet's least-form screens are made of: a text field
// or a label across the body at a given top, and a wide button.
namespace zpwallet {

constexpr double kRowHeight = 44;
constexpr double kRowGap = 12;
constexpr double kRowInset = 20;

std::shared_ptr<platform::TextField> addField(platform::View& body, double top, const std::string& placeholder,
                                              bool secure = false);
std::shared_ptr<platform::Label> addLabel(platform::View& body, double top, const std::string& text);
std::shared_ptr<platform::Button> addButton(platform::View& body, double top, const std::string& title,
                                            std::function<void()> action);

} // namespace zpwallet
