// The least-recently-used store of PX_CoverageCache.
#include "PX_View/render/PX_CoverageCache.h"

const std::vector<uint8_t>* PX_CoverageCache::find() {
    // The key is the one written by beginKey and the adds since.
    const auto found = index.find(std::string_view(key));
    if (found == index.end()) return nullptr;
    // A splice moves the node without invalidating iterators, so the index entry stays correct.
    order.splice(order.begin(), order, found->second);
    ++hitCount;
    return &found->second->coverage;
}

void PX_CoverageCache::store(std::vector<uint8_t>&& coverage) {
    // An entry under the same key is removed first, with its cost, so a store replaces it instead
    // of adding a duplicate.
    if (const auto found = index.find(std::string_view(key)); found != index.end()) {
        bytes -= costOf(*found->second);
        order.erase(found->second);
        index.erase(found);
    }
    Entry entry{key, std::move(coverage)};
    const size_t cost = costOf(entry);
    // An oversized coverage leaves the key with no entry, because the old one was already removed.
    if (cost > budget) return;
    order.push_front(std::move(entry));
    // The index key views the string inside the list node, made after the push so it points at the
    // stored key and not at the moved-from local.
    index.emplace(std::string_view(order.front().key), order.begin());
    bytes += cost;
    trim();
}

void PX_CoverageCache::clear() {
    index.clear();
    order.clear();
    bytes = 0;
}

void PX_CoverageCache::setBudget(size_t newBudget) {
    budget = newBudget;
    trim();
}

void PX_CoverageCache::trim() {
    while (bytes > budget && !order.empty()) {
        const Entry& oldest = order.back();
        bytes -= costOf(oldest);
        // The index entry is erased before pop_back, since its view points into the node being
        // freed.
        index.erase(std::string_view(oldest.key));
        order.pop_back();
    }
}
