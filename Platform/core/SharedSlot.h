#pragma once

#include <memory>

namespace platform {

// The one slot that holds a class's shared instance: empty until its
// shared() fills it, emptied again by resetForTesting(). Never destroyed,
// so an instance still in use while the program exits stays valid.
template <class T>
std::shared_ptr<T>& sharedSlot() {
    static auto* slot = new std::shared_ptr<T>();
    return *slot;
}

} // namespace platform
