#pragma once

#include "kvip/core/Lifetime.hpp"

#include <QObject>
#include <QPointer>
#include <utility>

namespace kvip {

// boundTo for a QObject owner: the callable runs `f` while `owner` lives and does nothing once
// it is destroyed. Used for callbacks a QObject stores in objects that Qt does not connect for
// it (the controls' callbacks, platform handlers, completions of dialogs).
template <typename F> auto boundTo(const QObject* owner, F f) {
    return [alive = QPointer<const QObject>(owner), f = std::move(f)](auto&&... args) {
        if (alive) {
            f(std::forward<decltype(args)>(args)...);
        }
    };
}

} // namespace kvip
