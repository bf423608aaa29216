// Questions read from any bytes as the import command reads this format.
#include "importcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    importcheck::check(data, size, questionimport::Format::Gift);
    return 0;
}
