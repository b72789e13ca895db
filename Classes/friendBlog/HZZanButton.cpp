/*
 * Forwards the frame to the platform button, adding no behaviour.
 */
#include "HZZanButton.h"

HZZanButton::HZZanButton(const platform::Rect& frame) : platform::Button(frame) {}

HZZanButton::~HZZanButton() = default;
