// Any bytes as "JotPad.INI": reading never fails, and what it reads writes back
// to a file that reads the same.
#include "shared/Settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const orvane::SettingsRecord record = orvane::ParseSettings(bytes);
    const QByteArray written = orvane::FormatSettings(record);
    if (!(orvane::ParseSettings(written) == record))
        std::abort();
    return 0;
}
