#pragma once

#include <memory>
#include <utility>

namespace kvip {

// The one way a callback dies with its owner. An owner that hands a callback to something that
// may outlive it binds the callback to itself: boundTo(owner, f) runs f while the owner lives
// and does nothing once it is gone. A platform-free owner keeps a Lifetime member for this; a
// QObject is its own lifetime (the overload in app/lifetime/BoundTo.hpp).
class Lifetime {
public:
    Lifetime() = default;
    // A copy is another owner with a lifetime of its own.
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    std::weak_ptr<const void> watch() const { return token_; }

private:
    std::shared_ptr<const void> token_ = std::make_shared<char>();
};

// A callable that runs `f` with its arguments while `owner` lives; afterwards it does nothing.
template <typename F> auto boundTo(const Lifetime& owner, F f) {
    return [alive = owner.watch(), f = std::move(f)](auto&&... args) {
        if (!alive.expired()) {
            f(std::forward<decltype(args)>(args)...);
        }
    };
}

} // namespace kvip
