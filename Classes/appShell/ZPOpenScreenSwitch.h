#pragma once

#include "ViewController.h"

#include <functional>
#include <string>
#include <vector>

class ZPNavigation;

// The development switch `zpchat --open-screen NAME`: screens that no other
// screen of the app opens, by name, so that a person can reach them in the
// window. Once armed with a name, every time the main tabs come up after a
// sign-in (the first one of the run or a later one) the named screen is
// pushed on them, once. Nothing in the app's own screens arms it; only the
// executable's command line does. Main thread only.
class ZPOpenScreenSwitch {
public:
    using Factory = std::function<platform::ViewControllerRef()>;

    // The names the switch knows, in a fixed order.
    static std::vector<std::string> names();
    // The factory of a name (a new, initialised screen each call); empty
    // for an unknown name.
    static Factory factoryFor(const std::string& name);
    // The names, comma-separated, for messages.
    static std::string namesText();

    // Arms the switch; false (and nothing armed) for an unknown name.
    static bool arm(const std::string& name);
    static void disarm();
    // The armed name, or empty.
    static const std::string& armedName();

    // The app delegate calls this once the main tabs are the root of the
    // navigator: pushes the armed screen, without animation.
    static void mainTabsShown(ZPNavigation& navigation);
};
