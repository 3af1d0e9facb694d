#include "compositing/logo_state.h"

namespace tavrel {

void setLogoDefaults(LogoState &data) {
    data.logoPath[0] = '\0';
    data.maskPath[0] = '\0';
    data.x = 630;
    data.y = 485;
    data.opacity = 200;
    data.appliedAlpha = 255; // what the loader writes into every alpha byte
    data.startFrame = 25;
    data.fadeInLength = 50;
    data.duration = 125;
    data.fadeOutLength = 50;
    data.useMask = 0;
    data.logo = LogoImage{0, 0, nullptr};
    data.mask = LogoImage{0, 0, nullptr};
}

} // namespace tavrel
