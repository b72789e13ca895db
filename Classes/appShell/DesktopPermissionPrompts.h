#pragma once

// The desktop window's answers to the platform's permission questions: the
// microphone's, the camera's and the location's. A phone asks them in a
// system prompt; here an alert over the key window asks the person with the
// purpose the request gave (else the kind's general question), and the
// answer goes back to the waiting request. The platform keeps the answer
// (PrivacySettings), so each kind is asked once per app home.
//
// It also stands in for the app's page of the system settings
// ("app-settings:", Application::kOpenSettingsURL): an alert that lists
// each kind with what the person answered and changes one at a tap.
// Installed by the desktop executable at start (tests install it
// themselves). Main thread only.
void installDesktopPermissionPrompts();
