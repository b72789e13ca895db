#pragma once

#include <memory>

class QV_ZPConnection;

// Told when a connection's transfer ends; the API client is the one
// delegate of every connection.
class QV_ZPConnectionDelegate {
public:
    virtual ~QV_ZPConnectionDelegate() = default;
    virtual void requestSuccess(const std::shared_ptr<QV_ZPConnection>& connection) = 0;
    virtual void requestError(const std::shared_ptr<QV_ZPConnection>& connection) = 0;
};
