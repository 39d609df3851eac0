// What a paste reads from the clipboard: a component list in its binary form, or text that may hold its
// "object ... end" blocks. Both must be refused with an Error when damaged, never crash, hang or allocate
// without bound, and a refused list must leave the form exactly as it was.
#include "fuzz_common.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vorn::fuzz::registerOnce();
    if (size == 0)
        return 0;
    // The first byte picks the clipboard format, the rest is its content.
    const bool asText = data[0] & 1;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    QByteArray list = bytes;
    if (asText) {
        try {
            list = vorn::textToStreamList(QString::fromUtf8(bytes));
        } catch (const vorn::Error &) {
            return 0;
        }
    }
    auto form = vorn::newLauncherForm();
    auto *label = new vorn::TuLable(form.get());
    label->setName(QStringLiteral("Info"));
    label->setParent(form.get());
    const QByteArray before = vorn::writeComponentStream(*form);
    try {
        vorn::readComponentList(list, *form, form.get());
    } catch (const vorn::Error &) {
        if (vorn::writeComponentStream(*form) != before)
            vorn::fuzz::broken("a refused list changed the form");
        return 0;
    }
    // An accepted paste leaves a form that saves and reads back.
    vorn::fuzz::readAndRewrite(vorn::writeComponentStream(*form));
    return 0;
}
