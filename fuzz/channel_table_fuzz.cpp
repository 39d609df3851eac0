// A channel table of a batch build (CSV with a header line). Damage gives an Error naming a line; a table
// that reads gives rows with a channel, distinct names (case ignored) and launchers inside the folder.
#include "fuzz_common.h"
#include "skin/channeltable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString folder = QStringLiteral("/launchers");
    for (MessageLanguage language : {MessageLanguage::English, MessageLanguage::Chinese}) {
        std::vector<ChannelRow> rows;
        try {
            rows = parseChannelTable(bytes, QStringLiteral("t.csv"), folder, language);
        } catch (const Error &) {
            continue;
        }
        if (rows.empty())
            fuzz::broken("a table that reads has no rows");
        QSet<QString> names;
        for (const ChannelRow &row : rows) {
            if (row.options.channel == 0)
                fuzz::broken("a row with channel 0 was taken");
            if (names.contains(row.name.toCaseFolded()))
                fuzz::broken("two rows of one name were taken:", row.name);
            names.insert(row.name.toCaseFolded());
            if (QFileInfo(row.outputPath).absolutePath() != folder)
                fuzz::broken("a launcher outside the folder:", row.outputPath);
        }
    }
    return 0;
}
