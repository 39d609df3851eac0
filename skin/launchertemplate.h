#pragma once
// The launcher template a build copies: the program's own (the resource ":/CLI_LOGIN_EXE", a small Windows
// program built from launcher/) or a file the operator names instead.
#include <QByteArray>
#include <QString>

namespace vorn {

// Larger templates are refused: the template is read whole, and the trailer stores offsets in 31 bits.
constexpr qsizetype kMaxTemplateSize = qsizetype(256) << 20;

// The configured template file: the environment variable VORN_LAUNCHER_TEMPLATE when set and not empty,
// else the path given to setLauncherTemplatePath; empty means the carried template.
QString launcherTemplatePath();
void setLauncherTemplatePath(const QString &path);

// The template the program carries.
QByteArray carriedLauncherTemplate();

// The template of a build: `path` when not empty, else the configured file, else the carried one. Throws
// Error when the file cannot be read, is larger than kMaxTemplateSize or is not a Windows executable.
QByteArray loadLauncherTemplate(const QString &path = {});

} // namespace vorn
