#pragma once

#include <string>

// The desktop's own handler for map places: a "geo:" address (a place to
// show in the desktop's maps) goes to `xdg-open` as its one argument, with
// no shell in between, and the child is reaped when it ends; when it ends
// having shown nothing (no maps application for the address), the toast
// "ZP_MapOpenFailed" says so. Installed by the desktop executable at start
// (tests install it themselves). Main thread only.
void installDesktopGeoLinks();

// Hands a "geo:" address to the desktop; false (logged) for any other
// address or when xdg-open could not be started.
bool desktopOpenGeoLink(const std::string& url);

// The desktop's own handler of files the app keeps but does not show: a
// "file://" address of an existing file goes to xdg-open as its plain
// path; an opener that ends having opened nothing (no application for the
// kind) has the toast "ZPFile_cannotOpenHere" say so.
void installDesktopFileLinks();
bool desktopOpenFileLink(const std::string& url);
