#pragma once
// Where the commands put what they write: a file replaced atomically (platform/atomicfile.h), or standard
// output for "-" where the output is a stream. An output that is one of the command's inputs is refused
// before anything is read or written: replacing it would destroy the input.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vorn::cli {

// True for the output name "-": standard output.
bool isStdout(const QString &output);

// A message when `output` names the same file as one of `inputs` (same device and inode, symbolic links
// followed); an empty text otherwise.
QString outputOverInput(const QString &output, const QStringList &inputs);

// Writes `bytes` to the output (see above). False with a message in *error when it cannot.
bool writeOutput(const QString &output, const QByteArray &bytes, QString *error);

} // namespace vorn::cli
