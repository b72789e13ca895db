#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

// Cells by reuse identifier: factories that make new ones, and the cells
// that scrolled out of view waiting to be used again. Shared by the table
// and the collection view. Cell needs reuseIdentifier(),
// setReuseIdentifier(), prepareForReuse() and removeFromSuperview().
template <class Cell>
class CellReusePool {
public:
    using Factory = std::function<std::shared_ptr<Cell>()>;

    void registerFactory(const std::string& identifier, Factory factory) {
        factories_[identifier] = std::move(factory);
    }

    // A recycled cell (prepared for reuse), else a new one from the
    // identifier's factory, else null.
    std::shared_ptr<Cell> dequeue(const std::string& identifier) {
        auto pool = pools_.find(identifier);
        if (pool != pools_.end() && !pool->second.empty()) {
            auto cell = std::move(pool->second.back());
            pool->second.pop_back();
            cell->prepareForReuse();
            return cell;
        }
        auto factory = factories_.find(identifier);
        if (factory == factories_.end() || !factory->second) return nullptr;
        auto cell = factory->second();
        if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
        return cell;
    }

    // Takes the cell off screen; it is kept when it has an identifier.
    void recycle(const std::shared_ptr<Cell>& cell) {
        cell->removeFromSuperview();
        if (!cell->reuseIdentifier().empty()) pools_[cell->reuseIdentifier()].push_back(cell);
    }

private:
    std::unordered_map<std::string, std::vector<std::shared_ptr<Cell>>> pools_;
    std::unordered_map<std::string, Factory> factories_;
};

} // namespace platform
