#pragma once

#include "kvip/platform/Services.hpp"

#include <gtest/gtest.h>

namespace kvip {

// Every service a program with a tray icon of its own runs on is there.
inline void expectEveryServiceAndATrayIcon(const Services& services) {
    for (const void* service :
         {static_cast<const void*>(services.workspace), static_cast<const void*>(services.pointer),
          static_cast<const void*>(services.keys), static_cast<const void*>(services.layout),
          static_cast<const void*>(services.loginItem), static_cast<const void*>(services.log),
          static_cast<const void*>(services.clock), static_cast<const void*>(services.trayProbe),
          static_cast<const void*>(services.glowOverlay)})
        EXPECT_NE(service, nullptr);
    EXPECT_EQ(services.statusPanel, nullptr) << "a tray icon of its own";
}

} // namespace kvip
