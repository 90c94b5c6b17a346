// The library's version, the project's own (the build checks that the two
// agree). The major version changes with every change that breaks source
// or binary compatibility: 2.0 put the API in namespace conicarr and changed
// what the array file's functions return; 3.0 refused reportTo of a
// temporary and gave drawTunnel its scale and row pitch in bytes as types
// of their own. drawTunnel exists from 3.0 on, its fogged 32-bit form from
// 3.1, its shaped and sized forms, the textures and the C interface from
// 3.2.
#pragma once

#define CONICARR_VERSION_MAJOR 3
#define CONICARR_VERSION_MINOR 2
#define CONICARR_VERSION_PATCH 0
