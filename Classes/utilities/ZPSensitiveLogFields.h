#pragma once

// Registers the app's sensitive field names with the log's masking
// (platform::registerSensitiveField): the values of the API's token,
// password, secret and key fields (a live room's publish address with its
// key among them) never reach the log, in requests, replies
// or stored settings. The app calls it once at start-up; the test main
// calls it for every test program.
void registerSensitiveLogFields();
