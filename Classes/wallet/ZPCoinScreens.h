#pragma once

// What the coin edition's screens (the coin purchase, its payment and the
// coin withdrawal) share: filling a text's "%@", the fields whose return
// key closes the keyboard, and the withdrawal's header and table.

#include "TGBaseViewController.h"
#include "TableView.h"

#include <memory>
#include <string>

namespace platform {
class TextField;
} // namespace platform

namespace zpcoin {

// The text with its first "%@" replaced by `value` (which is not read as a
// pattern).
std::string filled(std::string text, const std::string& value);
// The return key is "Done" and closes the field's keyboard.
void doneEndsEditing(platform::TextField& field);
// The coin withdrawal's screens, from their view's loading: the standard
// header titled `title` over the page's grey ...
void setUpHeader(TGBaseViewController& screen, const std::string& title);
// ... then, below the header, the grouped table without separators on that
// grey, with the source and delegate given.
std::shared_ptr<platform::TableView> addTable(TGBaseViewController& screen,
                                              std::shared_ptr<platform::TableViewDataSource> dataSource,
                                              std::shared_ptr<platform::TableViewDelegate> delegate);

} // namespace zpcoin
