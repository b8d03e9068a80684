#pragma once

// The client sides of the protocols the layer-shell marker speaks, generated at build time.
#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "layer-shell-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
