// The messages of heightmap's own failures.
#include "height_failures.h"
#include "toolio/tool_files.h"

#include <cstdio>

// program and input serve only the out of memory case; any other message must be complete in
// itself.
void ReportHeightFailure(const char* program, const char* input, const height_status& status)
{
    if (status.out_of_memory)
        report_out_of_memory(program, input);
    else
        fprintf(stderr, "%s\n", status.message.c_str());
}
