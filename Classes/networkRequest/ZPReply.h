#pragma once

// A reply made for one request: what the caller of an endpoint hears, as
// lambdas instead of ZPServerResult overrides and `if (path == ...)`
// chains. The next file on the road is TGBaseViewController.h, whose
// reply() adds a screen's default failure.
//
//     ZPServer::sharedServer().accounts().QV_sendSMSCodeWithTel(tel, area, false, img,
//         zpreply(weak_from_this())
//             .onOk([this](const nlohmann::json& dict) { codeSent(dict); })
//             .onFail([this](const nlohmann::json&) { send->setEnabled(true); return 1; }));
//
// - The reply is a ZPServerResult of its own, made per call for an owner
//   (a screen) that it holds weakly; the builder converts to the call's
//   `toView`.
// - The request keeps its reply (QV_ZPConnection::reply) from the moment it
//   is made (QV_didServerConnect_QVStart) until it ends or is stopped; a
//   call that makes no request lets the reply go with the builder.
// - A lambda runs only while the owner lives, with the owner kept for the
//   call: it may capture the owner's `this`, never a strong pointer to the
//   owner or to the request. An owner that has gone gets nothing, and the
//   API client acts as for a caller that has gone: a failure shows the
//   server's message, a transport error nothing.
// - ZPServer::stopConnection(owner) stops the requests of the owner's
//   replies too (the request keeps the owner, QV_ZPConnection::replyOwner),
//   as it stops those whose toView is the owner itself. A request relayed
//   through a receiver of its own (OBSHanderTool's uploads) keeps the reply
//   but is not the owner's, as before.
// - An API that keeps the toView for a request made later (OBSHanderTool's
//   avatar upload after an object-storage failure) holds it weakly: keep
//   the builder in that API's callbacks until then.
// - Without a lambda: onOk and onStart do nothing, onFail and onError do
//   what the builder was given first (the owner's defaults), else what
//   ZPServerResult's defaults do: 1 (show the server's message) and 0
//   (show nothing).
// - Return values as ZPServerResult's: onFail 0 handled, non-zero also show
//   the server's message; onError non-zero show the network-error message.
//
// Lambdas take the request first when they want it:
//   onOk     (dict, array) | (dict) | () | (request, dict, array)
//   onFail   (dict) -> int | () -> int | (request, dict) -> int
//   onError  (error) -> int | () -> int | (request, error) -> int
//   onStart  () | (request)
// Main thread only.

#include "ZPServerResult.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class ZPReply final : public ZPServerResult, public std::enable_shared_from_this<ZPReply> {
public:
    using Request = std::shared_ptr<QV_ZPConnection>;
    using Ok = std::function<void(const Request&, const nlohmann::json& dict, const nlohmann::json& array)>;
    using Fail = std::function<int(const Request&, const nlohmann::json& dict)>;
    using Error = std::function<int(const Request&, const ZPConnectionError& error)>;
    using Start = std::function<void(const Request&)>;

    explicit ZPReply(std::weak_ptr<const void> owner) : owner_(std::move(owner)) {}

    const std::weak_ptr<const void>& owner() const { return owner_; }

    Ok ok;
    Fail fail;
    Error error;
    Start start;

    void QV_didServerResult_QVSucces(const Request& aDownload, const nlohmann::json& dict,
                                     const nlohmann::json& array) override;
    int QV_didServerResult_QVFailed(const Request& aDownload, const nlohmann::json& dict) override;
    int QV_didServerConnect_QVError(const Request& aDownload, const ZPConnectionError& error) override;
    // Also puts the reply and its owner on the request.
    void QV_didServerConnect_QVStart(const Request& aDownload) override;

private:
    std::weak_ptr<const void> owner_;
};

// Builds one reply; pass it as the `toView` of one endpoint call (or of
// several: each request keeps it). A later onFail or onError replaces the
// earlier one, the owner's default among them.
class ZPReplyBuilder {
public:
    explicit ZPReplyBuilder(std::weak_ptr<const void> owner) : reply_(std::make_shared<ZPReply>(std::move(owner))) {}

    template <class F>
    ZPReplyBuilder& onOk(F f) {
        using Request = ZPReply::Request;
        using J = const nlohmann::json&;
        if constexpr (std::is_invocable_v<F&, const Request&, J, J>)
            reply_->ok = std::move(f);
        else if constexpr (std::is_invocable_v<F&, J, J>)
            reply_->ok = [f = std::move(f)](const Request&, J dict, J array) mutable { f(dict, array); };
        else if constexpr (std::is_invocable_v<F&, J>)
            reply_->ok = [f = std::move(f)](const Request&, J dict, J) mutable { f(dict); };
        else {
            static_assert(std::is_invocable_v<F&>, "onOk: (dict, array), (dict), () or (request, dict, array)");
            reply_->ok = [f = std::move(f)](const Request&, J, J) mutable { f(); };
        }
        return *this;
    }
    template <class F>
    ZPReplyBuilder& onFail(F f) {
        using Request = ZPReply::Request;
        using J = const nlohmann::json&;
        if constexpr (std::is_invocable_r_v<int, F&, const Request&, J>)
            reply_->fail = std::move(f);
        else if constexpr (std::is_invocable_r_v<int, F&, J>)
            reply_->fail = [f = std::move(f)](const Request&, J dict) mutable { return f(dict); };
        else {
            static_assert(std::is_invocable_r_v<int, F&>, "onFail returns int: (dict), () or (request, dict)");
            reply_->fail = [f = std::move(f)](const Request&, J) mutable { return f(); };
        }
        return *this;
    }
    template <class F>
    ZPReplyBuilder& onError(F f) {
        using Request = ZPReply::Request;
        using E = const ZPConnectionError&;
        if constexpr (std::is_invocable_r_v<int, F&, const Request&, E>)
            reply_->error = std::move(f);
        else if constexpr (std::is_invocable_r_v<int, F&, E>)
            reply_->error = [f = std::move(f)](const Request&, E e) mutable { return f(e); };
        else {
            static_assert(std::is_invocable_r_v<int, F&>, "onError returns int: (error), () or (request, error)");
            reply_->error = [f = std::move(f)](const Request&, E) mutable { return f(); };
        }
        return *this;
    }
    template <class F>
    ZPReplyBuilder& onStart(F f) {
        using Request = ZPReply::Request;
        if constexpr (std::is_invocable_v<F&, const Request&>)
            reply_->start = std::move(f);
        else {
            static_assert(std::is_invocable_v<F&>, "onStart: () or (request)");
            reply_->start = [f = std::move(f)](const Request&) mutable { f(); };
        }
        return *this;
    }

    // The call's `toView`.
    operator std::weak_ptr<ZPServerResult>() const { return reply_; }
    const std::shared_ptr<ZPReply>& reply() const { return reply_; }

private:
    std::shared_ptr<ZPReply> reply_;
};

// A reply for `owner` with ZPServerResult's defaults. The owner must be
// held by a shared_ptr already (weak_from_this() is empty in a
// constructor, and a reply without an owner hears nothing).
inline ZPReplyBuilder zpreply(std::weak_ptr<const void> owner) { return ZPReplyBuilder(std::move(owner)); }
