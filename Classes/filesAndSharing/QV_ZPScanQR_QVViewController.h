#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The QR reader. The camera (or a stand-in of it) hands it the texts of the
// codes it found, captureOutput(); the first one is read. A login code of
// a console or another client opens its confirmation
// (QV_PublicNumberLogin_QVVC, pushed) and closes the reader:
//
//   contains "pub&open&acc"                      type 1 (open platform)
//   else 26 characters containing "pub&acc"      type 0 (public account)
//   else 30 characters containing "user&login"   type 2 (another client)
//
// (characters counted in UTF-16 units). Other contents are left to the
// reader's later roads: logged, the reader stays. Create, init(), push.
// Main thread only.
class QV_ZPScanQR_QVViewController : public TGBaseViewController {
public:
    QV_ZPScanQR_QVViewController();
    ~QV_ZPScanQR_QVViewController() override;

    void init();
    // The codes found, in the order the camera reports them.
    void captureOutput(const std::vector<std::string>& codes);
    // The login type of a scanned text; nullopt when it is no login code.
    static std::optional<int64_t> loginTypeOfText(const std::string& text);
};
