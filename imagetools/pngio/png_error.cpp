// The reader's libpng error function.
#include "pngio/pngio.h"

void png_cexcept_error(png_structp, png_const_charp message)
{
    fprintf(stderr, "libpng error: %s\n", message);
}
