/*
 * Refuses three edit commands itself, before the base field is asked, and passes each other
 * command on to TextField.
 */
#include "QV_ZPTextField.h"

QV_ZPTextField::QV_ZPTextField(platform::Rect frame) : TextField(frame) {}

QV_ZPTextField::~QV_ZPTextField() = default;

bool QV_ZPTextField::canPerformAction(platform::EditAction action) const {
    switch (action) {
    case platform::EditAction::Paste:
    case platform::EditAction::Select:
    case platform::EditAction::SelectAll: return false;
    default: return TextField::canPerformAction(action);
    }
}
