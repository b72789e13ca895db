#pragma once

#include "TextField.h"

#include <string>

// A text field that cannot be pasted into (the wallet's pay-password
// entry): it answers no for paste, select and select all, so its edit menu
// never offers them and the desktop's Ctrl+V (which asks the same
// question through performEditAction) does nothing. Every other command is
// the plain field's. Main thread only.
class QV_ZPTextField : public platform::TextField {
public:
    explicit QV_ZPTextField(platform::Rect frame = {});
    ~QV_ZPTextField() override;
    std::string className() const override { return "QV_ZPTextField"; }

    bool canPerformAction(platform::EditAction action) const override;
};
