/*
 * Forwards calls from screens to functions installed through setSources(), which sit in one
 * process-wide table. Each accessor looks up its own entry and tests it before calling, because
 * invoking an empty std::function throws std::bad_function_call. An entry that is not set
 * therefore gives that accessor's neutral answer, or no action, so a caller needs no check of its
 * own.
 */
#include "AppDelegateState.h"

#include <utility>

namespace {
// A function-local static is built on first use, so the table exists however early in the process
// a caller asks for it.
AppDelegateState::Sources& appDelegateStateSources() {
    static AppDelegateState::Sources sources;
    return sources;
}
} // namespace

// Replaces the whole table: an entry left empty in the new Sources clears the one set before.
void AppDelegateState::setSources(Sources sources) { appDelegateStateSources() = std::move(sources); }

std::shared_ptr<platform::Window> AppDelegateState::window() {
    const auto& source = appDelegateStateSources().window;
    return source ? source() : nullptr;
}

std::shared_ptr<platform::View> AppDelegateState::subWindow() {
    const auto& source = appDelegateStateSources().subWindow;
    return source ? source() : nullptr;
}

void AppDelegateState::dropSubWindow() {
    if (const auto& source = appDelegateStateSources().dropSubWindow) source();
}

void AppDelegateState::setDeviceLockShown(bool shown) {
    if (const auto& source = appDelegateStateSources().setDeviceLockShown) source(shown);
}

bool AppDelegateState::hasPendingAuthRequest() {
    const auto& source = appDelegateStateSources().hasPendingAuthRequest;
    return source && source();
}

std::optional<nlohmann::json> AppDelegateState::takePendingAuthRequest() {
    const auto& source = appDelegateStateSources().takePendingAuthRequest;
    return source ? source() : std::nullopt;
}

void AppDelegateState::setMainTabBadge(int tab, const std::string& text) {
    if (const auto& source = appDelegateStateSources().setMainTabBadge) source(tab, text);
}

void AppDelegateState::dropMainScreen() {
    if (const auto& source = appDelegateStateSources().dropMainScreen) source();
}

std::optional<int> AppDelegateState::findTabIndex() {
    const auto& source = appDelegateStateSources().findTabIndex;
    return source ? source() : std::nullopt;
}

int AppDelegateState::mainTabCount() {
    const auto& source = appDelegateStateSources().mainTabCount;
    return source ? source() : 0;
}

void AppDelegateState::reloadConversationRow(int row) {
    if (const auto& source = appDelegateStateSources().reloadConversationRow) source(row);
}
