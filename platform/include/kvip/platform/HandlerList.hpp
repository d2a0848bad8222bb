#pragma once

// Handlers called in the order they were added, where a handler may add or remove handlers
// (itself included) while it runs.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvip {

template <class Handler> class HandlerList {
public:
    std::uint64_t add(Handler handler) {
        entries_.push_back({nextId_, std::make_shared<Handler>(std::move(handler))});
        return nextId_++;
    }

    // False when there was no such handler.
    bool remove(std::uint64_t id) {
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [id](const Entry& entry) { return entry.id == id; });
        if (found == entries_.end())
            return false;
        entries_.erase(found);
        return true;
    }

    bool empty() const { return entries_.empty(); }

    // Calls `visit` with each handler; one removed meanwhile is not visited, and one added
    // meanwhile is.
    template <class Visit> void forEach(Visit&& visit) {
        for (std::size_t i = 0; i < entries_.size();) {
            const std::uint64_t id = entries_[i].id;
            const std::shared_ptr<Handler> handler = entries_[i].handler; // alive while it runs
            visit(*handler);
            if (i < entries_.size() && entries_[i].id == id) {
                ++i;
                continue;
            }
            // Ids grow in order of addition: carry on after this one, wherever it is now.
            i = static_cast<std::size_t>(
                std::upper_bound(entries_.begin(), entries_.end(), id,
                                 [](std::uint64_t value, const Entry& e) { return value < e.id; }) -
                entries_.begin());
        }
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
};

} // namespace kvip
