#pragma once

#include <functional>
#include <memory>

namespace platform {
class View;
} // namespace platform

// The organisation directory's empty state, shown by the company list and
// the organisation tree when the user belongs to no company: the chart
// picture "organztree" (256 x 280) centred at y 31, the notice under it and
// the theme-coloured "create a team" button (150 x 45) under that, which
// runs `onCreate`. The view is screen width - 40 wide at x 20 and `top`,
// and ends 20 points below the button.
std::shared_ptr<platform::View> NoVek_makeNoCompanyView(double top, std::function<void()> onCreate);
