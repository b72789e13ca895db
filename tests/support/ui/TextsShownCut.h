#pragma once

// The texts a window shows cut (TextFitReport's findings for what it shows
// now: labels, buttons' titles, text fields' placeholders; those cut by
// design left out), one a line as "kind role (class) "text"", or "" when
// every text fits. The collector is left as it was, without findings.

#include "TextFitReport.h"
#include "UiTestDriver.h"
#include "Window.h"

#include <string>

inline std::string textsShownCut(UiTestDriver& driver) {
    const bool wasOn = platform::TextFitReport::isEnabled();
    platform::TextFitReport::clear();
    platform::TextFitReport::setEnabled(true);
    driver.window().layoutIfNeeded();
    platform::TextFitReport::reportShownTexts(driver.window());
    std::string listed;
    for (const auto& f : platform::TextFitReport::findings())
        listed += std::string(platform::textCutName(f.cut)) + " " + f.role + " (" + f.viewClass + ") \"" + f.text + "\"\n";
    platform::TextFitReport::clear();
    platform::TextFitReport::setEnabled(wasOn);
    return listed;
}
