#pragma once

namespace platform {
class Window;
}

// The desktop window's back key (Escape, Alt+Left): the person asking to go
// back, as a phone's edge swipe or its back button does. The back button of
// the screen in front (the standard header's, tagged
// TGBaseViewController::kBackButtonTag) is tapped as if clicked, so the
// screen leaves the way its own button takes it (a page over the screens, a
// pushed screen, a floating page). Where no such button is shown and the
// app's navigation holds more than one screen, its top screen is popped.
// Something in front of the button (an alert, a sheet) keeps the key to
// itself: nothing happens. Returns whether anything went back. Main thread
// only.
bool desktopGoBack(platform::Window& window);
