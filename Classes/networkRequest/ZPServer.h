#pragma once

// The API client with what its own sources and the callers that work with
// the pipeline use: the client (ZPServerCall.h), the request
// (QV_ZPConnection.h), the value readers (ZPJsonRead.h), the app delegate's
// hooks and the full JSON header. A caller that only makes the calls of an
// endpoint family includes that family's header (ZPServer+<Family>.h).

#include "AppDelegateHooks.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConnectionDelegate.h"
#include "ZPJsonRead.h"
#include "ZPServerCall.h"
#include "ZPServerNotifications.h"
#include "ZPServerResult.h"

#include <nlohmann/json.hpp>
