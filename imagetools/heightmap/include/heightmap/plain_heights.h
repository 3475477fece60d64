// The default heights of a plain source (see pngio/plain_read.h), its rows
// inflated into the block that then holds their heights.
#pragma once

#include "heightmap/heightmap.h"
#include "pngio/plain_read.h"

enum class plain_heights { done, not_decoded, too_large, out_of_memory };

// Integrates every row of plain into field, as integrate_row does. The
// image data are inflated into one block, and each row's heights are
// stored over the rows already used, so the field costs no more than it
// would from rows read one by one. not_decoded, plain untouched, when the
// image data are faulty (libpng is then to read the file); once they have
// inflated, plain's copy of them is freed.
plain_heights integrate_plain(plain_png& plain, height_field& field);
