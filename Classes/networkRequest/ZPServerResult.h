#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>

class QV_ZPConnection;
struct ZPConnectionError;

// The result protocol of the API client: what a caller of an endpoint
// operation hears about its request. Every operation is optional; the
// defaults behave as a caller that does not implement it: a failure shows
// the server's message, a transport error shows nothing.
//
// Callers are held weakly: make them with std::make_shared. A caller that
// has gone away gets nothing.
class ZPServerResult {
public:
    virtual ~ZPServerResult() = default;

    // The reply counts as success. `dict` and `array` are JSON null when
    // absent.
    virtual void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                             const nlohmann::json& dict,
                                             const nlohmann::json& array);
    // The reply counts as failure; `dict` is the reply (null when it was no
    // dictionary). 0: the caller handled it, show nothing; other: also show
    // the server's message.
    virtual int QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                            const nlohmann::json& dict);
    // The transfer failed. Non-zero: show the network-error message.
    virtual int QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>& aDownload,
                                            const ZPConnectionError& error);
    // At once when the request is created.
    virtual void QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>& aDownload);
};
