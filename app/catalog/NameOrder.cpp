/*
 * Computes a collation key per name, sorts indices by those keys and then moves the entries into
 * that order, so the keys and entries stay aligned while sorting.
 */
#include "catalog/NameOrder.hpp"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace kvip {

void sortByName(std::vector<InstalledApp>& apps) {
    QCollator collator{QLocale()};
    // Puts App 2 before App 10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    // One sort key per entry instead of converting both names on every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(apps.size());
    for (const auto& app : apps) {
        keys.push_back(collator.sortKey(QString::fromStdString(app.name)));
    }
    std::vector<std::size_t> order(apps.size());
    std::iota(order.begin(), order.end(), 0);
    // For b10, a, B2 the order becomes 1, 2, 0. Each index occurs once, so no entry is moved twice
    // below.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });

    std::vector<InstalledApp> sorted;
    sorted.reserve(apps.size());
    for (auto index : order) {
        sorted.push_back(std::move(apps[index]));
    }
    apps = std::move(sorted);
}

} // namespace kvip
