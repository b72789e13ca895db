#pragma once

// Whether the user has a pay password: the flag "payPassword" that the
// sign-in stores in the user defaults as the server sent it (true, 1, "1",
// "Y", null, "0", ...). Every money action and the pay-password gate ask
// here, so the flag has one truth value everywhere.
//
// Main thread only.
class ZPPayPasswordFlag {
public:
    // Copies the stored flag, as it is, into ZPServer::myself's
    // isPayPassword (when there is a user) and returns its truth: true, a
    // non-zero number, or a text that after spaces starts with Y, y, T or t,
    // or whose leading integer (after spaces, a sign and zeros) is not 0.
    // Anything else is false: missing, null, false, 0, "0", "", "0.5",
    // "false", "NULL".
    static bool isSet();
};
