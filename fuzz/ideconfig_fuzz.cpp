// The desktop program's settings file (IDEConfig.xml): not well formed, document types, deep nesting and
// long texts change nothing and return a reason; settings that read must save and read back the same.
#include "app/ideconfig.h"
#include "fuzz_common.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    IDEConfig config;
    const QByteArray before = config.toXml();
    if (!config.loadXml(bytes).isEmpty()) {
        if (config.toXml() != before)
            fuzz::broken("a settings file that was refused changed the settings");
        return 0;
    }
    const QByteArray written = config.toXml();
    IDEConfig again;
    const QString problem = again.loadXml(written);
    if (!problem.isEmpty())
        fuzz::broken("saved settings do not read back:", problem);
    if (again.toXml() != written)
        fuzz::broken("saved settings read back differently");
    return 0;
}
