#pragma once

namespace kvip {

class SystemTrayProbe {
public:
    virtual ~SystemTrayProbe() = default;
    // Whether a tray that embeds icons (the XEmbed system tray) is on screen now.
    virtual bool embeddingTrayPresent() const = 0;
};

} // namespace kvip
